#pragma once
// Where file helpers report failures the user must see. By default the error is logged and, in a widget
// application, shown in a message box over the active window that never blocks the caller. The application
// or a test may install its own presenter. presentError may be called from any thread; the box only ever
// opens on the GUI thread.

#include "foundation/extensions/QRVNPresentedError.h"

#include <functional>

class QRVNErrorPresenter {
public:
    using Presenter = std::function<void(const QRVNPresentedError&)>;

    static void presentError(const QRVNPresentedError& error);
    // Replaces the presenter; none restores the default.
    static void setPresenter(Presenter presenter);

    // The application's identifier, used as the domain of our own errors: "<organisation domain>.<name>"
    // when the application has both, else its name, else "Vexel".
    static QString bundleIdentifier();
};
