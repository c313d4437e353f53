#pragma once
// Fan-out of selection and mapping changes to the target rows and the editor; the address of a mapping
// change is not passed on. GUI thread.

#include "remote_ui/midi/QRVNRCMidiMappingsListener.h"
#include "remote_ui/midi/QRVNRCMidiTargetListener.h"
#include "remote_ui/rc/QRVNRCWeakList.h"

class QRVNRCMidiTargetNotifier : public QRVNRCMidiMappingsListener {
public:
    void addListener(QRVNRCWeakRef<QRVNRCMidiTargetListener> listener) { listeners_.add(std::move(listener)); }
    void selectedAddressChanged() {
        listeners_.notify([](QRVNRCMidiTargetListener& l) { l.selectedAddressChanged(); });
    }
    void mappingsUpdatedForAddress(std::uint16_t) override {
        listeners_.notify([](QRVNRCMidiTargetListener& l) { l.mappingsChanged(); });
    }

private:
    QRVNRCWeakList<QRVNRCMidiTargetListener> listeners_;
};
