#pragma once
// Queue and stack access on a list: push appends; the queue end is the first element, the stack end the
// last; peeking or popping an empty list answers none and changes nothing. Not synchronised.

#include <QList>

#include <optional>

class QRVNArrayExtensions {
public:
    template <class T> static void queuePush(QList<T>& list, T value) { list.append(std::move(value)); }
    template <class T> static void stackPush(QList<T>& list, T value) { list.append(std::move(value)); }
    template <class T> static std::optional<T> queuePeek(const QList<T>& list) {
        return list.isEmpty() ? std::nullopt : std::optional<T>(list.first());
    }
    template <class T> static std::optional<T> stackPeek(const QList<T>& list) {
        return list.isEmpty() ? std::nullopt : std::optional<T>(list.last());
    }
    template <class T> static std::optional<T> queuePop(QList<T>& list) {
        return list.isEmpty() ? std::nullopt : std::optional<T>(list.takeFirst());
    }
    template <class T> static std::optional<T> stackPop(QList<T>& list) {
        return list.isEmpty() ? std::nullopt : std::optional<T>(list.takeLast());
    }
};
