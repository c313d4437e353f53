#pragma once
// The moving strip of a multi-label view: one label view per text, each the window's size, stacked
// upwards (label 0 at the bottom) or side by side (label 0 at the left), and placed so that at value v the
// label with index v fills the window; between whole values two neighbours share it; values outside
// 0 … n − 1 stop at the first or last label. With labels stacked, a rising value slides the strip
// downwards, the next label coming in from above. Main thread.

#include "foundation/views/QRVNSetupView.h"

#include <QSizeF>
#include <QStringList>

class HZXMultiLabelTextView : public QRVNSetupView {
public:
    explicit HZXMultiLabelTextView(QWidget* parent = nullptr);

    const QStringList& labels() const { return labels_; }
    void setLabels(const QStringList& labels);
    bool isHorizontal() const { return horizontal_; }
    void setIsHorizontal(bool horizontal);
    double value() const { return value_; }
    void setValue(double value);

    // The parent's size (the window onto the strip); empty without a parent.
    QSizeF superviewSize() const;
    // The strip's size for the labels; its place goes back to the origin until the next offset.
    void updateSize();
    void updateLabelFrames();
    void updateOffsetForValue();
    // The strip's origin along its axis for the value, measured with y upwards: −clamp(v, 0, n − 1) × side.
    double offsetForValue(double value) const;

private:
    void createSubviewsForLabels();

    QStringList labels_;
    bool horizontal_ = false;
    double value_ = 0;
};
