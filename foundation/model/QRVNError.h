#pragma once
// An error object handed to callers: a domain, a code and a description the user can read.

#include <cstdint>
#include <string>

struct QRVNError {
    std::string domain;
    std::int64_t code = 0;
    std::string localizedDescription;

    // Stores an error in an optional error out; does nothing when the out is nothing.
    static void store(QRVNError* out, std::string domain, std::int64_t code, std::string description);
};
