#pragma once
// What the mapping editor reads and how it opens and closes. GUI thread.

#include "remote_ui/midi/QRVNRCMidiMapping.h"
#include "remote_ui/midi/QRVNRCMidiTargetState.h"

class QRVNRCMidiEditState : public QRVNRCMidiTargetState {
public:
    virtual void beginEditing() = 0;
    virtual void finishEditing() = 0;
    virtual QRVNRCMidiMappingRef queryMappingForAddress(std::uint16_t address) const = 0;
    virtual std::size_t queryMappingNumberOfDuplicatesForAddress(std::uint16_t address) const = 0;
};
