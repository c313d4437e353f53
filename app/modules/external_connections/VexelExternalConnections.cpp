#include "app/modules/external_connections/VexelExternalConnections.h"

#include "engine/ui/HZXVideoSourcePickerIconOnly.h"

QSize VexelExternalConnections::frameSizeForViewNumber(int viewNumber) const {
    if (viewNumber == 0) return {0, 0};
    return {326, 130};
}

void VexelExternalConnections::setup() {
    addPortOutput(QStringLiteral("port1"), QStringLiteral("Aux In A"));
    addPortOutput(QStringLiteral("port2"), QStringLiteral("Aux In B"));
    addSource(QStringLiteral("Input1"), QStringLiteral("port1"), false);
    addSource(QStringLiteral("Input2"), QStringLiteral("port2"), false);
}

void VexelExternalConnections::positionControlsInViewNumber(int viewNumber) {
    QWidget* container = this->viewNumber(viewNumber);
    if (viewNumber != 1 || !container || sources().size() != 2) return;
    // The two jacks in two columns over the bounds grown by 24 left and right and 10 top and bottom,
    // less 20 at the top, moved 6 to the right.
    const QSizeF size = container->size();
    QRectF rect(-24.0, -10.0, size.width() + 48.0, size.height() + 20.0);
    rect.adjust(0.0, 20.0, 0.0, 0.0);
    rect.translate(6.0, 0.0);
    std::vector<std::shared_ptr<HZXProperty>> ports;
    for (const char* name : {"port1", "port2"}) {
        if (auto port = getPort(QString::fromLatin1(name))) ports.push_back(port);
    }
    addGridOfProperties(ports, container, 2, rect);
    for (int i = 0; i < 2; ++i) {
        Source& source = const_cast<Source&>(sources()[size_t(i)]);
        const QPointF cell = gridCellCentre(i, 2, 2, rect);
        // The picker left of its jack (its right edge 6 right of the jack view's left edge), centred
        // on the panel's height; the LED above the jack.
        if (QWidget* picker = source.picker.data()) {
            picker->setParent(container);
            picker->resize(picker->sizeHint());
            // The jack's view from the grid; where a port has none, the cell's centre stands in.
            const auto port = getPort(source.portName);
            QWidget* jack = port ? port->view() : nullptr;
            const int jackLeft = jack && jack->parentWidget() == container ? jack->x() : int(cell.x());
            picker->move(jackLeft + 6 - picker->width(), int(size.height() / 2) - picker->height() / 2);
            picker->show();
        }
        addLEDToPort(source, container, QPoint(int(cell.x()) + 24, int(cell.y()) - 20));
    }
    addModuleNameLabelToView(container);
}
