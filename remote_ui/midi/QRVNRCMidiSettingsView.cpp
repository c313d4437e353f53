/*
 * Builds the strip's child widgets once and afterwards only repositions them or refills the popup.
 * Changes arrive as requests to the refresh poster, whose queued callback pulls a new model,
 * rebuilds the items and schedules a paint. Picks travel the other way, from the popup through the
 * delegate methods to the weakly held controller. Endpoint ids serve as item tags and link the two
 * directions.
 */
#include "remote_ui/midi/QRVNRCMidiSettingsView.h"

#include "foundation/extensions/QRVNFontExtensions.h"
#include "foundation/extensions/QRVNPlainText.h"
#include "foundation/utils/QRVNColor.h"
#include "remote_ui/midi/QRVNRCMidiFeatures.h"
#include "remote_ui/rc/QRVNRCHorizontalRule.h"
#include "widgets/button/QRVNChoiceButton.h"
#include "widgets/led/QRVNLEDView.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

namespace {
// Vertical layout of the 85-point strip (top-down): the icon fills it less 12 above and below, the label
// sits at the icon's top, the popup ends 3 above the icon's bottom and the rule starts 12 below the popup.
constexpr int kIconInset = 12;
constexpr int kIconLeft = 10;
// The icon is 85 - 2 * 12 = 61 wide and ends at 71, which leaves 6 before this column.
constexpr int kLabelLeft = 77;
constexpr int kLabelWidth = 120;
constexpr int kLabelHeight = 20;
constexpr int kPopupAboveIconBottom = 3;
constexpr int kPopupRightInset = 4;
constexpr int kRuleBelowPopup = 12;
constexpr int kLedWidth = 18;
constexpr int kLedRightInset = 6;
constexpr int kChoiceWidth = 50;
constexpr int kChoiceToLed = 1;
constexpr int kPopupToLearnGroup = 6;

QImage midiIcon() {
    // A function-local static is loaded on the first call, not at program start, and then shared
    // by later views.
    static const QImage icon(QStringLiteral(":/QRVNRCMidi/iconMIDI.svg"));
    return icon;
}
} // namespace

// The label is returned without a parent, so the caller must give it one or delete it. A null
// theme leaves the default text colour.
QLabel* QRVNRCMidiSettingsViewCreateLabel(const std::shared_ptr<QRVNButtonTheme>& buttonTheme, const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font = QRVNFontExtensions::fontWithSize(font, 14);
    font.setBold(true);
    label->setFont(font);
    label->setAutoFillBackground(false);
    label->setFrameShape(QFrame::NoFrame);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = label->palette();
    if (buttonTheme)
        palette.setColor(QPalette::WindowText, buttonTheme->textColor);
    label->setPalette(palette);
    return label;
}

QRVNRCMidiSettingsView::QRVNRCMidiSettingsView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme,
                                               QRVNRCMidiFilterViewModelQuery query, QWidget* parent)
    : QWidget(parent), queryViewModel_(std::move(query)), theme_(std::move(theme)),
      refresh_(this, [this] {
          refreshViewModel();
          update();
      }) {
    setGeometry(frame);
    const auto base = (theme_ && theme_->buttonTheme) ? theme_->buttonTheme : QRVNButtonTheme::theme();
    // The image position and alignment are set on a copy, so that other users of the theme's
    // button theme keep their own.
    buttonTheme_ = base->copy();
    buttonTheme_->imagePosition = QRVNImageRight;
    buttonTheme_->contentAlignment = QRVNAlignLeft;

    icon_ = new QLabel(this);
    icon_->setPixmap(QPixmap::fromImage(midiIcon()));
    // The pixmap is stretched to whatever rectangle layOut() gives the label.
    icon_->setScaledContents(true);

    label_ = QRVNRCMidiSettingsViewCreateLabel(buttonTheme_, QStringLiteral("MIDI Sources:"));
    label_->setParent(this);

    popupButton_ = QRVNPopupMenuButton::buttonWithTheme<QRVNPopupMenuButton>(buttonTheme_);
    popupButton_->setParent(this);
    popupButton_->setAllowsDeselection(true);
    popupButton_->setAllowsMultipleSelection(true);
    popupButton_->setPopupMenuButtonDelegate(this);

    // The learn widgets are created together or not at all; layOut() tests only learnChoice_
    // before using all three.
    if (QRVNRCMidiFeatureLearnToggle) {
        learnLabel_ = QRVNRCMidiSettingsViewCreateLabel(buttonTheme_, QStringLiteral("Learn:"));
        learnLabel_->setParent(this);
        learnLED_ = QRVNLEDView::LEDWithColor(theme_ ? theme_->ledWhite : QColor(Qt::white));
        learnLED_->setParent(this);
        if (theme_) {
            learnLED_->setGutterColor(theme_->gutterColor);
            learnLED_->setRimColor(theme_->borderColor);
        }
        learnLED_->setBrightness(1);
        learnChoice_ = QRVNChoiceButton::button<QRVNChoiceButton>();
        learnChoice_->setParent(this);
        auto onTheme = buttonTheme_->copy();
        onTheme->contentAlignment = QRVNAlignCenter;
        // Copied after the centring is set, so both buttons are centred and differ just in their
        // text colours.
        auto offTheme = onTheme->copy();
        offTheme->textColor = QRVNColor::lighten(offTheme->textColor, 0.3);
        offTheme->textColorHover = QRVNColor::lighten(offTheme->textColorHover, 0.3);
        auto* on = QRVNButtonSimple::buttonWithTheme(onTheme);
        on->setTitle(QStringLiteral("On"));
        auto* off = QRVNButtonSimple::buttonWithTheme(offTheme);
        off->setTitle(QStringLiteral("Off"));
        learnChoice_->addButton(on);
        learnChoice_->addButton(off);
    }

    rule_ = new QRVNRCHorizontalRule(theme_, this);
    // Qt holds back the resize event of a widget that is not yet shown, so the first layout is
    // done by hand. It uses the icon, label, popup and rule without null checks and must follow
    // their creation.
    layOut();
    // The popup is filled on a later turn of the event loop, so it is still empty when the
    // constructor returns.
    setNeedsDisplay();
}

QRVNRCMidiSettingsView::~QRVNRCMidiSettingsView() = default;

// Works from the icon's rectangle down to the rule and from the right edge inwards. At a height of
// 85 the icon covers 12 to 73, the popup ends at 12 + 61 - 3 = 70 and the rule starts at 82.
void QRVNRCMidiSettingsView::layOut() {
    const int w = width();
    // The width comes from the constant and the height from the actual view, so the icon is square
    // only at a height of 85.
    const QRect iconRect(kIconLeft, kIconInset, kHeight - 2 * kIconInset, height() - 2 * kIconInset);
    icon_->setGeometry(iconRect);
    label_->setGeometry(kLabelLeft, iconRect.top(), kLabelWidth, kLabelHeight);

    const int popupHeight = popupButton_->sizeHint().height();
    const int popupBottom = iconRect.top() + iconRect.height() - kPopupAboveIconBottom;
    const int popupTop = popupBottom - popupHeight;
    int popupRight = w - kPopupRightInset;
    if (learnChoice_) {
        // For a width of 500 the LED starts at 476 and the choice at 425, so the popup ends at 419
        // and is 342 wide. Without the learn group it ends at 496 and is 419 wide.
        const int ledX = w - kLedRightInset - kLedWidth;
        const int choiceX = ledX - kChoiceToLed - kChoiceWidth;
        const int choiceHeight = learnChoice_->sizeHint().height();
        // The choice is centred on the popup's height, and the LED in turn on the choice.
        const int choiceY = popupTop + (popupHeight - choiceHeight) / 2;
        learnChoice_->setGeometry(choiceX, choiceY, kChoiceWidth, choiceHeight);
        learnLED_->setGeometry(ledX, choiceY + (choiceHeight - kLedWidth) / 2, kLedWidth, kLedWidth);
        learnLabel_->setGeometry(choiceX, label_->y(), ledX + kLedWidth - choiceX, kLabelHeight);
        popupRight = choiceX - kPopupToLearnGroup;
    }
    // Keeps the width from going negative when the view is too narrow for the popup.
    popupButton_->setGeometry(kLabelLeft, popupTop, std::max(0, popupRight - kLabelLeft), popupHeight);
    rule_->setGeometry(0, popupBottom + kRuleBelowPopup, w, QRVNRCHorizontalRule::kHeight);
}

void QRVNRCMidiSettingsView::setNeedsDisplay() { refresh_.request(); }

void QRVNRCMidiSettingsView::refreshViewModel() {
    const QRVNRCMidiFilterViewModel model = queryViewModel_ ? queryViewModel_() : QRVNRCMidiFilterViewModel{};
    // The items are rebuilt from nothing, so sources that have gone disappear and the rest are not
    // added twice.
    popupButton_->removeAllItems();
    // A missing list and an empty one are treated alike: the popup is disabled and shows the
    // model's message, or a blank title if there is none.
    if (!model.sources || model.sources->empty()) {
        popupButton_->setDisabled(true);
        const QString message = model.noSourcesMessage.value_or(QString());
        popupButton_->setTitle(message);
        popupButton_->setToolTip(QRVNPlainText::toolTip(message));
        return;
    }
    popupButton_->setDisabled(false);
    for (const auto& source : *model.sources) {
        // The item is added before it is selected because selection finds it by tag. The tag's
        // type must match the std::int32_t read back in the delegate methods.
        popupButton_->addItemWithTitle(source.name, QVariant::fromValue(source.endpointId));
        if (source.isSelected)
            popupButton_->selectItemWithTag(QVariant::fromValue(source.endpointId));
    }
}

void QRVNRCMidiSettingsView::itemSelectedWithTag(const QVariant& tag) {
    // Locking keeps the controller alive for the call; once it is gone a pick has no effect here.
    if (auto controller = controller_.lock())
        controller->midiSourceSelected(tag.value<std::int32_t>());
}

void QRVNRCMidiSettingsView::itemDeselectedWithTag(const QVariant& tag) {
    if (auto controller = controller_.lock())
        controller->midiSourceDeselected(tag.value<std::int32_t>());
}

void QRVNRCMidiSettingsView::paintEvent(QPaintEvent* event) {
    if (!theme_)
        return;
    QPainter painter(this);
    // Fills just the exposed area. Without a theme nothing is painted here.
    painter.fillRect(event->rect(), theme_->panelBackground());
}

void QRVNRCMidiSettingsView::resizeEvent(QResizeEvent*) { layOut(); }

// Showing the strip requests a fresh model, which picks up changes made while it was hidden.
void QRVNRCMidiSettingsView::showEvent(QShowEvent*) { setNeedsDisplay(); }
