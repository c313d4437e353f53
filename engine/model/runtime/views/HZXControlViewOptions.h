#pragma once
// How a property's control view is configured before it is built. The rack interface builds its views
// from these; parameters and ports fill them in their module's setup. Plain values; main thread, except
// that the scalar parameter reads its range on the render queue (it swaps whole option objects).

#include <QSize>
#include <QString>

#include <optional>

class HZXControlViewOptions {
public:
    virtual ~HZXControlViewOptions() = default;

    // The control's title text; "" unless set.
    QString label;
    // Names the view; ports set it to their name. None unless set.
    std::optional<QString> identifier;
    // Size of the view built from these options; 0 by 0 unless set.
    QSize frameSize;

    void setLabel(const QString& text) { label = text; }
    void setIdentifier(const QString& text) { identifier = text; }
};
