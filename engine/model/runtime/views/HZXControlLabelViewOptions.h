#pragma once
// Options of a label view: the font size (none keeps the text field's own font) and the text colour (none
// takes the theme's panel text colour when the view is built).

#include "engine/model/runtime/views/HZXControlViewOptions.h"

#include <QColor>

#include <memory>
#include <optional>

class HZXControlLabelViewOptions : public HZXControlViewOptions {
public:
    static std::shared_ptr<HZXControlLabelViewOptions> defaultOptions() {
        return std::make_shared<HZXControlLabelViewOptions>();
    }

    std::optional<double> fontSize;
    std::optional<QColor> textColor;
};
