#include "app/modules/mixer/VexelMixer.h"

#include "app/modules/filters/VexelFilterLayer.h"
#include "app/modules/filters/VexelFilterYUVCombiner.h"
#include "engine/render/HZXFilterMax3.h"
#include "platform/kestrix/KXFilterFader.h"

VexelMixer::~VexelMixer() = default;

QSize VexelMixer::frameSizeForViewNumber(int viewNumber) const {
    if (viewNumber >= 0 && viewNumber <= 2) return {90, 90};
    return {242, 196};
}

void VexelMixer::assignFrontAndBackViews() {
    frontViews().clear();
    backViews().clear();
    for (int n = 0; n < 3; ++n) frontViews().push_back(viewNumber(n));
    backViews().push_back(viewNumber(3));
}

void VexelMixer::addViewsToContainer(QWidget* container) {
    // Each level knob lives in its oscillator's knob panel, so each oscillator shows its own level.
    const QString hosts[3] = {QStringLiteral("oscA"), QStringLiteral("oscB"), QStringLiteral("oscC")};
    QWidget* hostViews[3] = {nullptr, nullptr, nullptr};
    if (auto owner = delegate()) {
        const auto modules = owner->modulesByName();
        for (int n = 0; n < 3; ++n) {
            const auto found = modules.find(hosts[n].toStdString());
            if (found == modules.end()) continue;
            if (auto vexel = std::dynamic_pointer_cast<VexelModuleController>(found->second)) hostViews[n] = vexel->viewNumber(0);
        }
    }
    for (int n = 0; n < 3; ++n) {
        QWidget* view = viewNumber(n);
        if (!view) continue;
        if (hostViews[n]) {
            view->setParent(hostViews[n]);
        } else {
            view->setParent(nullptr);
            view->hide();
        }
    }
    if (QWidget* patchView = viewNumber(3); patchView && container) patchView->setParent(container);
}

void VexelMixer::positionControlsInViewNumber(int viewNumber) {
    QWidget* view = this->viewNumber(viewNumber);
    if (!view) return;
    if (viewNumber <= 2) {
        const QString name = QStringLiteral("control") + QChar('A' + viewNumber);
        const auto found = params().find(name);
        if (found == params().end()) return;
        QWidget* knob = found->second->createView();
        if (!knob) return;
        knob->setParent(view);
        const QSize size = knob->sizeHint().isValid() ? knob->sizeHint() : knob->size();
        knob->setGeometry(QRect(QPoint((view->width() - size.width()) / 2, (view->height() - size.height()) / 2), size));
        return;
    }
    std::vector<std::shared_ptr<HZXProperty>> ports;
    for (const char* name : {"inputA", "inputB", "inputC", "yuvOut", "lyrOut", "maxOut"}) {
        if (auto port = getPort(QString::fromLatin1(name))) ports.push_back(port);
    }
    addGridOfProperties(ports, view, 3);
}

void VexelMixer::setup() {
    const auto context = kestrixContext();
    filterFaderA_ = KXFilter::filterWithContext<KXFilterFader>(context);
    filterFaderB_ = KXFilter::filterWithContext<KXFilterFader>(context);
    filterFaderC_ = KXFilter::filterWithContext<KXFilterFader>(context);
    filterLayer_ = KXFilter::filterWithContext<VexelFilterLayer>(context);
    filterYUV_ = KXFilter::filterWithContext<VexelFilterYUVCombiner>(context);
    filterMax_ = KXFilter::filterWithContext<HZXFilterMax3>(context);
    for (const char* l : {"A", "B", "C"}) {
        const QString letter = QString::fromLatin1(l);
        addPortInput(QStringLiteral("input") + letter, QStringLiteral("In ") + letter);
        auto level = addKnobParam(QStringLiteral("control") + letter, QStringLiteral("Mix Level"), 0.0, 1.0, 1.0);
        if (auto options = level->viewOptions()) options->type = 2;
    }
    addPortOutput(QStringLiteral("lyrOut"), QStringLiteral("Layer"));
    addPortOutput(QStringLiteral("yuvOut"), QStringLiteral("YUV"));
    addPortOutput(QStringLiteral("maxOut"), QStringLiteral("Max"));
}

void VexelMixer::setStaticParams() {
    const double a = scalarValue(QStringLiteral("controlA"));
    const double b = scalarValue(QStringLiteral("controlB"));
    const double c = scalarValue(QStringLiteral("controlC"));
    filterFaderA_->setControl(a);
    filterFaderB_->setControl(b);
    filterLayer_->setThreshB(1.0 - b);
    filterFaderC_->setControl(c);
    filterLayer_->setThreshC(1.0 - c);
}

void VexelMixer::setFilterImage(const QString& letter, const std::shared_ptr<KXFilterFader>& fader) {
    auto image = portImage(QStringLiteral("input") + letter);
    if (!image) image = emptyImage();
    const double level = scalarValue(QStringLiteral("control") + letter);
    std::shared_ptr<KXDrawable> faded;
    if (level == 0.0) {
        faded = emptyImage();
    } else if (level == 1.0) {
        faded = image;
    } else {
        fader->setInput(image);
        faded = fader;
    }
    const std::string key = ("input" + letter).toStdString();
    if (letter == QLatin1String("A")) {
        filterYUV_->setInputY(faded);
        filterLayer_->setInput(key, faded);
    } else {
        if (letter == QLatin1String("B")) {
            filterYUV_->setInputU(faded);
        } else {
            filterYUV_->setInputV(faded);
        }
        filterLayer_->setInput(key, level == 0.0 ? emptyImage() : image);
    }
    filterMax_->setInput(key, faded);
}

void VexelMixer::setPerFrameParameters(double) {
    setFilterImage(QStringLiteral("A"), filterFaderA_);
    setFilterImage(QStringLiteral("B"), filterFaderB_);
    setFilterImage(QStringLiteral("C"), filterFaderC_);
    setPortImage(QStringLiteral("lyrOut"), filterLayer_);
    setPortImage(QStringLiteral("yuvOut"), filterYUV_);
    setPortImage(QStringLiteral("maxOut"), filterMax_);
}
