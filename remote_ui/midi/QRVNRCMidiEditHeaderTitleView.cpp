/*
 * Draws a title as an indicator with a plain-text label to its right. A new title or state enters
 * through a setter, which passes it to the children and then refreshes the layout or the colour.
 * Sizes come from the label's own size hint, so the text must be set before anything is measured.
 * sizeHint and layOut use the same arithmetic and have to change together, or the parent will
 * reserve a box that does not fit the children.
 */
#include "remote_ui/midi/QRVNRCMidiEditHeaderTitleView.h"

#include "foundation/extensions/QRVNFontExtensions.h"
#include "remote_ui/rc/QRVNRCMappednessIndicator.h"

namespace {
constexpr int kTitleAfterIndicator = 4;
} // namespace

QRVNRCMidiEditHeaderTitleView::QRVNRCMidiEditHeaderTitleView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme,
                                                             QWidget* parent)
    : QWidget(parent), theme_(std::move(theme)) {
    // From here on the code uses theme_, because the theme parameter was moved from in the
    // initialiser list and is now empty.
    setGeometry(frame);
    mappednessIndicator_ = new QRVNRCMappednessIndicator(theme_, this);
    titleField_ = new QLabel(this);
    titleField_->setAutoFillBackground(false);
    titleField_->setFrameShape(QFrame::NoFrame);
    titleField_->setTextInteractionFlags(Qt::NoTextInteraction);
    titleField_->setTextFormat(Qt::PlainText);  // names from files and devices are never markup
    titleField_->setAlignment(Qt::AlignCenter);
    QFont font = titleField_->font();
    font = QRVNFontExtensions::fontWithSize(font, 14);
    titleField_->setFont(font);
    updateTextColor();
    layOut();
}

void QRVNRCMidiEditHeaderTitleView::setTitle(std::optional<QString> title) {
    title_ = std::move(title);
    // An absent title and an empty one both clear the label; the indicator tells them apart, since
    // it is shown for an empty string that is present.
    titleField_->setText(title_.value_or(QString()));
    mappednessIndicator_->setVisible(title_.has_value());
    layOut();
    updateGeometry();
}

void QRVNRCMidiEditHeaderTitleView::setState(const QRVNRCTargetControlState& state) {
    if (QRVNRCTargetControlStateEquals(state, state_))
        return;
    state_ = state;
    mappednessIndicator_->setState(state);
    updateTextColor();
}

void QRVNRCMidiEditHeaderTitleView::updateTextColor() {
    // Without a theme, or when the theme has no colour for this state, the label keeps the colour
    // it had before.
    if (!theme_)
        return;
    const auto color = theme_->foregroundColorForTargetControlState(state_);
    if (!color)
        return;
    QPalette palette = titleField_->palette();
    palette.setColor(QPalette::WindowText, *color);
    titleField_->setPalette(palette);
}

QSize QRVNRCMidiEditHeaderTitleView::sizeHint() const {
    const QSize title = titleField_->sizeHint();
    return QSize(QRVNRCMappednessIndicator::kSize + kTitleAfterIndicator + title.width(),
                 std::max(QRVNRCMappednessIndicator::kSize, title.height()));
}

void QRVNRCMidiEditHeaderTitleView::layOut() {
    const int size = QRVNRCMappednessIndicator::kSize;
    // Both children are centred on the taller one, from y = 0 rather than within the widget's real
    // height. With an indicator of 10 and a label of 17, h is 17 and the indicator sits at (17 -
    // 10) / 2 = 3.
    const int h = std::max(size, titleField_->sizeHint().height());
    mappednessIndicator_->setGeometry(0, (h - size) / 2, size, size);
    titleField_->setGeometry(size + kTitleAfterIndicator, (h - titleField_->sizeHint().height()) / 2,
                             titleField_->sizeHint().width(), titleField_->sizeHint().height());
}
