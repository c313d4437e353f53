#pragma once
// What a theme reads of the button it draws. A missing host reads as a zero rectangle, state 0 and all
// flags false.

#include <QRectF>

#include <cstdint>

// Segment positions of a child of a segmented button.
enum QRVNSegmentedPosition : std::int64_t {
    QRVNSegmentAlone = 0,
    QRVNSegmentFirst = 1,
    QRVNSegmentMiddle = 2,
    QRVNSegmentLast = 3,
};

class QRVNButtonThemeHost {
public:
    virtual ~QRVNButtonThemeHost() = default;
    virtual QRectF themeBounds() const = 0;
    virtual std::int64_t themeState() const = 0;
    virtual bool themeDisabled() const = 0;
    virtual bool themeSelected() const = 0;
    virtual std::int64_t themeSegmentedPosition() const = 0;
};
