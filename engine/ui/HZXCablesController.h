#pragma once
// The overlay's cables, in the order they were made; a cable taken out of the list is destroyed and its
// view leaves the overlay. Main thread.

#include "engine/ui/HZXCable.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class HZXCablesController {
public:
    explicit HZXCablesController(QWidget* container) : container_(container) {}

    // A new cable: its source set first, then its destination; appended and returned.
    std::shared_ptr<HZXCable> createCable(const std::shared_ptr<HZXPortOut>& source, const std::shared_ptr<HZXPortIn>& destination);
    void removeCablesConnectedToPort(const HZXPort* port);
    // Every cable into the input but the one kept.
    void removeCablesPluggedIntoInput(const HZXPort* input, const std::shared_ptr<HZXCable>& keep);
    void removeCable(const std::shared_ptr<HZXCable>& cable);
    void removeAllCables() { cables_.clear(); }
    std::vector<std::shared_ptr<HZXCable>> cablesConnectedToPort(const HZXPort* port) const;
    std::shared_ptr<HZXCable> cableConnectedToInputPort(const HZXPort* input) const;
    void performActionOnAllCables(const std::function<void(HZXCable&)>& action) const;
    void dimAllCables();
    void beginDragWithCable(const std::shared_ptr<HZXCable>& cable);
    void hoverCablesConnectedToPort(const HZXPort* port);
    void unhoverCablesConnectedToPort(const HZXPort* port);
    const std::vector<std::shared_ptr<HZXCable>>& cables() const { return cables_; }

private:
    QPointer<QWidget> container_;
    std::vector<std::shared_ptr<HZXCable>> cables_;
};
