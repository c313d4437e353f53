/*
 * Lays out a fixed-height bar with two buttons, a title and a rule, and turns button clicks into
 * delegate calls. The mapped and info flags are kept here and pushed to the title view as one
 * combined state, while the mapped flag also enables the remove button. Positions are computed by
 * hand in layOut, which runs after construction, on a title change and on each resize.
 */
#include "remote_ui/midi/QRVNRCMidiEditHeaderView.h"

#include "foundation/extensions/QRVNFontExtensions.h"
#include "remote_ui/rc/QRVNRCTriangleImages.h"

namespace {
constexpr int kButtonInset = 3;
constexpr double kTitleAboveCentre = 1.5;
} // namespace

QRVNRCMidiEditHeaderView::QRVNRCMidiEditHeaderView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme, QWidget* parent)
    : QWidget(parent) {
    // The frame's height is ignored; the bar takes kHeight, which layOut also assumes.
    setGeometry(frame.x(), frame.y(), frame.width(), kHeight);
    const auto base = (theme && theme->buttonTheme) ? theme->buttonTheme : QRVNButtonTheme::theme();
    // The font, spacing and padding below are changed on a copy, so other users of the base theme
    // are unaffected.
    auto buttonTheme = base->copy();
    QFont font = buttonTheme->font.value_or(QFont());
    font = QRVNFontExtensions::fontWithSize(font, 13);
    buttonTheme->font = font;
    buttonTheme->imageSpacing = 3;
    buttonTheme->padding = QMarginsF(9, 7, 9, 7);

    titleView_ = new QRVNRCMidiEditHeaderTitleView(QRect(), theme, this);
    updateTitleViewColors();

    backButton_ = QRVNButtonSimple::buttonWithTheme(buttonTheme);
    backButton_->setParent(this);
    backButton_->setTitle(QStringLiteral("Back"));
    backButton_->setImageMonochrome(QRVNRCTriangleLeftWithColor(Qt::black));
    backButton_->setDelegate(this);

    removeButton_ = QRVNButtonSimple::buttonWithTheme(buttonTheme);
    removeButton_->setParent(this);
    removeButton_->setTitle(QStringLiteral("Remove"));
    removeButton_->setDelegate(this);
    // This must agree with mapped_ starting as false, because setMapped(false) on a new header
    // returns early and would not disable the button.
    removeButton_->setDisabled(true);

    rule_ = new QRVNRCHorizontalRule(theme, this);
    layOut();
}

void QRVNRCMidiEditHeaderView::setTitle(const QString& title) {
    title_ = title;
    // A QString always converts to a present title, so even an empty string leaves the indicator
    // visible.
    titleView_->setTitle(title);
    // The title view's width follows its text, so it has to be centred again.
    layOut();
}

void QRVNRCMidiEditHeaderView::setMapped(bool mapped) {
    if (mapped == mapped_)
        return;
    mapped_ = mapped;
    removeButton_->setDisabled(!mapped);
    updateTitleViewColors();
}

void QRVNRCMidiEditHeaderView::setInfoHighlight(bool info) {
    if (info == infoHighlight_)
        return;
    infoHighlight_ = info;
    updateTitleViewColors();
}

void QRVNRCMidiEditHeaderView::updateTitleViewColors() {
    // The first two flags are always opposites, and the info flag is passed alongside them instead
    // of replacing them. An unmapped header with no highlight gives {false, true, false}.
    titleView_->setState({{mapped_, !mapped_, infoHighlight_}, false, false});
}

void QRVNRCMidiEditHeaderView::buttonClicked(QRVNButtonSimple* button) {
    // The weak delegate is looked up on each click, so a click with no delegate does nothing.
    auto* delegate = delegate_.get();
    if (!delegate)
        return;
    if (button == backButton_)
        delegate->endEditing();
    else if (button == removeButton_)
        delegate->removeMapping();
}

void QRVNRCMidiEditHeaderView::layOut() {
    const int w = width();
    const QSize title = titleView_->sizeHint();
    // The title and buttons share a centre slightly above the middle: 40 / 2 - 1.5 = 18.5. A title
    // 17 high starts at 18.5 - 8.5 = 10, and a button 24 high at 6.5, which rounds to 7.
    const double centreY = kHeight / 2.0 - kTitleAboveCentre;
    titleView_->setGeometry((w - title.width()) / 2, int(std::lround(centreY - title.height() / 2.0)), title.width(),
                            title.height());
    const QSize back = backButton_->sizeHint();
    const int buttonY = int(std::lround(centreY - back.height() / 2.0));
    backButton_->setGeometry(kButtonInset, buttonY, back.width(), back.height());
    const QSize remove = removeButton_->sizeHint();
    // The back button's height and y are reused so that both buttons line up whatever their own
    // hints say.
    removeButton_->setGeometry(w - kButtonInset - remove.width(), buttonY, remove.width(), back.height());
    rule_->setGeometry(0, kHeight - QRVNRCHorizontalRule::kHeight, w, QRVNRCHorizontalRule::kHeight);
}

void QRVNRCMidiEditHeaderView::resizeEvent(QResizeEvent*) { layOut(); }
