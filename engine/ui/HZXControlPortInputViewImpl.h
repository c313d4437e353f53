#pragma once
// An input port's jack: the socket alone. Installed as HZXControlPortInputView's maker. Main thread.

#include "engine/ui/HZXControlPortView.h"

class HZXControlPortInputViewImpl : public HZXControlPortView {
public:
    using HZXControlPortView::HZXControlPortView;

protected:
    void paintEvent(QPaintEvent* event) override;
};
