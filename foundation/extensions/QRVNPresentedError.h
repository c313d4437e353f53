#pragma once
// An error to show to the user: the domain (this application's identifier for our own errors), a code and
// the text. Value type; any thread. Not the model layer's QRVNError (the error a model call hands back to
// its caller): the two live in one program, so they must not share a name.

#include <QString>

struct QRVNPresentedError {
    QString domain;
    int code = 0;
    QString description;
};

// Code of our own domain: a file stands where a folder is needed.
inline constexpr int QRVNErrorFileInsteadOfFolder = 101;
