#pragma once
// A simple button whose click flips its selected flag before the delegate and the action hear of it.
// GUI thread.

#include "widgets/button/QRVNButtonSimple.h"

class QRVNToggleButton : public QRVNButtonSimple {
public:
    using QRVNButtonSimple::QRVNButtonSimple;
    void handleClick(QMouseEvent* event) override;
};
