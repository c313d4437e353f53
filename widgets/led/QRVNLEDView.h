#pragma once
// A small round indicator: a bulb of `color` whose brightness (0 dark to 1 lit, clamped when drawn)
// darkens it towards black and spreads a glow of its colour, optionally set in a gutter ring with a rim.
// A flash shows another colour and brightness for a time and then returns to what was shown before;
// colour and brightness set during a flash become what it returns to. With a prerender resolution n > 0
// the LED draws from n prerendered brightness steps per colour, scaled to its bounds, and asks for a
// repaint only when the step changes; with 0 it draws live at its own size, centred. The flash timer is
// checked against the LED's clock (the host's unless set), so a flash ends when the clock says so. GUI
// thread.

#include "foundation/utils/QRVNClock.h"
#include "widgets/imageset/QRVNDropShadow.h"
#include "widgets/imageset/QRVNImageSet.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

class QRVNLEDView : public QWidget {
public:
    explicit QRVNLEDView(QWidget* parent = nullptr);
    // Red, resolution 0, unless given; colour and resolution are stored without a repaint request.
    explicit QRVNLEDView(const QColor& color, std::uint64_t prerenderResolution = 0, QWidget* parent = nullptr);
    ~QRVNLEDView() override;

    static QRVNLEDView* LED() { return new QRVNLEDView(); }
    static QRVNLEDView* LEDWithColor(const QColor& color) { return new QRVNLEDView(color); }
    static QRVNLEDView* LEDWithColor(const QColor& color, std::uint64_t prerenderResolution) {
        return new QRVNLEDView(color, prerenderResolution);
    }

    // Red, bulb 8, glow 6, no gutter or rim colour, gutter 1, rim 1.5, brightness 0, resolution 0, not
    // flashing, an empty cache.
    virtual void setup();

    const QColor& color() const { return color_; }
    void setColor(const QColor& color);
    double brightness() const { return brightness_; }
    void setBrightness(double brightness);
    // Bulb diameter, points.
    double bulbWidth() const { return bulbWidth_; }
    void setBulbWidth(double width);
    // Glow blur at full brightness, points.
    double maxGlowWidth() const { return maxGlowWidth_; }
    void setMaxGlowWidth(double width);
    // The ring around the bulb (none: no ring) and its outline (drawn only with a ring).
    const QColor& gutterColor() const { return gutterColor_; }
    void setGutterColor(const QColor& color);
    const QColor& rimColor() const { return rimColor_; }
    void setRimColor(const QColor& color);
    double gutterWidth() const { return gutterWidth_; }
    void setGutterWidth(double width);
    double rimWidth() const { return rimWidth_; }
    void setRimWidth(double width);
    std::uint64_t prerenderResolution() const { return prerenderResolution_; }
    void setPrerenderResolution(std::uint64_t resolution);

    // The cached images are stale: emptied on the next draw.
    bool needsRedraw() const { return needsRedraw_; }
    void setNeedsRedraw(bool needsRedraw);
    // Asks for a repaint.
    virtual void setNeedsDisplay();

    // Shows the colour at the brightness for `seconds`, then what was shown before the first of
    // overlapping flashes; a flash during a flash only moves the end.
    void flashForTime(double seconds, double brightness, const QColor& color);
    bool isFlashing() const { return isFlashing_; }
    void restoreBrightnessAndColor();
    // The flash timer's check: restores when the clock has reached the flash's end, else waits on.
    void flashTimerFired();
    const QTimer& flashTimer() const { return flashTimer_; }
    void setClock(std::shared_ptr<QRVNClock> clock) { clock_ = std::move(clock); }

    // 0 when n < 2, else round((n - 1) clamp(b, 0, 1)).
    std::uint64_t variantForBrightness(double brightness) const;
    // 0 when n < 2, else i / (n - 1).
    double brightnessForVariant(std::uint64_t variant) const;
    void updateVariantToDraw();
    std::uint64_t variantToDraw() const { return variantToDraw_; }
    std::uint64_t previouslyDrawnVariant() const { return previouslyDrawnVariant_; }
    // Makes the set of n steps of the intrinsic size in the colour; its routine holds the LED weakly.
    std::shared_ptr<QRVNImageSet> prerenderLEDImagesForColor(const QColor& color);
    // The cached set for a colour; null when none.
    std::shared_ptr<QRVNImageSet> cachedImagesForColor(const QColor& color) const;
    std::size_t cachedColorCount() const { return prerenderedImages_.size(); }

    // Draws the LED centred in the rectangle at the brightness (clamped).
    void drawLEDInRect(QPainter& painter, QRectF rect, double brightness) const;

    // A square of side max(bulb + 1.6 glow, bulb + 2 gutter + 2 rim), gutter only with a gutter colour, rim
    // only with both colours.
    QSize sizeHint() const override;
    QSizeF intrinsicContentSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sizeChanged();
    void drawLED(QPainter& painter, QRectF rect, double brightness, const QColor& color) const;

    QColor color_;
    double bulbWidth_ = 8;
    double maxGlowWidth_ = 6;
    QColor gutterColor_;
    QColor rimColor_;
    double gutterWidth_ = 1;
    double rimWidth_ = 1.5;
    double brightness_ = 0;
    std::uint64_t prerenderResolution_ = 0;

    bool needsRedraw_ = false;
    std::map<quint64, std::shared_ptr<QRVNImageSet>> prerenderedImages_;   // by colour value
    std::uint64_t previouslyDrawnVariant_ = 0;
    std::uint64_t variantToDraw_ = 0;
    bool isFlashing_ = false;
    QTimer flashTimer_;
    double flashEnd_ = 0;
    double originalBrightness_ = 0;
    QColor originalColor_;
    std::shared_ptr<QRVNClock> clock_;
    QSize lastSize_;
    mutable QRVNDropShadow glow_;   // reused while brightness, colour and size stay
};
