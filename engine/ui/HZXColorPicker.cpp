/*
 * Shows a colour as a round swatch at full brightness and lets the user change its hue and
 * saturation. A drag on the swatch changes them at once and brings up a quick popup, a single
 * click opens a full popup to drag in, and a double click resets. Drags and parameter updates end
 * in setCurrentHue, which passes the pair to both popup views and repaints. The mouse loop and the
 * popups are made in setup(), which must run before a drag; the controller, when there is one,
 * hears of each drag's start, moves and end.
 */
#include "engine/ui/HZXColorPicker.h"

#include "engine/model/runtime/properties/HZXParamScalar.h"
#include "engine/ui/HZXColorPickerController.h"
#include "engine/ui/HZXColorPickerPopupWindow.h"
#include "engine/ui/HZXControlLabelView.h"
#include "engine/ui/HZXHueSatView.h"
#include "foundation/extensions/QRVNEventExtensions.h"
#include "foundation/extensions/QRVNViewExtensions.h"
#include "foundation/utils/QRVNColor.h"
#include "foundation/views/QRVNMouseLoop.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kSwatchSize = 29;
constexpr double kBottomStrip = 25;
constexpr double kLabelHeight = 20;
constexpr double kHoverLightening = 0.15;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
}  // namespace

HZXColorPicker::HZXColorPicker(QWidget* parent) : QRVNSetupView(parent) {
    singleClickTimer_.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, inside the interval a second click may still come.
    singleClickTimer_.setTimerType(Qt::PreciseTimer);
    connect(&singleClickTimer_, &QTimer::timeout, this, [this] { handleSingleClick(); });
}

// Defaulted here, where the popup window's type is complete, as its unique_ptr needs to delete it.
HZXColorPicker::~HZXColorPicker() = default;

void HZXColorPicker::setup() {
    hovering_ = false;
    mouseLoop_ = QRVNMouseLoop::mouseLoopWithDelegate(this);
    mouseLoop_->setParent(this);
    mouseLoop_->setCursorWhileDragging(QCursor(Qt::ClosedHandCursor));

    // Set before the popups are made, because createPopup starts each view with hue_ and
    // saturation_. Hue 0 at full saturation is red.
    defaultHue_ = 0;
    defaultSat_ = 1;
    hue_ = defaultHue_;
    saturation_ = defaultSat_;
    darkRimColor_ = QColor::fromRgbF(0, 0, 0, 0.6f);
    lightRimColor_ = QColor::fromRgbF(1, 1, 1, 0.3f);

    titleLabel_ = new HZXControlLabelView(*HZXControlLabelViewOptions::defaultOptions(), this);
    titleLabel_->setLabel(QStringLiteral("Color"));
    titleLabel_->updateForNewLabel();
    titleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);

    quickEditWindow_ = createPopup(quickHueSatView_);
    quickEditWindow_->setActivates(false);
    fullEditWindow_ = createPopup(fullHueSatView_);
    setAttribute(Qt::WA_Hover);
}

std::unique_ptr<HZXColorPickerPopupWindow> HZXColorPicker::createPopup(QPointer<HZXHueSatView>& field) {
    auto window = std::make_unique<HZXColorPickerPopupWindow>(QSize(kPopupWidth, kPopupHeight));
    // The window owns the view as its Qt parent; field is a QPointer and reads null once the view
    // is gone.
    auto* view = new HZXHueSatView(window.get());
    view->setGeometry(0, 0, kPopupWidth, kPopupHeight);
    view->setCurrentHue(hue_, saturation_);
    view->setDelegate(this);
    field = view;
    return window;
}

void HZXColorPicker::resizeEvent(QResizeEvent* event) {
    QRVNSetupView::resizeEvent(event);
    if (titleLabel_) titleLabel_->setGeometry(0, height() - int(kLabelHeight), width(), int(kLabelHeight));
}

void HZXColorPicker::setHue(double hue) { setCurrentHue(clamp01(hue), saturation_); }

void HZXColorPicker::setSaturation(double saturation) { setCurrentHue(hue_, clamp01(saturation)); }

void HZXColorPicker::setCurrentHue(double hue, double saturation) {
    // Ranges are not checked here: setHue, setSaturation and the drag code clamp or wrap their
    // values first.
    if (hue == hue_ && saturation == saturation_) return;
    hue_ = hue;
    saturation_ = saturation;
    if (quickHueSatView_) quickHueSatView_->setCurrentHue(hue, saturation);
    if (fullHueSatView_) fullHueSatView_->setCurrentHue(hue, saturation);
    ++swatchUpdates_;
    update();
}

QColor HZXColorPicker::currentColor() const {
    return QColor::fromHsvF(float(hue_), float(saturation_), 1.0f, 1.0f);
}

void HZXColorPicker::valueUpdated(double value, HZXParamScalar& param) {
    if (param.name() == QLatin1String("hue")) {
        setHue(value);
    } else if (param.name() == QLatin1String("saturation")) {
        setSaturation(value);
    }
}

QRectF HZXColorPicker::swatchRect() const {
    const QRectF area(0, 0, width(), std::max(0.0, height() - kBottomStrip));
    // Centred in the area above the bottom strip: a picker 60 by 80 leaves a height of 55, so the
    // swatch starts at (15.5, 13).
    return QRectF(area.center().x() - kSwatchSize / 2, area.center().y() - kSwatchSize / 2, kSwatchSize, kSwatchSize);
}

void HZXColorPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF swatch = swatchRect();
    const QColor colour = currentColor();
    const QColor fill = hovering_ ? QRVNColor::lighten(colour, kHoverLightening) : colour;

    // The glow: the colour at half its alpha around the circle, fading out over the blur radius.
    const double blur = hovering_ ? 10 : 5;
    const double r = swatch.width() / 2;
    QColor glow = QRVNColor::transparentize(colour, 0.5);
    // The same colour with alpha 0, so the fade changes only the opacity and not the tint.
    QColor clear = glow;
    clear.setAlphaF(0);
    QRadialGradient gradient(swatch.center(), r + blur);
    gradient.setColorAt(0, glow);
    // Holds full strength up to the swatch's edge: with r = 14.5 and a blur of 5 the fade starts
    // at 14.5 / 19.5, about 0.74.
    gradient.setColorAt(r / (r + blur), glow);
    gradient.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(swatch.center(), r + blur, r + blur);

    painter.setBrush(fill);
    painter.drawEllipse(swatch);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(darkRimColor_, 1));
    // Insets of 0.5 and 1.5 centre the 1-wide pens, so the dark rim fills the outermost ring of
    // the swatch and the light rim lies right inside it.
    painter.drawEllipse(swatch.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(QPen(lightRimColor_, 1));
    painter.drawEllipse(swatch.adjusted(1.5, 1.5, -1.5, -1.5));
}

void HZXColorPicker::setHovering(bool hovering) {
    if (hovering == hovering_) return;
    hovering_ = hovering;
    update();
}

void HZXColorPicker::enterEvent(QEnterEvent* event) {
    if (QRVNViewExtensions::isInActiveWindow(this)) setHovering(true);  // hover looks only in the active window
    QRVNSetupView::enterEvent(event);
}

bool HZXColorPicker::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) setHovering(false);  // hover looks only in the active window
    return QRVNSetupView::event(event);
}

void HZXColorPicker::leaveEvent(QEvent* event) {
    setHovering(false);
    QRVNSetupView::leaveEvent(event);
}

void HZXColorPicker::hideEvent(QHideEvent* event) {
    setHovering(false);
    QRVNSetupView::hideEvent(event);
}

// Qt delivers the second press of a double click as a double-click event (press, release, double click,
// release).
void HZXColorPicker::mousePressEvent(QMouseEvent* event) { press(event, 1); }

void HZXColorPicker::mouseDoubleClickEvent(QMouseEvent* event) { press(event, 2); }

void HZXColorPicker::press(QMouseEvent* event, int clickCount) {
    if (event->button() != Qt::LeftButton || !mouseLoop_ || mouseLoop_->mouseLoopEngaged()) {
        event->ignore();
        return;
    }
    event->accept();
    // Both are set before the loop begins, since its callbacks read them. Once a move passes the
    // threshold, dragged_ stays true until the next press, even if the pointer comes back.
    pressClickCount_ = clickCount;
    dragged_ = false;
    mouseLoop_->beginMouseLoop(event);
}

void HZXColorPicker::saveInitialDragValues(QPointF location) {
    dragStartLocation_ = location;
    dragStartHue_ = hue_;
    dragStartSat_ = saturation_;
}

void HZXColorPicker::updateCommandKeyStatusForEvent(const QMouseEvent* event) {
    commandKeyHeld_ = QRVNEventExtensions::isCommandPressed(event);
}

void HZXColorPicker::handleHueSatDragToLocation(QPointF location) {
    const QPointF d = location - dragStartLocation_;
    double h = dragStartHue_ + d.x() / kPopupWidth;
    h = h >= 0 ? std::fmod(h, 1.0) : 1.0 - std::fmod(-h, 1.0);
    const double s = clamp01(dragStartSat_ + d.y() / kPopupHeight);
    setCurrentHue(h, s);
}

void HZXColorPicker::mouseLoopDidBegin(QMouseEvent* event, QPointF location) {
    saveInitialDragValues(upwards(location));
    updateCommandKeyStatusForEvent(event);
    if (controller_) controller_->dragStartedForColorPicker(*this);
}

void HZXColorPicker::mouseLoopDidReceiveDragEvent(QMouseEvent* event, QPointF location) {
    const QPointF p = upwards(location);
    const QPointF d = p - dragStartLocation_;
    // The threshold decides only about the popup and the click; the colour follows even the
    // smallest move.
    if (std::hypot(d.x(), d.y()) > kDragThreshold) {
        dragged_ = true;
        if (quickHueSatView_) quickHueSatView_->update();
        quickEditWindow_->showAtPoint(event->globalPosition().toPoint());
    }
    handleHueSatDragToLocation(p);
    updateCommandKeyStatusForEvent(event);
    if (controller_) controller_->dragMovedForColorPicker(*this);
}

void HZXColorPicker::mouseLoopDidReceiveUpEvent(QMouseEvent* event, QPointF location) {
    updateCommandKeyStatusForEvent(event);
    // A release after the pointer went past the drag threshold counts no click.
    const int clickCount = dragged_ ? 0 : pressClickCount_;
    // A double click comes through here twice: its first release starts the timer with a count of
    // 1, its second stops the timer with a count of 2 and resets the colour.
    switch (clickCount) {
    case 2:
        singleClickTimer_.stop();
        resetValue();
        if (controller_) controller_->valueResetForColorPicker(*this);
        break;
    case 1:
        // Kept for handleSingleClick, as the event is gone when the timer fires.
        singleClickGlobal_ = event->globalPosition().toPoint();
        singleClickView_ = upwards(location);
        singleClickTimer_.start(QApplication::doubleClickInterval());
        break;
    case 0:
        quickEditWindow_->hide();
        break;
    default:
        break;
    }
    // Sent after plain clicks too, to match the start sent when the loop began.
    if (controller_) controller_->dragEndedForColorPicker(*this);
}

void HZXColorPicker::mouseLoopDidEnd() {}

void HZXColorPicker::handleSingleClick() {
    const QPointF d = singleClickView_ - dragStartLocation_;
    // The distance is tested again because a release can come far from the press without a move
    // event between them; such a click opens no popup.
    if (std::hypot(d.x(), d.y()) < kDragThreshold) {
        if (fullHueSatView_) fullHueSatView_->update();
        fullEditWindow_->showAtPoint(singleClickGlobal_);
    } else {
        quickEditWindow_->hide();
    }
}

// Drags inside either popup share the saved start values with drags on the swatch. The location is
// used as it comes, without upwards(), and only differences count, so the start and the moves must
// come from the same view.
void HZXColorPicker::handlePopupDragStart(HZXHueSatView&, QMouseEvent* event, QPointF location) {
    saveInitialDragValues(location);
    updateCommandKeyStatusForEvent(event);
    if (controller_) controller_->dragStartedForColorPicker(*this);
}

void HZXColorPicker::handlePopupDragUpdate(HZXHueSatView&, QMouseEvent* event, QPointF location) {
    handleHueSatDragToLocation(location);
    updateCommandKeyStatusForEvent(event);
    if (controller_) controller_->dragMovedForColorPicker(*this);
}

void HZXColorPicker::handlePopupDragEnd(HZXHueSatView&, QMouseEvent* event, QPointF) {
    updateCommandKeyStatusForEvent(event);
    if (controller_) controller_->dragEndedForColorPicker(*this);
}
