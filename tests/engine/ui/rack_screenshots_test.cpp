// A rack of test modules with both jack kinds, cables at rest and hovered, a normal shown and arrows on
// a panel, as one sheet checked against reference/ beside this file.
#include "tests/engine/ui/RackUITestSupport.h"

#include "engine/ui/HZXArrowView.h"
#include "tests/support/VexelScreenshots.h"

#include <QEnterEvent>

namespace {

using namespace rack_ui;

class RackScreenshots : public RackUI {
protected:
    void SetUp() override {
        QApplication::setFont(VexelScreenshots::sheetFont());
        RackUI::SetUp();
    }
    void hover(const std::shared_ptr<HZXPort>& port) {
        QEnterEvent e(QPointF(36, 18), QPointF(36, 18), socket(port));
        QApplication::sendEvent(jack(port), &e);
    }
};

TEST_F(RackScreenshots, jacksCablesAtRestAndHoveredNormalsAndArrows) {
    auto counter = module<HZXCounterController>("counter");
    auto mix = module<HZXMixController>("mix");
    auto solid = module<HZXSolidController>("solid");
    auto pass0 = module<HZXPassController>("pass0");
    dragCable(solid->out, socket(mix->a));
    dragCable(counter->out, socket(pass0->in));

    auto* arrow = HZXArrowView::arrowTopToBottom();
    arrow->setParent(mix->view());
    arrow->setGeometry(40, 240, 20, 36);
    arrow->show();

    // Every cable hangs from the same base (it is random per cable), so the sheet is the same each run.
    for (const auto& cable : overlay->cables().cables()) {
        cable->view()->setHangDistanceBase(55);
        cable->setSource(cable->source());
    }
    std::vector<VexelScreenshots::ImageRow> rows;
    const QRect area(0, 0, 660, 300);
    rows.push_back({"at rest", container->grab(area).toImage()});
    hover(counter->out);
    hover(module<HZXPassController>("pass1")->in);
    normalsClock->advance(0.3);
    for (auto& [id, normal] : overlay->normals().normals()) normal->showTimer().fireIfDue();
    runMainQueue();
    rows.push_back({"hovered, normal", container->grab(area).toImage()});
    VexelScreenshots::checkSheet("rack", VexelScreenshots::renderSheet(rows), "tests/engine/ui/reference");
}

}  // namespace
