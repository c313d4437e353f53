#pragma once
// An error to show to the user: the domain (this application's identifier for our own errors), a code and
// the text. Value type; any thread.

#include <QString>

struct QRVNError {
    QString domain;
    int code = 0;
    QString description;
};

// Code of our own domain: a file stands where a folder is needed.
inline constexpr int QRVNErrorFileInsteadOfFolder = 101;
