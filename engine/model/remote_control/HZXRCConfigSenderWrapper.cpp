/*
 * Each request checks for a handle and passes its arguments straight on; only addMidiMapping has
 * work of its own, turning JSON into a byte buffer. The requests return nothing about their
 * outcome, except that addMidiMapping says whether the mapping was sent.
 */
#include "engine/model/remote_control/HZXRCConfigSenderWrapper.h"

#include <cstring>
#include <string>

HZXRCConfigSenderWrapper::~HZXRCConfigSenderWrapper() { freeInner(); }

void HZXRCConfigSenderWrapper::setConfigSender(HZXRCConfigSender* sender) {
    // Setting the handle already held must do nothing, or it would be freed and then kept as a
    // dangling pointer.
    if (sender == inner_) {
        return;
    }
    hzx_rc_config_sender_free(inner_);
    inner_ = sender;
}

void HZXRCConfigSenderWrapper::freeInner() {
    hzx_rc_config_sender_free(inner_);
    // Cleared so that later requests see no handle and the destructor does not free the old one a
    // second time.
    inner_ = nullptr;
}

void HZXRCConfigSenderWrapper::setSelectedAddress(std::uint16_t address) {
    if (inner_) {
        hzx_rc_config_sender_set_selected_address(inner_, address);
    }
}

void HZXRCConfigSenderWrapper::clearSelectedAddress() {
    if (inner_) {
        hzx_rc_config_sender_clear_selected_address(inner_);
    }
}

void HZXRCConfigSenderWrapper::enableMidiLearn() {
    if (inner_) {
        hzx_rc_config_sender_enable_midi_learn(inner_);
    }
}

void HZXRCConfigSenderWrapper::disableMidiLearn() {
    if (inner_) {
        hzx_rc_config_sender_disable_midi_learn(inner_);
    }
}

void HZXRCConfigSenderWrapper::removeMidiMapping(std::uint64_t mappingId) {
    if (inner_) {
        hzx_rc_config_sender_remove_mapping(inner_, mappingId);
    }
}

void HZXRCConfigSenderWrapper::removeAllMidiMappings() {
    if (inner_) {
        hzx_rc_config_sender_remove_all_mappings(inner_);
    }
}

void HZXRCConfigSenderWrapper::recreateMappingForAddress(std::uint16_t address, std::uint8_t inputType) {
    if (inner_) {
        hzx_rc_config_sender_recreate_mapping(inner_, address, inputType);
    }
}

bool HZXRCConfigSenderWrapper::addMidiMapping(const nlohmann::json& mapping) {
    if (!inner_) {
        return false;
    }
    std::string text;
    try {
        text = mapping.dump();
    } catch (const nlohmann::json::exception&) {
        return false;  // text that is not UTF-8: the mapping never reaches the engine, so it never shows up
    }
    // Sized to the text alone: the bytes are copied without a terminating zero, and the length
    // travels in the buffer.
    QuilletBuffer buffer = quillet_buffer_create(text.size());
    if (!text.empty()) {
        if (!buffer.ptr) {
            return false;
        }
        std::memcpy(buffer.ptr, text.data(), text.size());
    }
    hzx_rc_config_sender_add_mapping(inner_, buffer);
    // True means the mapping was handed over, not that the engine accepted it.
    return true;
}

void HZXRCConfigSenderWrapper::allowSource(std::int32_t endpointId) {
    if (inner_) {
        hzx_rc_config_sender_allow_endpoint(inner_, endpointId);
    }
}

void HZXRCConfigSenderWrapper::denySource(std::int32_t endpointId) {
    if (inner_) {
        hzx_rc_config_sender_deny_endpoint(inner_, endpointId);
    }
}
