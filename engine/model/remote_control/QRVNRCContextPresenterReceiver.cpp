/*
 * Presents a C++ service to the engine as a plain record of two functions and a context pointer.
 * Each function gets from the context back to this receiver and on to its service.
 */
#include "engine/model/remote_control/QRVNRCContextPresenterReceiver.h"

#include <string>

namespace {

QRVNRCContextPresenterService* serviceOf(void* context) {
    // A missing context and a receiver without a service both give null, and the callers then drop
    // the call.
    return context ? static_cast<QRVNRCContextPresenterReceiver*>(context)->service() : nullptr;
}

} // namespace

QRVNRCContextPresenterReceiver::QRVNRCContextPresenterReceiver(QRVNRCContextPresenterService* concreteReceiver)
    : concreteReceiver_(concreteReceiver) {}

QRVNRCContextPresenterReceiver::~QRVNRCContextPresenterReceiver() { disconnectFromSender(); }

ContextPresenterReceiverInfo QRVNRCContextPresenterReceiver::receiverInfo() {
    ContextPresenterReceiverInfo info{};
    info.address_registered = [](void* context, std::uint16_t address, HZXString path) {
        if (!path.ptr) {
            return;
        }
        // Copied before the free, and freed before the service is looked up, so the engine's
        // string is released even when no service takes the path.
        std::string copy(path.ptr);
        hzx_string_free(path);
        if (QRVNRCContextPresenterService* service = serviceOf(context)) {
            service->addressRegistered(address, std::move(copy));
        }
    };
    info.address_selected = [](void* context, std::uint16_t address) {
        if (QRVNRCContextPresenterService* service = serviceOf(context)) {
            service->addressSelected(address);
        }
    };
    info.context = this;
    return info;
}

void QRVNRCContextPresenterReceiver::connectToSender(ContextPresenterSender* sender) {
    if (!sender) {
        return;
    }
    // Leaving the previous sender first means that at most one is connected, which is the one the
    // destructor disconnects.
    disconnectFromSender();
    context_presenter_sender_connect(sender, receiverInfo());
    sender_ = sender;
}

void QRVNRCContextPresenterReceiver::disconnectFromSender() {
    if (sender_) {
        context_presenter_sender_disconnect(sender_);
        sender_ = nullptr;
    }
}
