/*
 * Chooses a button's colours and paints its layers as plain rectangle fills. Each call reads the
 * host afresh, so nothing about a button is kept in a theme that several buttons share. The
 * drawing methods do not test the draws flags themselves; that is left to the caller.
 */
#include "widgets/button/QRVNButtonTheme.h"

#include "foundation/utils/QRVNNumeric.h"
#include "widgets/button/QRVNButtonStateMachine.h"

#include <QPainter>

QRVNButtonTheme::QRVNButtonTheme()
    : textColor(grey(0)),
      textColorActive(grey(0)),
      textColorHover(grey(1)),
      textColorDisabled(grey(0.5)),
      backgroundColor(grey(0.5)),
      backgroundColorActive(grey(0.95)),
      backgroundColorHover(grey(0.6)),
      backgroundColorDisabled(grey(0.8)),
      borderColor(grey(0.6)),
      borderColorActive(grey(0.95)),
      borderColorHover(grey(0.6)),
      segmentedBorderColor(grey(0.6)),
      segmentedBorderColorActive(grey(0.95)),
      segmentedBorderColorHover(grey(0.6)),
      gutterColor(grey(0)),
      rimColor(grey(0.5)) {}

// The active and hover text colours are copied once, so a later change to textColor does not reach
// them. The disabled text colour and the underlines are left alone.
void QRVNButtonTheme::makeInvisible() {
    drawsBorders = false;
    drawsGutter = false;
    drawsBackground = false;
    drawsRim = false;
    textColorActive = textColor;
    textColorHover = textColor;
    hoverCursor.reset();
}

// Must run after makeInvisible(), as linkTheme() does: the other order would reset the cursor set
// here.
void QRVNButtonTheme::makeLink() {
    hoverCursor = QCursor(Qt::PointingHandCursor);
    textUnderline = QRVNUnderlineSingle;
    textUnderlineHover = QRVNUnderlineSingle;
    textUnderlineActive = QRVNUnderlineSingle;
}

namespace {
struct HostFlags {
    QRectF bounds;
    std::int64_t state = 0;
    bool disabled = false;
    bool selected = false;
    std::int64_t position = 0;
};
HostFlags read(const QRVNButtonThemeHost* host) {
    if (!host)
        return {};
    return {host->themeBounds(), host->themeState(), host->themeDisabled(), host->themeSelected(), host->themeSegmentedPosition()};
}
} // namespace

// The disabled tests come first because disabling leaves the state as it was: a button disabled
// while pressed still has state 1 but gets the disabled background. Selected outranks hover, so
// state 2 with selected gives the active colour.
QColor QRVNButtonTheme::currentBackgroundColorForHost(const QRVNButtonThemeHost* host) const {
    const HostFlags h = read(host);
    if (h.disabled && h.selected)
        return selectedAndDisabledBackgroundColor();
    if (h.disabled)
        return backgroundColorDisabled;
    if (h.state == QRVNButtonStateActive || h.selected)
        return backgroundColorActive;
    if (h.state == QRVNButtonStateHover)
        return backgroundColorHover;
    return backgroundColor;
}

// Disabled is not looked at here, so a selected, disabled button keeps the active border around
// its blended background.
QColor QRVNButtonTheme::currentBorderColorForHost(const QRVNButtonThemeHost* host) const {
    const HostFlags h = read(host);
    if (h.state == QRVNButtonStateActive || h.selected)
        return borderColorActive;
    if (h.state == QRVNButtonStateHover)
        return borderColorHover;
    return borderColor;
}

QColor QRVNButtonTheme::currentSegmentedBorderColorForHost(const QRVNButtonThemeHost* host) const {
    const HostFlags h = read(host);
    if (h.state == QRVNButtonStateActive || h.selected)
        return segmentedBorderColorActive;
    if (h.state == QRVNButtonStateHover)
        return segmentedBorderColorHover;
    return segmentedBorderColor;
}

QColor QRVNButtonTheme::selectedAndDisabledBackgroundColor() const {
    const QColor from = backgroundColorDisabled.toRgb();
    const QColor to = backgroundColorActive.toRgb();
    // With the default greys 0.8 (disabled) and 0.95 (active), each colour component becomes 0.8 +
    // 0.75 * 0.15 = 0.9125.
    return QColor::fromRgbF(static_cast<float>(lerp(from.redF(), to.redF(), 0.75)),
                            static_cast<float>(lerp(from.greenF(), to.greenF(), 0.75)),
                            static_cast<float>(lerp(from.blueF(), to.blueF(), 0.75)),
                            static_cast<float>(lerp(from.alphaF(), to.alphaF(), 0.75)));
}

// Both layers are empty in this flat theme: setting drawsRim or drawsGutter paints nothing unless
// a derived theme overrides these.
void QRVNButtonTheme::drawRimForHost(const QRVNButtonThemeHost*, QPainter&) const {}
void QRVNButtonTheme::drawGutterForHost(const QRVNButtonThemeHost*, QPainter&) const {}

void QRVNButtonTheme::drawBackgroundForHost(const QRVNButtonThemeHost* host, QPainter& painter, const QRectF& dirtyRect) const {
    painter.fillRect(read(host).bounds.intersected(dirtyRect), currentBackgroundColorForHost(host));
}

namespace {
// The part of r of the given thickness along one edge: 0 left, 1 minimum y, 2 right, 3 maximum y.
QRectF slice(const QRectF& r, double thickness, int edge) {
    // QRectF::right() is left plus width, with no off-by-one as in QRect: for a rectangle 100 wide
    // at x 0, edge 2 with thickness 1 covers x 99 to 100.
    switch (edge) {
    case 0: return QRectF(r.left(), r.top(), thickness, r.height());
    case 1: return QRectF(r.left(), r.top(), r.width(), thickness);
    case 2: return QRectF(r.right() - thickness, r.top(), thickness, r.height());
    default: return QRectF(r.left(), r.bottom() - thickness, r.width(), thickness);
    }
}
} // namespace

void QRVNButtonTheme::drawBorderForHost(const QRVNButtonThemeHost* host, QPainter& painter) const {
    const HostFlags h = read(host);
    const QColor border = currentBorderColorForHost(host);
    const QColor segmented = currentSegmentedBorderColorForHost(host);
    auto line = [&](int edge, const QColor& colour) { painter.fillRect(slice(h.bounds, 1, edge), colour); };
    // Neighbouring segments share one dividing line, drawn by the right-hand one as its left edge.
    // Three segments thus get two dividers, from the middle and the last, and the first leaves its
    // right edge open. A position outside 1 to 3 gets the full frame.
    switch (h.position) {
    case QRVNSegmentFirst:
        line(1, border), line(3, border), line(0, border);
        break;
    case QRVNSegmentMiddle:
        // Painted before the top and bottom lines, so that those cover its end pixels and the
        // outer border runs on unbroken.
        line(0, segmented);
        line(1, border), line(3, border);
        break;
    case QRVNSegmentLast:
        line(0, segmented);
        line(1, border), line(3, border), line(2, border);
        break;
    default:
        line(1, border), line(3, border), line(0, border), line(2, border);
        break;
    }
}
