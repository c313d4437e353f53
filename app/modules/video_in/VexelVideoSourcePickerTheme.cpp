/*
 * Copies the engine's base button theme, or starts from a default-built one when there is no base,
 * then overrides image side, alignment, font and padding on that copy before handing it to the
 * caller.
 */
#include "app/modules/video_in/VexelVideoSourcePickerTheme.h"

#include "engine/ui/HZXTheme.h"
#include "foundation/extensions/QRVNFontExtensions.h"
#include "widgets/button/QRVNButtonTheme.h"

#include <QFont>

std::shared_ptr<QRVNButtonTheme> VexelVideoSourcePickerTheme() {
    const auto base = HZXTheme::buttonBaseTheme();
    auto theme = base ? base->copy() : std::make_shared<QRVNButtonTheme>();
    theme->imagePosition = QRVNImageRight;
    theme->contentAlignment = QRVNAlignLeft;
    theme->font = QRVNFontExtensions::systemFontOfSize(14);
    theme->padding = QMarginsF(10, 8, 10, 8);  // left, top, right, bottom
    return theme;
}
