#include "app/modules/mixer/VexelMixer.h"

#include "app/modules/filters/VexelFilterLayer.h"
#include "app/modules/filters/VexelFilterYUVCombiner.h"
#include "app/modules/oscillator/VexelOscillator.h"
#include "engine/model/runtime/ports/HZXPortIn.h"
#include "engine/model/runtime/ports/HZXPortOut.h"
#include "engine/ui/HZXArrowView.h"
#include "engine/ui/HZXPanelLabelSmall.h"
#include "engine/render/HZXFilterMax3.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXFilterFader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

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
        if (auto* container = containerView(n)) container->setDrawsBorders(false);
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
    if (auto* container = containerView(viewNumber)) {
        container->dontDrawBordersBottom();
        HZXModuleBorders borders = container->borders();
        borders.setShouldDrawBorderAndGutterLeft(false);
        borders.cornerRadii.bottomLeft = 5.0;
        container->setBorders(borders);
    }
    // From the inputs' row down to the outputs, placed from the view's bottom edge.
    const int h = view->height();
    using Point = HZXArrowAttachmentPoint;
    HZXArrowView* oscArrow = addArrow(view, Point::point(1, 1, 0), Point::point(1, 0, 1), QRect(52, h - 146 - 20, 129, 20));
    addArrow(view, Point::point(1, 0, 0), Point::point(1, 0, 1), QRect(118, h - 146 - 12, 20, 12));
    addArrow(view, Point::point(0, 0, 2), Point::point(1, 1, 1), QRect(177, h - 146 - 25, 15, 25));
    addArrow(view, Point::point(0, 0, 1), Point::point(0, 1, 0), QRect(view->width() - 8 - 20, h / 2 + 1 - 36, 20, 72));
    auto* caption = HZXPanelLabelSmall::labelWithText(QStringLiteral("OSC"));
    caption->setParent(view);
    const QRect arrow = oscArrow ? oscArrow->geometry() : QRect(52, h - 166, 129, 20);
    caption->setGeometry(int(std::lround(arrow.x() + arrow.width() - 4.5 - 30)), arrow.y() - 13, 60, 13);
    caption->show();
    addModuleNameLabelToView(view);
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
    setFilterImage(letter, fader, portImage(QStringLiteral("input") + letter));
}

void VexelMixer::setFilterImage(const QString& letter, const std::shared_ptr<KXFilterFader>& fader,
                                const std::shared_ptr<KXDrawable>& input) {
    const auto image = input ? input : emptyImage();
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
    if (!isAfterFirstFrame_ || !pendingRoutes_.empty() || !firstRoutes_.empty()) {
        const bool firstFrame = !isAfterFirstFrame_;
        auto owner = delegate();
        if (owner && owner->warmAfterThisPull(shared_from_this())) {
            // Drawn through the frame's end once the pull is over: what is drawn each frame is the chain's
            // reader (the transform, kaleidoscope or trails taking the mixer into their pass), a program of
            // its own for every route combination. The oscillators feeding it leave their routes to it.
            warmOnFirstFrame_ = warmOnFirstFrame_ || firstFrame;
            if (firstFrame) {
                for (const auto& feed : feeds()) feed.oscillator->leaveRouteWarmingToItsReader();
            }
        } else {
            warmRouteCombinations(firstFrame, nullptr);
        }
    }
    isAfterFirstFrame_ = true;
}

bool VexelMixer::warmAfterPull(const std::shared_ptr<KXDrawable>& frameEnd, KXContext&) {
    const bool firstFrame = warmOnFirstFrame_;
    warmOnFirstFrame_ = false;
    warmRouteCombinations(firstFrame, frameEnd);
    return !firstRoutes_.empty();
}

std::vector<VexelMixer::Feed> VexelMixer::feeds() {
    std::vector<Feed> feeds;
    const std::pair<const char*, std::shared_ptr<KXFilterFader>> inputs[] = {
        {"A", filterFaderA_}, {"B", filterFaderB_}, {"C", filterFaderC_}};
    for (const auto& [letter, fader] : inputs) {
        const QString name = QString::fromLatin1(letter);
        auto in = std::dynamic_pointer_cast<HZXPortIn>(getPort(QStringLiteral("input") + name));
        auto source = in ? outputPortConnectedOrNormalledToInputPort(*in) : nullptr;
        auto oscillator = source ? std::dynamic_pointer_cast<VexelOscillator>(source->delegate()) : nullptr;
        // Only an oscillator whose "Out" feeds this input as it stands: it has run its hook this frame.
        if (oscillator && oscillator->rewireRoute(oscillator->currentRoute()) == portImage(QStringLiteral("input") + name)) {
            feeds.push_back({name, fader, oscillator});
        }
    }
    return feeds;
}

void VexelMixer::warmRouteCombinations(bool firstFrame, const std::shared_ptr<KXDrawable>& frameEnd) {
    const auto context = kestrixContext();
    if (!context) return;
    const std::vector<Feed> feeds = this->feeds();
    std::vector<std::shared_ptr<KXDrawable>> outputs;
    const std::pair<const char*, std::shared_ptr<KXDrawable>> combined[] = {
        {"lyrOut", filterLayer_}, {"yuvOut", filterYUV_}, {"maxOut", filterMax_}};
    for (const auto& [name, end] : combined) {
        auto out = std::dynamic_pointer_cast<HZXPortOut>(getPort(QString::fromLatin1(name)));
        if (out && portOutIsNormalledOrConnected(*out)) outputs.push_back(end);
    }
    if (feeds.empty() || outputs.empty() || (!firstFrame && feeds.size() != pendingFeedCount_)) {
        pendingRoutes_.clear();
        firstRoutes_.clear();
        return;
    }

    std::vector<int> current(feeds.size());
    for (size_t i = 0; i < feeds.size(); ++i) current[i] = feeds[i].oscillator->currentRoute();
    std::vector<std::shared_ptr<KXDrawable>> frameEnds, ends(feeds.size());
    for (const auto& feed : feeds) frameEnds.push_back(portImage(QStringLiteral("input") + feed.letter));
    // For each feed, the other feeds whose end modulates it.
    std::vector<std::vector<size_t>> modulators(feeds.size());
    for (size_t j = 0; j < feeds.size(); ++j)
        for (size_t i = 0; i < feeds.size(); ++i)
            if (i != j && feeds[j].oscillator->frameModImage() == frameEnds[i]) modulators[j].push_back(i);
    // Warming passes: only the programs are wanted, and the frame draws its pictures again. Programs a
    // combination's chain already has (the previous patch's, after a live switch) cost no pass at all, so
    // every mixer warms, whatever the context has seen.
    KXContext::Warming warming(*context);
    // What the frame draws: its end when the pull has reached it, else the outputs something reads.
    const auto draw = [&] {
        if (frameEnd) {
            frameEnd->drawWithContext(*context);
        } else {
            for (const auto& end : outputs) end->drawWithContext(*context);
        }
    };
    std::vector<std::vector<int>> now;
    if (firstFrame) {
        // The frame as it stands first: each filter's first draw is a pass of its own that builds its
        // program, and only ready filters fuse.
        draw();
        int combinations = 1;
        for (size_t i = 0; i < feeds.size(); ++i) combinations *= VexelOscillator::kRouteCount;
        std::vector<std::vector<int>> later;
        for (int combination = 0; combination < combinations; ++combination) {
            std::vector<int> routes(feeds.size());
            int changed = 0;
            for (size_t i = 0, digits = size_t(combination); i < feeds.size(); ++i, digits /= VexelOscillator::kRouteCount) {
                routes[i] = int(digits % VexelOscillator::kRouteCount);
                if (routes[i] != current[i]) ++changed;
            }
            (changed <= 1 ? now : later).push_back(std::move(routes));
        }
        // Taken from the back, one a frame: nearer combinations first.
        std::stable_sort(later.begin(), later.end(), [&](const std::vector<int>& a, const std::vector<int>& b) {
            int da = 0, db = 0;
            for (size_t i = 0; i < current.size(); ++i) {
                da += a[i] != current[i];
                db += b[i] != current[i];
            }
            return da > db;
        });
        pendingRoutes_ = std::move(later);
        pendingFeedCount_ = feeds.size();
        if (frameEnd) {
            // Through the frame's end each combination may build the program of a long chain: in
            // batches, the nearest (the routes as they stand) first.
            firstRoutes_.assign(now.rbegin(), now.rend());
            now.clear();
        }
    } else if (firstRoutes_.empty()) {
        now.push_back(std::move(pendingRoutes_.back()));
        pendingRoutes_.pop_back();
    }
    constexpr auto kBatch = std::chrono::microseconds(3000);
    const auto started = std::chrono::steady_clock::now();

    // An oscillator modulated by another one that is rewired too follows that one's end.
    const auto rewire = [&](const std::vector<int>& routes) {
        for (size_t i = 0; i < feeds.size(); ++i) ends[i] = feeds[i].oscillator->rewireRoute(routes[i]);
        for (size_t j = 0; j < feeds.size(); ++j)
            for (size_t i : modulators[j]) ends[j] = feeds[j].oscillator->rewireRoute(routes[j], ends[i]);
        for (size_t i = 0; i < feeds.size(); ++i) setFilterImage(feeds[i].letter, feeds[i].fader, ends[i]);
    };
    for (const auto& routes : now) {
        rewire(routes);
        draw();
    }
    // The first frame's batch: at least one, then while the batch's time lasts.
    while (!firstRoutes_.empty()) {
        rewire(firstRoutes_.back());
        firstRoutes_.pop_back();
        draw();
        ++warmedRouteCombinations_;
        if (std::chrono::steady_clock::now() - started >= kBatch) break;
    }
    rewire(current);
    warmedRouteCombinations_ += int(now.size());
}
