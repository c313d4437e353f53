/*
 * Connects the pad's controller with the widgets of the panel, in both directions. Values set from
 * outside are stored, passed to the pad view and turned into LED brightness. Drags and Save clicks
 * go out to the delegate and change nothing here: a dragged position shows once it comes back
 * through setXValue() and setYValue(). The state setters use the child widgets without checking
 * them, so the constructor builds all of them first.
 */
#include "engine/ui/HZXSnapshotPadView.h"

#include "engine/ui/HZXControlLabelView.h"
#include "engine/ui/HZXSnapshotPadBorderView.h"
#include "engine/ui/HZXSnapshotPadXYPadView.h"
#include "engine/ui/HZXTheme.h"
#include "foundation/extensions/QRVNFontExtensions.h"
#include "foundation/mapping/QRVNMapping.h"
#include "widgets/button/QRVNButtonSimple.h"
#include "widgets/button/QRVNButtonTheme.h"
#include "widgets/led/QRVNLEDView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int kLabelWidth = 11, kLabelHeight = 17, kSideInset = 12, kButtonInset = 9;

QImage saveArrowImage(bool left) {
    QImage image(8, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 122, 255));
    // Drawn in the rect (0, 0, 8, 10) of an image whose y grows upwards: flip to Qt's downward y.
    painter.translate(0, 12);
    // With the translation before it, this maps y to 12 - y: 0 lands at the bottom edge and 10 at
    // 2, leaving the top two rows empty.
    painter.scale(1, -1);
    const double x = 0, y = 0, w = 8, h = 10;
    QPainterPath path;
    if (left) {
        path.moveTo(x + w, y + h);
        path.lineTo(x, y + h / 2);
        path.lineTo(x + w, y);
    } else {
        path.moveTo(x, y + h);
        path.lineTo(x + w, y + h / 2);
        path.lineTo(x, y);
    }
    path.closeSubpath();
    painter.drawPath(path);
    return image;
}

}  // namespace

HZXSnapshotPadView::HZXSnapshotPadView(QWidget* parent) : QWidget(parent) {
    ledNormalColor = HZXTheme::color(QString::fromLatin1(kHZXThemeBlue));
    ledRecordColor = HZXTheme::color(QString::fromLatin1(kHZXThemeRed));
    // The LEDs are created with ledNormalColor, so the colours must be set before this loop.
    for (int i = 0; i < 4; ++i) addCornerControlsForIndex(i);
    xyPadView_ = new HZXSnapshotPadXYPadView(this);
    xyPadView_->setDelegate(this);
    borderView_ = new HZXSnapshotPadBorderView(this);  // above the pad
    ledMapping_ = QRVNMapping::mappingWithFunction(4);
    setSavingAllowed(false);
    // Called directly because disabled_ already starts as true and setDisabled(true) would return
    // early. It needs ledMapping_, which is set above.
    updateStateForNewEnabledness();
}

// Hidden while still whole: closing a window that is active ends its buttons' hover, and they tell their
// delegate (this view), which by QWidget's destructor is no longer one.
HZXSnapshotPadView::~HZXSnapshotPadView() { hide(); }

void HZXSnapshotPadView::addCornerControlsForIndex(int i) {
    HZXControlLabelViewOptions options;
    options.label = QStringLiteral("-");
    options.fontSize = 14;
    options.frameSize = QSize(kLabelWidth, kLabelHeight);
    auto* label = HZXControlLabelView::controlWithViewOptions(options);
    label->setParent(this);
    label->resize(kLabelWidth, kLabelHeight);
    labels_[size_t(i)] = label;

    auto base = HZXTheme::buttonBaseTheme();
    auto* led = QRVNLEDView::LEDWithColor(ledNormalColor, 20);
    led->setParent(this);
    if (base) {
        led->setGutterColor(base->gutterColor);
        led->setRimColor(base->rimColor);
    }
    led->resize(led->sizeHint());
    leds_[size_t(i)] = led;

    // Changes go to a copy, which leaves the base theme's font, spacing and padding alone. Without
    // a base theme the button starts from a default one.
    auto theme = base ? base->copy() : std::make_shared<QRVNButtonTheme>();
    theme->font = QRVNFontExtensions::fontWithSize(theme->font.value_or(QFont()), 13);
    theme->imageSpacing = 3;
    theme->padding = QMarginsF(9, 7, 9, 7);
    auto cornerTheme = theme->copy();
    // The low bit is the column, so the left corners (0 and 2) get 2 and the right ones (1 and 3)
    // get 3.
    cornerTheme->imagePosition = std::uint64_t((i & 1) | 2);
    auto* button = new QRVNButtonSimple(theme, this);
    button->setTheme(cornerTheme);
    button->setTitle(QStringLiteral("Save"));
    // This is the slot number that buttonClicked() reports later.
    button->setIndex(std::uint64_t(i));
    // The arrow points outwards, towards the LED and number beside the button.
    button->setImageMonochrome(saveArrowImage((i & 1) == 0));
    button->setDelegate(this);
    button->resize(button->sizeHint());
    buttons_[size_t(i)] = button;
}

void HZXSnapshotPadView::layOut() {
    const int w = width(), h = height();
    // The margins leave room for the corner controls: a panel of 300 by 300 gets a frame of 280 by
    // 206. A panel smaller than the margins gets an empty frame, not a negative one.
    const QRect frame(10, 47, std::max(w - 20, 0), std::max(h - 94, 0));
    borderView_->setGeometry(frame);
    // Five points in, the pad's edge lies under the border view, whose gutter line at 5.5 is drawn
    // over it.
    xyPadView_->setGeometry(frame.adjusted(5, 5, -5, -5));
    for (int i = 0; i < 4; ++i) {
        const bool left = (i & 1) == 0, top = i < 2;
        auto* button = buttons_[size_t(i)];
        auto* led = leds_[size_t(i)];
        auto* label = labels_[size_t(i)];
        const QSize b = button->sizeHint(), l = led->sizeHint();
        button->resize(b);
        led->resize(l);
        // The heights differ, so the three controls are aligned by their centres. For a top button
        // 28 high: top 9, centre 23, LED centre 24, label centre 22.5, which puts the 17-point
        // label's top at 14.
        const double buttonTop = top ? kButtonInset : h - kButtonInset - b.height();
        const double buttonCentre = buttonTop + b.height() / 2.0;
        const double ledCentre = buttonCentre + 1.0;
        const double labelCentre = ledCentre - 1.5;
        const int labelX = left ? kSideInset : w - kSideInset - kLabelWidth;
        label->move(labelX, int(std::lround(labelCentre - kLabelHeight / 2.0)));
        // Each row is built inwards from the panel's edge: label, LED, a gap of 4, button. At a
        // width of 300 the right label starts at 277, an LED 20 wide at 257 and a button 60 wide
        // at 193.
        const int ledX = left ? labelX + kLabelWidth : labelX - l.width();
        led->move(ledX, int(std::lround(ledCentre - l.height() / 2.0)));
        const int buttonX = left ? ledX + l.width() + 4 : ledX - 4 - b.width();
        button->move(buttonX, int(std::lround(buttonTop)));
    }
}

void HZXSnapshotPadView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

// The delegate is not owned: it must outlive this view or be cleared first.
void HZXSnapshotPadView::setDelegate(HZXSnapshotPadViewDelegate* delegate) { delegate_ = delegate; }

void HZXSnapshotPadView::setXValue(double x) {
    xValue_ = x;
    // The pad view gets a value held to 0..1, while xValue() returns what was set.
    xyPadView_->setXValue(std::clamp(x, 0.0, 1.0));
    updateLEDsForPadPosition();
}

void HZXSnapshotPadView::setYValue(double y) {
    yValue_ = y;
    xyPadView_->setYValue(std::clamp(y, 0.0, 1.0));
    updateLEDsForPadPosition();
}

void HZXSnapshotPadView::setDisabled(bool disabled) {
    if (disabled == disabled_) return;
    disabled_ = disabled;
    updateStateForNewEnabledness();
}

void HZXSnapshotPadView::setSavingAllowed(bool allowed) {
    savingAllowed_ = allowed;
    for (auto* button : buttons_) button->setVisible(allowed);
    xyPadView_->setSavingAllowed(allowed);
}

void HZXSnapshotPadView::flashLEDForRecording(std::uint8_t slot) {
    // The slot is unsigned, so this one check covers the whole invalid range.
    if (slot > 3) return;
    leds_[slot]->flashForTime(0.3, ledRecordBrightness, ledRecordColor);
}

// The four weights add up to 1. At x 0.25 and y 0.5 they are 0.375, 0.125, 0.375 and 0.125 for
// corners 0 to 3.
double HZXSnapshotPadView::weightForCorner(int index, double x, double y) {
    switch (index) {
        case 0: return (1 - x) * (1 - y);
        case 1: return x * (1 - y);
        case 2: return (1 - x) * y;
        case 3: return x * y;
        default: return 0;
    }
}

void HZXSnapshotPadView::updateStateForNewEnabledness() {
    xyPadView_->setDisabled(disabled_);
    updateLabels();
    updateLEDsForPadPosition();
}

void HZXSnapshotPadView::updateLabels() {
    for (int i = 0; i < 4; ++i) {
        labels_[size_t(i)]->setLabel(disabled_ ? QStringLiteral("-") : QString::number(i + 1));
        labels_[size_t(i)]->updateForNewLabel();
    }
    ++labelUpdates_;
}

void HZXSnapshotPadView::updateLEDsForPadPosition() {
    for (int i = 0; i < 4; ++i) {
        // While disabled, each corner counts as weight 0, whatever position is stored.
        const double w = disabled_ ? 0.0 : weightForCorner(i, xValue_, yValue_);
        leds_[size_t(i)]->setBrightness(ledMapping_->valueAtPosition(w));
    }
}

void HZXSnapshotPadView::padPositionUpdatesFromViewStarted() {
    if (delegate_) delegate_->padPositionUpdatesFromViewStarted();
}

void HZXSnapshotPadView::padPositionUpdatedFromView(double x, double y) {
    if (delegate_) delegate_->padPositionUpdatedFromView(x, y);
}

void HZXSnapshotPadView::padPositionUpdatesFromViewComplete() {
    if (delegate_) delegate_->padPositionUpdatesFromViewComplete();
}

void HZXSnapshotPadView::buttonClicked(QRVNButtonSimple* button) {
    // A click without a delegate is dropped.
    if (delegate_ && button) delegate_->writeButtonClicked(int(button->index()));
}
