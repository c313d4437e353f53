/*
 * Writes the prefix, the formatted message and a newline to stderr, then aborts, so no caller
 * resumes.
 */
#include "foundation/utils/QRVNFatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void QRVNFatal(const char* format, ...)
{
    std::fputs("fatal: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    // abort() need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}
