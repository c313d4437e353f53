#include "app/modules/video_in/VexelVideoSourcePickerTheme.h"

#include "engine/ui/HZXTheme.h"
#include "widgets/button/QRVNButtonTheme.h"

#include <QFont>
#include <QGuiApplication>

std::shared_ptr<QRVNButtonTheme> VexelVideoSourcePickerTheme() {
    const auto base = HZXTheme::buttonBaseTheme();
    auto theme = base ? base->copy() : std::make_shared<QRVNButtonTheme>();
    theme->imagePosition = QRVNImageRight;
    theme->contentAlignment = QRVNAlignLeft;
    QFont font = QGuiApplication::font();
    font.setPointSizeF(14);
    theme->font = font;
    theme->padding = QMarginsF(10, 8, 10, 8);  // left, top, right, bottom
    return theme;
}
