#pragma once
// Makes the engine's MIDI presenter record for a service: mapping JSON is parsed in place and the buffer freed,
// endpoint names copied and freed, before each call returns; the service gets owned values only. The record's
// context is this receiver, so it must outlive the engine's use of the record.

#include "engine/model/remote_control/QRVNRCMidiPresenterService.h"
#include "engine/remote/hzx_rc.h"

class QRVNRCMidiPresenterReceiver {
public:
    explicit QRVNRCMidiPresenterReceiver(QRVNRCMidiPresenterService* concreteReceiver);
    ~QRVNRCMidiPresenterReceiver();
    QRVNRCMidiPresenterReceiver(const QRVNRCMidiPresenterReceiver&) = delete;
    QRVNRCMidiPresenterReceiver& operator=(const QRVNRCMidiPresenterReceiver&) = delete;

    // All six functions set, the context this receiver.
    MidiPresenterReceiverInfo receiverInfo();
    void connectToSender(MidiPresenterSender* sender);
    void disconnectFromSender();

    QRVNRCMidiPresenterService* service() const { return concreteReceiver_; }

private:
    QRVNRCMidiPresenterService* concreteReceiver_;
    MidiPresenterSender* sender_ = nullptr;
};
