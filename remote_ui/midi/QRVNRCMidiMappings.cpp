/*
 * Answers which mapping an address has, and which mappings elsewhere share its input, by walking
 * the whole map. Both duplicate queries start from queryMappingForAddress, so they judge the
 * newest mapping of the address. The map is changed before the listeners are told, so a listener
 * that queries back sees the new state.
 */
#include "remote_ui/midi/QRVNRCMidiMappings.h"

QRVNRCMidiMappingRef QRVNRCMidiMappings::queryMappingForAddress(std::uint16_t address) const {
    // Reverse walk, so the first hit has the highest id: with ids 3 and 7 on one address, 7 is
    // returned.
    for (auto it = mappings_.rbegin(); it != mappings_.rend(); ++it)
        if (it->second->address == address)
            return it->second;
    return nullptr;
}

bool QRVNRCMidiMappings::queryMappingIsDuplicateForAddress(std::uint16_t address) const {
    const auto mine = queryMappingForAddress(address);
    if (!mine || !mine->input)
        return false;
    // Entries on the asked address are skipped, so a mapping matches neither itself nor an older
    // one beside it.
    for (const auto& [id, other] : mappings_)
        if (other->address != address && mine->input->isEqualToInput(other->input.get()))
            return true;
    return false;
}

std::optional<std::set<std::uint64_t>> QRVNRCMidiMappings::queryMappingDuplicatesForAddress(std::uint16_t address) const {
    const auto mine = queryMappingForAddress(address);
    if (!mine || !mine->input)
        return std::nullopt;
    std::set<std::uint64_t> ids;
    for (const auto& [id, other] : mappings_)
        if (other->address != address && mine->input->isEqualToInput(other->input.get()))
            ids.insert(id);
    if (ids.empty())
        return std::nullopt;
    return ids;
}

void QRVNRCMidiMappings::createMapping(const QRVNRCMidiMapping& mapping) {
    mappings_[mapping.mappingId] = std::make_shared<const QRVNRCMidiMapping>(mapping);
    notifyListenersOfChangeForAddress(mapping.address);
}

void QRVNRCMidiMappings::deleteMapping(std::uint64_t mappingId) {
    auto it = mappings_.find(mappingId);
    if (it == mappings_.end())
        return;
    // Copied out first: the erase ends the iterator and may free the mapping.
    const std::uint16_t address = it->second->address;
    mappings_.erase(it);
    notifyListenersOfChangeForAddress(address);
}

void QRVNRCMidiMappings::notifyListenersOfChangeForAddress(std::uint16_t address) {
    listeners_.notify([address](QRVNRCMidiMappingsListener& l) { l.mappingsUpdatedForAddress(address); });
}
