#pragma once
// The look of every remote-control view: panel colours, the row colours by target state and the button
// theme of their texts. The engine bridge fills it from the application's theme; the fields not filled keep
// the defaults below. Shared (shared_ptr) by the views that draw with it. GUI thread.

#include "foundation/utils/QRVNEdgeInsets.h"
#include "remote_ui/rc/QRVNRCTargetControlState.h"
#include "widgets/button/QRVNButtonTheme.h"

#include <QBrush>
#include <QColor>
#include <QString>

#include <memory>
#include <optional>

class QRVNRCTheme {
public:
    static std::shared_ptr<QRVNRCTheme> theme() { return std::make_shared<QRVNRCTheme>(); }

    std::optional<QString> appName;                      // none
    std::shared_ptr<QRVNButtonTheme> buttonTheme;        // none
    QColor panelBackgroundColor = grey(1.0 / 3.0);       // dark grey
    std::optional<QBrush> panelBackgroundPattern;        // none
    QColor panelTextColor = grey(0.5);                   // grey
    QColor panelRecessedColor = grey(0.0);               // black
    QColor borderColor;                                  // dark grey lightened by 0.04
    QColor gutterColor = grey(0.0);                      // black
    QColor mappedColor = QColor::fromRgbF(0.3f, 0.51f, 0.83f, 1.0f);
    QColor infoColor = QColor::fromRgbF(0.84f, 0.68f, 0.16f, 1.0f);
    QColor selectedColor = grey(1.0);                    // white
    QColor ledWhite = QColor::fromRgbF(0.95f, 0.93f, 0.91f, 1.0f);
    QRVNEdgeInsets borderLightnesses{0.02, 0.0, -0.02, 0.0};   // top, left, bottom, right

    QRVNRCTheme();

    // The pattern when one is set, else the background colour.
    QBrush panelBackground() const;
    // Selected: info, mapped or text colour; unselected: recessed while hovered or pressed, else none.
    // Then lightened for the pointer.
    std::optional<QColor> backgroundColorForTargetControlState(const QRVNRCTargetControlState& state) const;
    // Selected: the selected colour as is; unselected: info, mapped or text colour lightened for the pointer.
    std::optional<QColor> foregroundColorForTargetControlState(const QRVNRCTargetControlState& state) const;
    // The background lightened for the pointer once more, then by 0.04.
    std::optional<QColor> borderColorForTargetControlState(const QRVNRCTargetControlState& state) const;

    static QColor grey(double level) { return QColor::fromRgbF(float(level), float(level), float(level), 1.0f); }
};

// Hovered: lightened by 0.03; else pressed: by 0.1; else unchanged. None stays none.
std::optional<QColor> QRVNRCThemeLightenColorForState(const std::optional<QColor>& color, const QRVNRCTargetControlState& state);
