#pragma once
// A window onto a strip of text labels that scrolls continuously with a value: label i fills the window at
// value i (the custom value display of a knob whose positions have names). The strip is laid out when the
// labels are set and again at every resize, so labels may come before the final size. Main thread.

#include "engine/model/runtime/views/HZXScalarView.h"
#include "engine/ui/HZXMultiLabelFadeView.h"
#include "engine/ui/HZXMultiLabelTextView.h"
#include "foundation/views/QRVNSetupView.h"

#include <QPointer>
#include <QSizeF>
#include <QStringList>

class HZXMultiLabelView : public QRVNSetupView, public HZXScalarView {
public:
    explicit HZXMultiLabelView(QWidget* parent = nullptr);

    const QStringList& labels() const { return labels_; }
    void setLabels(const QStringList& labels);
    double scalarValue() const { return scalarValue_; }
    void setScalarValue(double value) override;
    QSizeF contentSize() const { return contentSize_; }
    void setContentSize(QSizeF size);
    QSize sizeHint() const override { return contentSize_.toSize(); }

    HZXMultiLabelTextView* textView() const { return textView_; }
    HZXMultiLabelFadeView* fadeView() const { return fadeView_; }

protected:
    void setup() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QStringList labels_;
    double scalarValue_ = 0;
    QSizeF contentSize_;
    QPointer<HZXMultiLabelTextView> textView_;
    QPointer<HZXMultiLabelFadeView> fadeView_;
};
