#pragma once
// One-way wake-up signal for the shutdown handshake between the shell and the renderer. The receiver
// owns the channel's receiving end; sender() makes another sending end each call. check never blocks;
// waitWithTimeout blocks its caller for at most the given whole seconds. Receiving thread only, except
// sender().

#include "engine/core/hzx_signal.h"

#include <cstdint>
#include <memory>

class HZXSignalSender;

class HZXSignalReceiver {
public:
    HZXSignalReceiver();
    ~HZXSignalReceiver();
    HZXSignalReceiver(const HZXSignalReceiver&) = delete;
    HZXSignalReceiver& operator=(const HZXSignalReceiver&) = delete;

    std::unique_ptr<HZXSignalSender> sender() const;
    // True when a signal was pending (it is consumed); false at once otherwise.
    bool check();
    // Until a signal arrives (it is consumed) or the time is up.
    void waitWithTimeout(std::uint64_t seconds);

    HZXSignalRx* inner() const { return inner_; }

private:
    HZXSignalRx* inner_;
};

class HZXSignalSender {
public:
    explicit HZXSignalSender(HZXSignalRx* rx);
    ~HZXSignalSender();
    HZXSignalSender(const HZXSignalSender&) = delete;
    HZXSignalSender& operator=(const HZXSignalSender&) = delete;

    // Posts one signal without blocking; any thread.
    void send();

    HZXSignalTx* inner() const { return inner_; }

private:
    HZXSignalTx* inner_;
};
