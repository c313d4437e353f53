/*
 * Shows a duplicate warning as a label followed by a button styled as a link, both in the theme's
 * info colour. The button gets its look here but no delegate; whoever creates the notice must set
 * one for clicks to have an effect. Layout is by hand, and the link's position depends on the
 * label having been placed first.
 */
#include "remote_ui/midi/QRVNRCMidiEditMappingInfoView.h"

#include "foundation/utils/QRVNColor.h"
#include "remote_ui/rc/QRVNRCHorizontalRule.h"

namespace {
constexpr int kTextLeft = 79;
constexpr int kTextAboveCentre = 4;
constexpr int kLinkAboveCentre = 3;
} // namespace

QRVNRCMidiEditMappingInfoView::QRVNRCMidiEditMappingInfoView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme,
                                                             QWidget* parent)
    : QWidget(parent) {
    setGeometry(frame.x(), frame.y(), frame.width(), kHeight);
    // The fixed height keeps a surrounding layout from stretching the notice, as layOut positions
    // everything from kHeight.
    setFixedHeight(kHeight);
    // Colour and font are copied out while theme is still held; it is moved away when the rule is
    // created. Without a theme the text is yellow and the font stays the default.
    const QColor info = theme ? theme->infoColor : QColor(Qt::yellow);
    const std::optional<QFont> font = (theme && theme->buttonTheme) ? theme->buttonTheme->font : std::nullopt;

    textField_ = new QLabel(QStringLiteral("Duplicate mapping  -"), this);
    textField_->setAutoFillBackground(false);
    textField_->setTextInteractionFlags(Qt::NoTextInteraction);
    if (font)
        textField_->setFont(*font);
    QPalette palette = textField_->palette();
    palette.setColor(QPalette::WindowText, info);
    textField_->setPalette(palette);

    auto linkTheme = QRVNButtonTheme::invisibleTheme();
    linkTheme->textUnderline = QRVNUnderlineSingle | QRVNUnderlinePatternDot;
    linkTheme->textUnderlineHover = QRVNUnderlineSingle;
    linkTheme->textUnderlineActive = QRVNUnderlineSingle;
    linkTheme->font = font;
    linkTheme->textColor = info;
    // Hover and active shift the info colour by 0.1 in opposite directions, so the two can be told
    // apart.
    linkTheme->textColorHover = QRVNColor::lighten(info, 0.1);
    linkTheme->textColorActive = QRVNColor::lighten(info, -0.1);
    button_ = QRVNButtonSimple::buttonWithTheme(linkTheme);
    button_->setParent(this);
    button_->setTitle(QStringLiteral("Click for info"));

    rule_ = new QRVNRCHorizontalRule(std::move(theme), this);
    layOut();
}

void QRVNRCMidiEditMappingInfoView::layOut() {
    const double centre = kHeight / 2.0;
    const QSize text = textField_->sizeHint();
    // The centre is 45 / 2 = 22.5, so a label 17 high starts at 22.5 - 4 - 8.5 = 10, and a link of
    // the same height one lower, at 11.
    textField_->setGeometry(kTextLeft, int(std::lround(centre - kTextAboveCentre - text.height() / 2.0)), text.width(),
                            text.height());
    const QSize link = button_->sizeHint();
    // QRect::right() is the last column inside the label, so the link starts on that column and
    // overlaps it by one. A label 120 wide at 79 ends at 198, which is also the link's x.
    button_->setGeometry(textField_->geometry().right() + 1 - 1, int(std::lround(centre - kLinkAboveCentre - link.height() / 2.0)),
                         link.width(), link.height());
    rule_->setGeometry(0, kHeight - QRVNRCHorizontalRule::kHeight, width(), QRVNRCHorizontalRule::kHeight);
}

void QRVNRCMidiEditMappingInfoView::resizeEvent(QResizeEvent*) { layOut(); }
