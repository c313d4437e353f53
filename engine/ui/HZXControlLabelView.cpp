/*
 * A centred plain-text label that keeps its own string and touches the widget's text only when it
 * differs. Numbers and strings both end up in setLabel, which stores the string and then calls
 * updateForNewLabel to show it.
 */
#include "engine/ui/HZXControlLabelView.h"

#include "engine/ui/HZXTheme.h"
#include "foundation/extensions/QRVNFontExtensions.h"

#include <QPainter>
#include <QPalette>

HZXControlLabelView::HZXControlLabelView(const HZXControlLabelViewOptions& options, QWidget* parent)
    : QLabel(parent), label_(options.label) {
    resize(options.frameSize);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setTextFormat(Qt::PlainText);  // names from files and devices are never markup
    setAttribute(Qt::WA_TranslucentBackground);
    if (options.fontSize) setFont(QRVNFontExtensions::fontWithSize(font(), *options.fontSize));
    const QColor colour = options.textColor ? *options.textColor : HZXTheme::color(QString::fromLatin1(kHZXThemePanelTextColor));
    // An invalid colour, from the options or the theme, leaves the inherited palette as it is.
    if (colour.isValid()) {
        QPalette shades = palette();
        shades.setColor(QPalette::WindowText, colour);
        setPalette(shades);
    }
    resize(options.frameSize);
    // label_ already holds the option's text, so setLabel would return early; the text is pushed
    // directly.
    updateForNewLabel();
}

void HZXControlLabelView::setLabel(const QString& label) {
    if (label == label_) {
        return;
    }
    label_ = label;
    updateForNewLabel();
}

void HZXControlLabelView::updateForNewLabel() {
    if (text() == label_) {
        return;
    }
    setText(label_);
    ++textUpdates_;
}

void HZXControlLabelView::setScalarValue(double value) {
    // For example, 0.5 is shown as "0.500000".
    setLabel(QString::asprintf("%f", value));
}

void HZXControlLabelView::setTagColor(const QColor& color, double cornerRadius) {
    tagColor_ = color;
    tagRadius_ = cornerRadius;
    update();
}

void HZXControlLabelView::paintEvent(QPaintEvent* event) {
    if (tagColor_.isValid()) {
        // The painter lives only inside this block, so it has finished before QLabel paints the
        // text over the tag on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tagColor_);
        painter.drawRoundedRect(QRectF(rect()), tagRadius_, tagRadius_);
    }
    QLabel::paintEvent(event);
}
