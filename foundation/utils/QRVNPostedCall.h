#pragma once
// Calls posted to run on a QObject's thread through Qt's event queue (a queued QMetaObject::invokeMethod).
// Qt's queue orders a posted call after everything its poster did before posting (postEvent takes the
// receiving thread's queue lock), but Qt is not built with the thread sanitizer, so that order is invisible
// to it and every capture handed over that way would be reported as a race. A posted call states it: the
// poster releases one sync point once the call is built (its last move is into Qt's own record of it), and
// the call acquires it before it runs and before its captures go (Qt destroys a posted call on the
// receiving thread, also one it never ran). Nothing of this outside a ThreadSanitizer build.
// Every call posted to another thread goes through here: `QRVNPostedCall::post(receiver, [..] { ... });`.

#include <QMetaObject>
#include <QObject>

#include <type_traits>
#include <utility>

class QRVNPostedCall {
public:
    // Runs `body` on `receiver`'s thread once its event loop comes to it (dropped with the receiver).
    template <class Body>
    static void post(QObject* receiver, Body&& body)
    {
        QMetaObject::invokeMethod(receiver, Call<std::decay_t<Body>>(std::forward<Body>(body)),
                                  Qt::QueuedConnection);
    }

    // The hand-off itself, for a poster that builds its own call.
    static void handOffPosted();
    static void handOffReceived();

private:
    template <class Body>
    struct Call {
        template <class From>
        explicit Call(From&& call) : body(std::forward<From>(call)) { handOffPosted(); }
        Call(Call&& other) noexcept : body(std::move(other.body)) { handOffPosted(); }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        ~Call() { handOffReceived(); }
        void operator()() const
        {
            handOffReceived();
            body();
        }
        Body body;
    };
};
