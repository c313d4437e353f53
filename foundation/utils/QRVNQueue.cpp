#include "foundation/utils/QRVNQueue.h"

#include <algorithm>

namespace {
thread_local const QRVNQueueSpecifics* currentSpecifics = nullptr;
}

void QRVNQueueSpecifics::set(const void* key, const void* value)
{
    std::lock_guard lock(mutex_);
    auto it = std::find_if(values_.begin(), values_.end(), [key](const auto& entry) { return entry.first == key; });
    if (it != values_.end()) {
        it->second = value;
        return;
    }
    values_.emplace_back(key, value);
}

const void* QRVNQueueSpecifics::get(const void* key) const
{
    std::lock_guard lock(mutex_);
    for (const auto& [entryKey, value] : values_) {
        if (entryKey == key)
            return value;
    }
    return nullptr;
}

QRVNQueue::QRVNQueue(std::string label)
    : label_(std::move(label)), specifics_(std::make_shared<QRVNQueueSpecifics>())
{
}

QRVNQueue::~QRVNQueue() = default;

const QRVNQueueSpecifics* QRVNQueue::currentThreadSpecifics()
{
    return currentSpecifics;
}

void QRVNQueue::setCurrentThreadSpecifics(const QRVNQueueSpecifics* specifics)
{
    currentSpecifics = specifics;
}
