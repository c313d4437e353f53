// Wake-up signals: counted, content-free messages from any number of sending threads to one
// receiving thread, which polls (hzx_signal_rx_check) or waits with a time limit. n sends are
// consumed by n checks or waits. Plain C.
//
// A sender may outlive its receiver (its signals are then discarded); a receiver may outlive its
// senders. Handles belong to their caller until freed. A null handle where one is required ends
// the process with "assertion failed: !rx.is_null()" or "assertion failed: !tx.is_null()".
#ifndef HZX_SIGNAL_H
#define HZX_SIGNAL_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HZXSignalRx HZXSignalRx;
typedef struct HZXSignalTx HZXSignalTx;

HZXSignalRx* hzx_signal_rx_create(void);
// Null does nothing.
void hzx_signal_rx_free(HZXSignalRx* rx);
// A new sender feeding rx's queue.
HZXSignalTx* hzx_signal_tx_create(HZXSignalRx* rx);
// Null does nothing.
void hzx_signal_tx_free(HZXSignalTx* tx);
// Adds one signal; lock-free, never waits.
void hzx_signal_tx_send(HZXSignalTx* tx);
// True when a signal was pending (it is consumed); false at once otherwise. Receiving thread only.
bool hzx_signal_rx_check(HZXSignalRx* rx);
// Blocks until a signal is pending and consumes it, or until `seconds` have passed on the
// monotonic clock; 0 consumes a pending signal or returns at once. Does not tell which happened.
// A timeout that does not fit in 64 bits of nanoseconds from now ends the process.
void hzx_signal_rx_wait_timeout(HZXSignalRx* rx, uint64_t seconds);

#ifdef __cplusplus
}
#endif

#endif
