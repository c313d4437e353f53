/*
 * Presents a C++ service to the engine as a record of six functions and a context pointer. Each
 * call first turns engine memory into owned values and frees it, then looks up the service through
 * the context and passes the values on in the same call, on the engine's thread. Nothing is queued
 * here, so the service sees the calls in the order the engine makes them.
 */
#include "engine/model/remote_control/QRVNRCMidiPresenterReceiver.h"

#include <string>

namespace {

QRVNRCMidiPresenterService* serviceOf(void* context) {
    return context ? static_cast<QRVNRCMidiPresenterReceiver*>(context)->service() : nullptr;
}

// The buffer's JSON read in place, then the buffer freed; none for text that is no JSON.
std::optional<nlohmann::json> parseAndFree(QuilletBuffer buffer) {
    std::optional<nlohmann::json> parsed;
    if (buffer.ptr) {
        const auto* begin = reinterpret_cast<const char*>(buffer.ptr);
        // The length bounds the text, so no terminator is needed. With exceptions switched off by
        // the last argument, malformed text comes back as a discarded value instead of throwing
        // through the engine's callback.
        nlohmann::json value = nlohmann::json::parse(begin, begin + buffer.len, nullptr, false);
        if (!value.is_discarded()) {
            parsed = std::move(value);
        }
    }
    // Freed only after the parse, which reads the buffer's memory directly; the parsed value owns
    // its data and does not point into it.
    quillet_buffer_free(buffer);
    return parsed;
}

} // namespace

QRVNRCMidiPresenterReceiver::QRVNRCMidiPresenterReceiver(QRVNRCMidiPresenterService* concreteReceiver)
    : concreteReceiver_(concreteReceiver) {}

QRVNRCMidiPresenterReceiver::~QRVNRCMidiPresenterReceiver() { disconnectFromSender(); }

MidiPresenterReceiverInfo QRVNRCMidiPresenterReceiver::receiverInfo() {
    MidiPresenterReceiverInfo info{};
    info.learn_mode_enabled = [](void* context) {
        if (QRVNRCMidiPresenterService* service = serviceOf(context)) {
            service->learnModeEnabled();
        }
    };
    info.learn_mode_disabled = [](void* context) {
        if (QRVNRCMidiPresenterService* service = serviceOf(context)) {
            service->learnModeDisabled();
        }
    };
    info.mappings_added = [](void* context, QuilletBuffer mappings) {
        // Parsed outside the service check, so the buffer is freed even when there is no service.
        // Text that fails to parse still reaches the service, as none.
        std::optional<nlohmann::json> parsed = parseAndFree(mappings);
        if (QRVNRCMidiPresenterService* service = serviceOf(context)) {
            service->mappingsAdded(std::move(parsed));
        }
    };
    info.mappings_removed = [](void* context, QuilletBuffer mappingIds) {
        std::optional<nlohmann::json> parsed = parseAndFree(mappingIds);
        if (QRVNRCMidiPresenterService* service = serviceOf(context)) {
            service->mappingsRemoved(std::move(parsed));
        }
    };
    info.endpoint_added = [](void* context, HZXString name, std::int32_t endpointId, bool isSource) {
        // A missing name does not drop the call: the endpoint is still announced, with none for
        // its name.
        std::optional<std::string> copy;
        if (name.ptr) {
            copy = std::string(name.ptr);
        }
        hzx_string_free(name);
        if (QRVNRCMidiPresenterService* service = serviceOf(context)) {
            service->endpointAdded(std::move(copy), endpointId, isSource);
        }
    };
    info.endpoint_removed = [](void* context, std::int32_t endpointId) {
        if (QRVNRCMidiPresenterService* service = serviceOf(context)) {
            service->endpointRemoved(endpointId);
        }
    };
    info.context = this;
    return info;
}

void QRVNRCMidiPresenterReceiver::connectToSender(MidiPresenterSender* sender) {
    if (!sender) {
        return;
    }
    // Also runs when the same sender is passed again, so a reconnect is a disconnect followed by a
    // fresh connect.
    disconnectFromSender();
    midi_presenter_sender_connect(sender, receiverInfo());
    sender_ = sender;
}

void QRVNRCMidiPresenterReceiver::disconnectFromSender() {
    if (sender_) {
        midi_presenter_sender_disconnect(sender_);
        // Cleared so that the destructor does not disconnect the same sender a second time after
        // an explicit disconnect.
        sender_ = nullptr;
    }
}
