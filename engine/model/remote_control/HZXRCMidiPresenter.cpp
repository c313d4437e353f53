/*
 * Turns each engine report into a closure on the main queue that owns its values and holds its
 * store weakly. JSON that did not parse is turned away on the calling thread with a warning. The
 * shape of parsed JSON is checked later, inside the closure, where a wrong shape is dropped
 * without a message. List entries reach the store one by one, in array order.
 */
#include "engine/model/remote_control/HZXRCMidiPresenter.h"

#include "foundation/utils/QRVNDispatch.h"

#include <spdlog/spdlog.h>

HZXRCMidiPresenter::HZXRCMidiPresenter(std::shared_ptr<HZXRCMidiMappings> mappingsState,
                                       std::shared_ptr<QRVNRCMidiEndpointsState> endpointsState)
    : mappingsState_(std::move(mappingsState)), endpointsState_(std::move(endpointsState)) {}

void HZXRCMidiPresenter::mappingsAdded(std::optional<nlohmann::json> mappings) {
    if (!mappings) {
        spdlog::warn("The remote-control engine reported added mappings that did not read as JSON; nothing changes");
        return;
    }
    // A queued report must not keep the store alive, so only a weak pointer travels with it.
    std::weak_ptr<HZXRCMidiMappings> weak = mappingsState_;
    QRVNDispatch::dispatchAsyncToMainQueue([weak, mappings = std::move(*mappings)] {
        const auto store = weak.lock();
        if (!store || !mappings.is_object()) {
            return;
        }
        // The expected shape is an object with an array under "mappings"; an empty array passes
        // and adds nothing.
        const auto list = mappings.find("mappings");
        if (list == mappings.end() || !list->is_array()) {
            return;
        }
        for (const nlohmann::json& element : *list) {
            store->mappingAdded(QRVNRCMidiMapping::fromDictionary(element));
        }
    });
}

void HZXRCMidiPresenter::mappingsRemoved(std::optional<nlohmann::json> mappingIds) {
    if (!mappingIds) {
        spdlog::warn("The remote-control engine reported removed mappings that did not read as JSON; nothing changes");
        return;
    }
    std::weak_ptr<HZXRCMidiMappings> weak = mappingsState_;
    QRVNDispatch::dispatchAsyncToMainQueue([weak, ids = std::move(*mappingIds)] {
        const auto store = weak.lock();
        if (!store || !ids.is_object()) {
            return;
        }
        const auto list = ids.find("mapping_ids");
        if (list == ids.end() || !list->is_array()) {
            return;
        }
        // For [7, -1, "x", 2.0] only 7 is removed. The parser stores 7 as unsigned, while JSON
        // built in code from a signed integer is stored as signed, so the second test admits that
        // form when it is not negative.
        for (const nlohmann::json& element : *list) {
            // Ids are whole numbers the engine made; anything else names no mapping.
            if (element.is_number_unsigned() || (element.is_number_integer() && element.get<std::int64_t>() >= 0)) {
                store->mappingRemoved(element.get<std::uint64_t>());
            }
        }
    });
}

void HZXRCMidiPresenter::endpointAdded(std::optional<std::string> name, std::int32_t endpointId, bool isSource) {
    QRVNRCMidiEndpointInfo info;
    // Only an absent name gets the placeholder; a name that is present but empty stays empty.
    info.name = name ? QString::fromStdString(*name) : QString::fromLatin1(kUnnamedEndpoint);
    info.endpointId = endpointId;
    info.isSource = isSource;
    std::weak_ptr<QRVNRCMidiEndpointsState> weak = endpointsState_;
    QRVNDispatch::dispatchAsyncToMainQueue([weak, info = std::move(info)] {
        if (const auto store = weak.lock()) {
            store->addEndpoint(info);
        }
    });
}

void HZXRCMidiPresenter::endpointRemoved(std::int32_t endpointId) {
    std::weak_ptr<QRVNRCMidiEndpointsState> weak = endpointsState_;
    QRVNDispatch::dispatchAsyncToMainQueue([weak, endpointId] {
        if (const auto store = weak.lock()) {
            store->removeEndpoint(endpointId);
        }
    });
}
