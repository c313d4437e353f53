/*
 * Blends two port images through one filter: setup makes it, the static hook gives it the knob's
 * value, and the per-frame hook gives it its three inputs and publishes it as the image of "out".
 * Setup has to run before either hook, as both use the filter it makes.
 */
#include "app/modules/crossfader/VexelCrossfader.h"

#include "app/modules/crossfader/VexelCrossfadeMorphView.h"

#include "engine/model/runtime/ports/HZXPortIn.h"
#include "engine/render/HZXFilterCrossfader.h"
#include "platform/kestrix/KXColor.h"

VexelCrossfader::~VexelCrossfader() = default;

QSize VexelCrossfader::frameSizeForViewNumber(int viewNumber) const {
    return viewNumber == 0 ? QSize(0, 0) : QSize(374, 111);
}

void VexelCrossfader::positionControlsInViewNumber(int viewNumber) {
    // View 0 has no size, so the fade knob is laid out among the ports in the other view.
    if (viewNumber == 0) return;
    QWidget* view = this->viewNumber(viewNumber);
    if (!view) return;
    std::vector<std::shared_ptr<HZXProperty>> properties;
    // This order is the order of the cells from left to right. A name found neither as a port nor
    // as a parameter is skipped, and the later controls move up one cell.
    for (const char* name : {"inA", "inB", "fade", "fadeIn", "out"}) {
        const QString key = QString::fromLatin1(name);
        if (auto port = getPort(key)) {
            properties.push_back(port);
        } else if (const auto found = params().find(key); found != params().end()) {
            properties.push_back(found->second);
        }
    }
    // Five columns put the five controls in one row. At a width of 374 the grid runs from −10 to
    // 384, so the centres are 394 / 6, about 65.7, apart and the first is near 55.7.
    addGridOfProperties(properties, view, 5);
    if (auto* container = containerView(viewNumber)) container->dontDrawBordersRight();
    addModuleNameLabelToView(view);
}

void VexelCrossfader::setup() {
    filterCrossfader_ = KXFilter::filterWithContext<HZXFilterCrossfader>(kestrixContext());
    white_ = KXColor::whiteColor();
    addPortInput(QStringLiteral("inA"), QStringLiteral("In A"));
    addPortInput(QStringLiteral("inB"), QStringLiteral("In B"));
    addPortInput(QStringLiteral("fadeIn"), QStringLiteral("Control In"));
    addPortOutput(QStringLiteral("out"), QStringLiteral("Out"));
    auto fade = addKnobParam(QStringLiteral("fade"), QStringLiteral("Fade Amount"), -1.0, 1.0, 0.0);
    if (auto options = fade->viewOptions()) options->showsTitleLabel = false;
    setValueLabelMaker(fade, [] {
        auto* view = QRVNSetupView::create<VexelCrossfadeMorphView>();
        view->resize(view->sizeHint());
        return view;
    });
}

void VexelCrossfader::setStaticParams() { filterCrossfader_->setControl(scalarValue(QStringLiteral("fade"))); }

void VexelCrossfader::setPerFrameParameters(double) {
    auto a = portImage(QStringLiteral("inA"));
    auto b = portImage(QStringLiteral("inB"));
    filterCrossfader_->setInputA(a ? a : emptyImage());
    filterCrossfader_->setInputB(b ? b : emptyImage());
    const auto fadePort = getPort(QStringLiteral("fadeIn"));
    std::shared_ptr<KXDrawable> fade;
    // A connected port that yields no image still falls back to white below, so the filter's fade
    // input is set on every frame.
    if (fadePort && fadePort->isConnected()) fade = portImage(QStringLiteral("fadeIn"));
    filterCrossfader_->setInputFade(fade ? fade : std::static_pointer_cast<KXDrawable>(white_));
    setPortImage(QStringLiteral("out"), filterCrossfader_);
}
