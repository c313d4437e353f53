#pragma once
// The browse view's calls into its page. The view speaks to the page only through this: the hosted web page
// in the application, a recording page in tests. GUI thread.

#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

class HZXBrowsePage {
public:
    using Completion = std::function<void(const std::optional<QJsonValue>& result)>;
    virtual ~HZXBrowsePage() = default;

    // "callJSFunction" with the message and its payload, held until the page is ready.
    virtual void sendQueued(const QString& message, const QJsonValue& payload) = 0;
    // The same, delivered at once.
    virtual void sendNow(const QString& message, const QJsonValue& payload) = 0;
    // A page function without arguments, called at once; its result (parsed JSON, or none) reaches the
    // completion later, never before this returns.
    virtual void call(const QString& function, Completion completion = {}) = 0;
    // The page said it is ready: calls held so far have been delivered.
    virtual void pageBecameReady() {}
};
