/*
 * Releases and acquires one shared address so that ThreadSanitizer sees the order of posted calls;
 * in other builds both functions do nothing.
 */
#include "foundation/utils/QRVNPostedCall.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>

namespace {
// The sync point of every posted call.
char qtEventQueueHandOff;
} // namespace

void QRVNPostedCall::handOffPosted()
{
    __tsan_release(&qtEventQueueHandOff);
}

void QRVNPostedCall::handOffReceived()
{
    __tsan_acquire(&qtEventQueueHandOff);
}
#else
void QRVNPostedCall::handOffPosted() {}
void QRVNPostedCall::handOffReceived() {}
#endif
