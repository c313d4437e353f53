#pragma once
// The fade over a multi-label strip: the panel background painted fully at both ends and ramping to
// nothing over the outer fifth on each side (top and bottom, or left and right), the middle left clear, so
// labels scroll in and out of the panel. The gradient is the alpha mask; the panel background is composed
// into it (source-in) in an image kept until the size, direction or gradient changes. Main thread.

#include "foundation/views/QRVNSetupView.h"

#include <QGradientStops>
#include <QImage>

class HZXMultiLabelFadeView : public QRVNSetupView {
public:
    explicit HZXMultiLabelFadeView(QWidget* parent = nullptr);

    bool isHorizontal() const { return horizontal_; }
    void setIsHorizontal(bool horizontal);
    const QGradientStops& fade() const { return fade_; }
    void setFade(const QGradientStops& fade);
    // The composed fade at the view's size.
    QImage fadeImage() const;

protected:
    void setup() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool horizontal_ = false;
    QGradientStops fade_;
    mutable QImage cache_;
};
