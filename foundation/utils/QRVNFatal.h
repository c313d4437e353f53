#pragma once
// Ends the process with a message for a programming error that would otherwise hang or corrupt state
// (a queue waiting on itself, a guard re-entered from its own task). Never returns.

[[noreturn]] void QRVNFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
