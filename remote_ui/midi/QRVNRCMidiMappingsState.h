#pragma once
// The known mappings, keyed by the engine's mapping id. The engine bridge's form sends creations and
// deletions to the engine and changes only when the engine reports back. GUI thread.

#include "remote_ui/midi/QRVNRCMidiMapping.h"
#include "remote_ui/midi/QRVNRCMidiMappingsListener.h"
#include "remote_ui/rc/QRVNRCWeakList.h"

#include <optional>
#include <set>

class QRVNRCMidiMappingsState {
public:
    virtual ~QRVNRCMidiMappingsState() = default;
    virtual void addListener(QRVNRCWeakRef<QRVNRCMidiMappingsListener> listener) = 0;
    virtual void createMapping(const QRVNRCMidiMapping& mapping) = 0;
    virtual void deleteMapping(std::uint64_t mappingId) = 0;
    // The newest (highest id) mapping on the address, or none.
    virtual QRVNRCMidiMappingRef queryMappingForAddress(std::uint16_t address) const = 0;
    // Whether the address's mapping has the input of a mapping on another address.
    virtual bool queryMappingIsDuplicateForAddress(std::uint16_t address) const = 0;
    // The ids of the mappings on other addresses with the same input; none when there are none.
    virtual std::optional<std::set<std::uint64_t>> queryMappingDuplicatesForAddress(std::uint16_t address) const = 0;
};
