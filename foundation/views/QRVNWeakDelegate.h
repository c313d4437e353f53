#pragma once
// A weak reference to a delegate or target interface. When the object behind the interface is a QObject
// the reference clears itself when that object is destroyed; any other object must be unset by its owner
// before it goes. GUI thread.

#include <QObject>
#include <QPointer>

template <class T>
class QRVNWeakDelegate {
public:
    QRVNWeakDelegate() = default;
    QRVNWeakDelegate(T* delegate) { *this = delegate; }   // NOLINT: implicit by design
    QRVNWeakDelegate& operator=(T* delegate) {
        raw_ = delegate;
        qobject_ = dynamic_cast<QObject*>(delegate);
        tracked_ = qobject_ != nullptr;
        return *this;
    }
    // The delegate, or none when unset or destroyed.
    T* get() const { return (tracked_ && !qobject_) ? nullptr : raw_; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* raw_ = nullptr;
    QPointer<QObject> qobject_;
    bool tracked_ = false;
};
