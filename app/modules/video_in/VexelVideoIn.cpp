/*
 * Builds the camera module on the shared video source base: one output, one source with a titled
 * picker, two panel layouts and the upgrade of older stored modules. setup registers the port and
 * the source, and the layout code then places that source's picker in view 0 and its LED in view
 * 1.
 */
#include "app/modules/video_in/VexelVideoIn.h"

#include "app/modules/base/VexelModuleContainerView.h"
#include "app/modules/oscillator/VexelOscIcons.h"
#include "engine/model/ParamChoice.h"
#include "engine/model/ParamString.h"
#include "engine/ui/HZXArrowView.h"
#include "engine/ui/HZXVideoSourcePickerIconOnly.h"

#include <QLabel>

#include <cmath>

QSize VexelVideoIn::frameSizeForViewNumber(int viewNumber) const {
    if (viewNumber == 0) return {215, 62};
    return {150, 130};
}

// Goes by the module's own stored version, not the argument. The steps add up: a module at version
// 1 or lower passes through both.
void VexelVideoIn::upgradeModuleToPatchVersion(std::int32_t) {
    const std::int32_t stored = patchVersion();
    if (stored <= 1) {
        // Earlier versions stored "none" where the current ones store no identifier.
        const auto objects = propertyObjects();
        auto found = objects.find(QStringLiteral("selectedID"));
        if (found != objects.end()) {
            // The cast yields null for a param of another kind, which is then left alone.
            if (auto id = std::dynamic_pointer_cast<ParamString>(found->second); id && id->value() == "none") {
                id->setValue(std::nullopt);
            }
        }
    }
    if (stored <= 2) {
        const auto objects = propertyObjects();
        if (objects.count(QStringLiteral("selectedType"))) return;
        auto type = ParamChoice::make();
        type->setName(std::string("selectedType"));
        // Tests whether the param exists, not what it holds, so an identifier emptied just above
        // still gives 1.
        type->setValue(objects.count(QStringLiteral("selectedID")) ? 1 : 0);
        addParamToModelObject(type);
    }
}

void VexelVideoIn::setup() {
    addPortOutput(QStringLiteral("compositeOut"), QStringLiteral("Out"));
    // The empty postfix keeps the stored names plain, and the port name must match the one
    // registered above, since frames are sent to it by name.
    addSource(QString(), QStringLiteral("compositeOut"), true);
}

void VexelVideoIn::positionControlsInViewNumber(int viewNumber) {
    QWidget* container = this->viewNumber(viewNumber);
    if (!container || sources().empty()) return;
    // The cast is needed because sources() is read-only while addLEDToPort records the LED in the
    // source.
    Source& source = const_cast<Source&>(sources().front());
    if (viewNumber == 0) {
        if (auto* view = containerView(0)) view->setDrawsBorders(false);
        // The camera icon at the left, 21 from the top, and the picker 8 right of it, centred on it.
        auto* icon = new QLabel(container);
        icon->setObjectName(QStringLiteral("cameraIcon"));
        icon->setAcceptDrops(false);
        const QImage camera = VexelOscIcons::cameraIcon();
        icon->setPixmap(QPixmap::fromImage(camera));
        // Layout works in logical pixels: an image 48 wide with a ratio of 2 takes up 24.
        const QSize iconSize = (QSizeF(camera.size()) / camera.devicePixelRatio()).toSize();
        icon->setGeometry(QRect(QPoint(0, 21), iconSize));
        icon->show();
        if (QWidget* picker = source.picker.data()) {
            // From here the panel owns the picker, and the module's destructor leaves it alone.
            picker->setParent(container);
            // QRect::right() is the last column inside, hence the 1: an icon 24 wide ends at 23,
            // so the picker starts at 32.
            const int left = icon->geometry().right() + 1 + 8;
            picker->resize(container->width() - left, picker->sizeHint().height());
            picker->move(left, int(std::lround(icon->geometry().top() + iconSize.height() / 2.0 - picker->height() / 2.0)));
            picker->show();
        }
        return;
    }
    if (viewNumber == 1) {
        std::vector<std::shared_ptr<HZXProperty>> ports;
        if (auto port = getPort(QStringLiteral("compositeOut"))) ports.push_back(port);
        addGridOfProperties(ports, container, 1);
        // The frame leaves to the right: an arrow 30 by 10, centred 1 below the middle, 14 inside the
        // right edge.
        auto* arrow = HZXArrowView::arrowLeftToRight();
        arrow->setParent(container);
        arrow->setGeometry(container->width() - 14 - 30, container->height() / 2 + 1 - 5, 30, 10);
        arrow->show();
        const QPointF cell = gridCellCentre(0, 1, 1, gridRectForContainerSize(container->size()));
        // Comes after the grid has laid out the port; the point, 24 right of and 20 above the
        // cell's centre, is used only if the port yields no LED of its own.
        addLEDToPort(source, container, QPoint(int(cell.x()) + 24, int(cell.y()) - 20));
        if (auto* view = containerView(1)) view->dontDrawBordersLeft();
        addModuleNameLabelToView(container);
    }
}
