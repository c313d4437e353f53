#pragma once
// The plain store of the known mappings. Two mappings are duplicates when they sit on different addresses
// and have equal inputs. An edit reaches the store as an addition followed by a removal, so one address
// may hold two mappings for a moment: its lookup answers the newest (highest id), which is the one the
// engine keeps. GUI thread.

#include "remote_ui/midi/QRVNRCMidiMappingsState.h"

#include <map>

class QRVNRCMidiMappings : public QRVNRCMidiMappingsState {
public:
    void addListener(QRVNRCWeakRef<QRVNRCMidiMappingsListener> listener) override { listeners_.add(std::move(listener)); }
    QRVNRCMidiMappingRef queryMappingForAddress(std::uint16_t address) const override;
    bool queryMappingIsDuplicateForAddress(std::uint16_t address) const override;
    std::optional<std::set<std::uint64_t>> queryMappingDuplicatesForAddress(std::uint16_t address) const override;
    // Stores it under its id (replacing one with that id), then tells the listeners of its address.
    void createMapping(const QRVNRCMidiMapping& mapping) override;
    // Removes a stored mapping and tells the listeners of its address; an unknown id changes nothing.
    void deleteMapping(std::uint64_t mappingId) override;

    void notifyListenersOfChangeForAddress(std::uint16_t address);
    const std::map<std::uint64_t, QRVNRCMidiMappingRef>& mappings() const { return mappings_; }

private:
    // Ascending ids: walks visit the oldest first.
    std::map<std::uint64_t, QRVNRCMidiMappingRef> mappings_;
    QRVNRCWeakList<QRVNRCMidiMappingsListener> listeners_;
};
