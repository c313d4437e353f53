/*
 * The base copies both strings into "name: reason" for what() before the members take them by
 * move.
 */
#include "foundation/model/QRVNException.h"

#include <utility>

QRVNException::QRVNException(std::string name, std::string reason, UserInfo userInfo)
    : std::runtime_error(name + ": " + reason), name_(std::move(name)), reason_(std::move(reason)), userInfo_(std::move(userInfo))
{
}
