#include "app/modules/output/VexelOutput.h"

QSize VexelOutput::frameSizeForViewNumber(int viewNumber) const {
    return viewNumber == 1 ? QSize(90, 196) : QSize(0, 0);
}

void VexelOutput::setup() {
    addPortInput(QStringLiteral("compositeIn"), QStringLiteral("In"), HZXPortContentTypeImage);
    addPortOutput(QStringLiteral("compositeOut"), QStringLiteral("Copy"), HZXPortContentTypeImage);
}

void VexelOutput::setPerFrameParameters(double) {
    setPortImage(QStringLiteral("compositeOut"), portImage(QStringLiteral("compositeIn")));
}
