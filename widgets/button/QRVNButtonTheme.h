#pragma once
// The style of a button: colours per state, underlines, widths, padding, flags, and the four drawing
// layers (rim, gutter, background, border) it paints for a host button. This theme draws flat rectangles
// with square edges. Themes are shared by the buttons that use them (held through shared_ptr, not copied);
// callers copy() a shared base theme to make a variant. Setting a field changes nothing else: a button
// restyles when it is told (setTheme, updateTheme or its next state change). GUI thread.

#include "widgets/button/QRVNButtonThemeHost.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QMarginsF>

#include <cstdint>
#include <memory>
#include <optional>

class QPainter;

// Underline style bits: 0 none, 1 single line, 0x100 dotted pattern (0x101: a single dotted line).
inline constexpr std::int64_t QRVNUnderlineNone = 0;
inline constexpr std::int64_t QRVNUnderlineSingle = 1;
inline constexpr std::int64_t QRVNUnderlinePatternDot = 0x100;

// Where the image sits next to the title.
inline constexpr std::uint64_t QRVNImageLeft = 2;
inline constexpr std::uint64_t QRVNImageRight = 3;

// Content alignment codes.
inline constexpr std::int64_t QRVNAlignLeft = 0;
inline constexpr std::int64_t QRVNAlignRight = 1;
inline constexpr std::int64_t QRVNAlignCenter = 2;

class QRVNButtonTheme {
public:
    QRVNButtonTheme();
    QRVNButtonTheme(const QRVNButtonTheme&) = default;
    QRVNButtonTheme& operator=(const QRVNButtonTheme&) = default;
    virtual ~QRVNButtonTheme() = default;

    // Class operations: each builds a theme of the kind T it is asked for (the rounded theme gives rounded themes).
    template <class T = QRVNButtonTheme>
    static std::shared_ptr<T> theme() { return std::make_shared<T>(); }
    // No layer drawn; the text keeps its normal colour in every state; no hover cursor.
    template <class T = QRVNButtonTheme>
    static std::shared_ptr<T> invisibleTheme() {
        auto t = theme<T>();
        t->makeInvisible();
        return t;
    }
    // Invisible, with the pointing-hand hover cursor and single underlines in every state.
    template <class T = QRVNButtonTheme>
    static std::shared_ptr<T> linkTheme() {
        auto t = invisibleTheme<T>();
        t->makeLink();
        return t;
    }
    // A link whose normal underline is dotted.
    template <class T = QRVNButtonTheme>
    static std::shared_ptr<T> dottedLinkTheme() {
        auto t = linkTheme<T>();
        t->textUnderline = QRVNUnderlineSingle | QRVNUnderlinePatternDot;
        return t;
    }

    // A new theme of the same kind with every field copied.
    virtual std::shared_ptr<QRVNButtonTheme> copy() const { return std::make_shared<QRVNButtonTheme>(*this); }

    QColor currentBackgroundColorForHost(const QRVNButtonThemeHost* host) const;
    QColor currentBorderColorForHost(const QRVNButtonThemeHost* host) const;
    QColor currentSegmentedBorderColorForHost(const QRVNButtonThemeHost* host) const;
    // Three quarters of the way from the disabled background to the active one, component by component.
    QColor selectedAndDisabledBackgroundColor() const;

    // The layers, drawn by the host in this order, each only when its flag is set.
    virtual void drawRimForHost(const QRVNButtonThemeHost* host, QPainter& painter) const;
    virtual void drawGutterForHost(const QRVNButtonThemeHost* host, QPainter& painter) const;
    virtual void drawBackgroundForHost(const QRVNButtonThemeHost* host, QPainter& painter, const QRectF& dirtyRect) const;
    virtual void drawBorderForHost(const QRVNButtonThemeHost* host, QPainter& painter) const;

    bool drawsBackground = true;
    bool drawsBorders = false;
    bool drawsGutter = false;
    bool drawsRim = false;
    std::optional<QFont> font;                 // none: the title keeps the default font
    QColor textColor;                          // black
    QColor textColorActive;                    // black
    QColor textColorHover;                     // white
    QColor textColorDisabled;                  // grey 0.5
    std::int64_t textUnderline = QRVNUnderlineNone;
    std::int64_t textUnderlineActive = QRVNUnderlineNone;
    std::int64_t textUnderlineHover = QRVNUnderlineNone;
    QColor backgroundColor;                    // grey 0.5
    QColor backgroundColorActive;              // grey 0.95
    QColor backgroundColorHover;               // grey 0.6
    QColor backgroundColorDisabled;            // grey 0.8
    QColor borderColor;                        // grey 0.6
    QColor borderColorActive;                  // grey 0.95
    QColor borderColorHover;                   // grey 0.6
    QColor segmentedBorderColor;               // grey 0.6
    QColor segmentedBorderColorActive;         // grey 0.95
    QColor segmentedBorderColorHover;          // grey 0.6
    QColor gutterColor;                        // black
    QColor rimColor;                           // grey 0.5
    double rimWidth = 1;
    double gutterWidth = 1;
    double imageSpacing = 6;
    std::uint64_t imagePosition = QRVNImageLeft;
    std::int64_t contentAlignment = QRVNAlignCenter;
    std::optional<QCursor> hoverCursor;        // none
    QMarginsF padding{6, 6, 6, 6};             // left, top, right, bottom (Qt's order), 6 each

    static QColor grey(double level) { return QColor::fromRgbF(level, level, level, 1); }

protected:
    void makeInvisible();
    void makeLink();
};
