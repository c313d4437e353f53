/*
 * Styles a plain label once, in its constructor; the theme colour is looked up at that moment.
 */
#include "engine/ui/HZXPanelLabelSmall.h"

#include "engine/ui/HZXTheme.h"
#include "foundation/extensions/QRVNFontExtensions.h"

#include <QPalette>

HZXPanelLabelSmall::HZXPanelLabelSmall(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setTextFormat(Qt::PlainText);  // names from files and devices are never markup
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(QRVNFontExtensions::fontWithSize(font(), 9));
    const QColor colour = HZXTheme::color(QString::fromLatin1(kHZXThemePanelTextColor));
    // An invalid theme colour leaves the palette's own text colour in place.
    if (colour.isValid()) {
        QPalette shades = palette();
        shades.setColor(QPalette::WindowText, colour);
        setPalette(shades);
    }
}

HZXPanelLabelSmall* HZXPanelLabelSmall::labelWithText(const QString& text) {
    auto* label = new HZXPanelLabelSmall();
    // An explicit size, even zero, stops Qt from sizing the label when it is first shown: the
    // caller or a layout must.
    label->resize(0, 0);
    label->setText(text);
    return label;
}
