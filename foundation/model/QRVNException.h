#pragma once
// The exception raised while objects are read or written: a name (which the model coder maps to an error
// code), a reason and user information. Readers of files catch it at their boundary; it never reaches a user.

#include "foundation/model/QRVNObject.h"

#include <map>
#include <stdexcept>
#include <string>

class QRVNException : public std::runtime_error {
public:
    using UserInfo = std::map<std::string, QRVNObjectRef>;

    QRVNException(std::string name, std::string reason, UserInfo userInfo = {});

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }
    const UserInfo& userInfo() const { return userInfo_; }

    // Name of the exception raised for a property name that a class does not have.
    static const char* undefinedKeyName() { return "NSUndefinedKeyException"; }
    // Name of the exception raised for a value of the wrong kind in a record.
    static const char* invalidArchiveName() { return "NSInvalidUnarchiveOperationException"; }

private:
    std::string name_;
    std::string reason_;
    UserInfo userInfo_;
};
