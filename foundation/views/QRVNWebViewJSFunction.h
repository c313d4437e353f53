#pragma once
// One call into a hosted page: a function name and an optional argument expressible as JSON. With an
// argument the call runs the page's single entry function "callJSFunction" with two strings, the stored
// name and the argument's compact JSON text; without one it runs the named function with no arguments.
// Plain value; any thread.

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

class QRVNWebViewJSFunction {
public:
    // The page function every call with an argument goes through.
    static constexpr const char* kEntryFunction = "callJSFunction";

    QRVNWebViewJSFunction() = default;
    // An undefined JSON value counts as no argument.
    QRVNWebViewJSFunction(QString name, std::optional<QJsonValue> object);
    static QRVNWebViewJSFunction functionWithName(const QString& name, const std::optional<QJsonValue>& object) {
        return QRVNWebViewJSFunction(name, object);
    }

    // The page function to run: "callJSFunction" when an argument is set, else the stored name.
    QString name() const;
    QString storedName() const { return name_; }
    const std::optional<QJsonValue>& object() const { return object_; }
    // [the stored name, the argument's JSON text] when an argument is set, else empty.
    QStringList argsArray() const;

    friend bool operator==(const QRVNWebViewJSFunction&, const QRVNWebViewJSFunction&) = default;

private:
    QString name_;
    std::optional<QJsonValue> object_;
};
