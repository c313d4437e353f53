#pragma once
// Makes the engine's context presenter record for a service: each call's path is copied and the engine's
// string freed before the call returns; a null path is dropped. The record's context is this receiver, so
// it must outlive the engine's use of the record; it never outlives its service (owned beside it).

#include "engine/model/remote_control/QRVNRCContextPresenterService.h"
#include "engine/remote/hzx_rc.h"

class QRVNRCContextPresenterReceiver {
public:
    explicit QRVNRCContextPresenterReceiver(QRVNRCContextPresenterService* concreteReceiver);
    ~QRVNRCContextPresenterReceiver();
    QRVNRCContextPresenterReceiver(const QRVNRCContextPresenterReceiver&) = delete;
    QRVNRCContextPresenterReceiver& operator=(const QRVNRCContextPresenterReceiver&) = delete;

    // Both functions set, the context this receiver.
    ContextPresenterReceiverInfo receiverInfo();
    // Hands the record to a sender and keeps it; the engine made here gets its record at creation instead.
    void connectToSender(ContextPresenterSender* sender);
    void disconnectFromSender();

    QRVNRCContextPresenterService* service() const { return concreteReceiver_; }

private:
    QRVNRCContextPresenterService* concreteReceiver_;
    ContextPresenterSender* sender_ = nullptr;
};
