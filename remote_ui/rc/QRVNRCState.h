#pragma once
// The protocol-independent state of the remote-control user interface: the address space, the selection
// over it and the mode, created in this order and owned here. GUI thread.

#include "remote_ui/rc/QRVNRCAddressSpace.h"
#include "remote_ui/rc/QRVNRCMode.h"
#include "remote_ui/rc/QRVNRCSelection.h"

#include <memory>

class QRVNRCState {
public:
    static std::shared_ptr<QRVNRCState> state() { return std::make_shared<QRVNRCState>(); }
    QRVNRCState()
        : addressSpace_(std::make_shared<QRVNRCAddressSpace>()),
          selection_(std::make_shared<QRVNRCSelection>(addressSpace_)),
          mode_(std::make_shared<QRVNRCMode>()) {}

    const std::shared_ptr<QRVNRCAddressSpace>& addressSpace() const { return addressSpace_; }
    const std::shared_ptr<QRVNRCSelection>& selection() const { return selection_; }
    const std::shared_ptr<QRVNRCMode>& mode() const { return mode_; }

private:
    std::shared_ptr<QRVNRCAddressSpace> addressSpace_;
    std::shared_ptr<QRVNRCSelection> selection_;
    std::shared_ptr<QRVNRCMode> mode_;
};
