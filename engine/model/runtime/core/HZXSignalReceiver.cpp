/*
 * Wraps the two ends of a C signal channel in owning objects, each creating its end in the
 * constructor and freeing it in the destructor.
 */
#include "engine/model/runtime/core/HZXSignalReceiver.h"

HZXSignalReceiver::HZXSignalReceiver() : inner_(hzx_signal_rx_create()) {}

HZXSignalReceiver::~HZXSignalReceiver() {
    hzx_signal_rx_free(inner_);
}

std::unique_ptr<HZXSignalSender> HZXSignalReceiver::sender() const {
    // The caller owns the sender, which frees just its own end.
    return std::make_unique<HZXSignalSender>(inner_);
}

bool HZXSignalReceiver::check() {
    return hzx_signal_rx_check(inner_);
}

void HZXSignalReceiver::waitWithTimeout(std::uint64_t seconds) {
    hzx_signal_rx_wait_timeout(inner_, seconds);
}

HZXSignalSender::HZXSignalSender(HZXSignalRx* rx) : inner_(hzx_signal_tx_create(rx)) {}

HZXSignalSender::~HZXSignalSender() {
    hzx_signal_tx_free(inner_);
}

void HZXSignalSender::send() {
    hzx_signal_tx_send(inner_);
}
