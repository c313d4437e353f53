#pragma once
// Options of a port's jack view: its label and identifier (the port's name), the delegate that receives
// the jack's mouse events, the content kinds the port carries and its accent colour.

#include "engine/model/runtime/views/HZXControlPortDelegate.h"
#include "engine/model/runtime/views/HZXControlViewOptions.h"

#include <QColor>

#include <cstdint>
#include <memory>
#include <optional>

class HZXControlPortViewOptions : public HZXControlViewOptions {
public:
    static std::shared_ptr<HZXControlPortViewOptions> defaultOptions() {
        return std::make_shared<HZXControlPortViewOptions>();
    }

    // Weak: the port that made the options.
    std::weak_ptr<HZXControlPortDelegate> delegate;
    // HZXPortContentType bits; 0 unless set.
    std::uint64_t supportedContentTypes = 0;
    // None unless set.
    std::optional<QColor> accentColor;

    void setDelegate(const std::shared_ptr<HZXControlPortDelegate>& portDelegate) { delegate = portDelegate; }
    void setSupportedContentTypes(std::uint64_t types) { supportedContentTypes = types; }
    void setAccentColor(std::optional<QColor> color) { accentColor = std::move(color); }
};
