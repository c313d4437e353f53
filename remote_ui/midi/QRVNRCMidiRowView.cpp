/*
 * Lays out a row from left to right, with the last placed control marking where the next group
 * begins. Fixed sizes set by the field factories are read back during placement, so a field keeps
 * its intended width and height. Tab links are kept in a map and acted on by an event filter that
 * sees the key before the linked widget does.
 */
#include "remote_ui/midi/QRVNRCMidiRowView.h"

#include "remote_ui/rc/QRVNRCIntegerValueNumberFormatter.h"

#include <QKeyEvent>

namespace {
constexpr int kFirstLabelLeft = 5;
constexpr int kFirstLabelWidth = 74;
constexpr int kLaterLabelGap = 10;
constexpr int kLaterLabelWidth = 100;
constexpr int kControlAfterLabel = 10;
constexpr int kSecondAfterFirst = 2;
constexpr int kFieldHeight = 20;

QRVNRCTextField* integerField(const std::shared_ptr<QRVNRCTheme>& theme, int width, int digits) {
    auto* field = new QRVNRCTextField(theme);
    field->setValidator(QRVNRCIntegerValueNumberFormatter::formatterWithMaxLength(digits, field));
    // A fixed size makes minimum and maximum equal, which is how the placement code recognises a
    // size it must keep.
    field->setFixedSize(width, kFieldHeight);
    return field;
}
} // namespace

QRVNRCTextField* QRVNRCMidiCreateChannelField(const std::shared_ptr<QRVNRCTheme>& theme) { return integerField(theme, 50, 2); }
QRVNRCTextField* QRVNRCMidiCreateFirstTextField(const std::shared_ptr<QRVNRCTheme>& theme, int digits) {
    return integerField(theme, 50, digits);
}
QRVNRCTextField* QRVNRCMidiCreateSecondTextField(const std::shared_ptr<QRVNRCTheme>& theme, int digits) {
    return integerField(theme, 60, digits);
}

std::int64_t QRVNRCMidiFieldIntegerValue(const QLineEdit* field) {
    bool ok = false;
    // Text beyond the 64-bit range fails the conversion as well and gives 0.
    const qlonglong value = field->text().trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

QRVNRCMidiRowView::QRVNRCMidiRowView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme, QWidget* parent)
    : QWidget(parent), theme_(std::move(theme)) {
    // The height of the passed frame is ignored; a row keeps kHeight.
    setGeometry(frame.x(), frame.y(), frame.width(), kHeight);
    setFixedHeight(kHeight);
}

void QRVNRCMidiRowView::addRowWithTitle(const QString& title, QWidget* view) { addRowInternal(title, view, nullptr); }

void QRVNRCMidiRowView::addRowWithTitle(const QString& title, QWidget* first, QWidget* second) {
    addRowInternal(title, first, second);
}

void QRVNRCMidiRowView::styleWithTextField(QLabel* label) const {
    label->setAutoFillBackground(false);
    label->setFrameShape(QFrame::NoFrame);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!theme_ || !theme_->buttonTheme)
        return;
    if (theme_->buttonTheme->font)
        label->setFont(*theme_->buttonTheme->font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, theme_->buttonTheme->textColor);
    label->setPalette(palette);
}

void QRVNRCMidiRowView::placeCentred(QWidget* view, int x, int width) {
    // Equal limits mean a fixed height; otherwise the size hint decides. A field 20 high lands at
    // y = (44 - 20) / 2 = 12.
    const int height = view->minimumHeight() == view->maximumHeight() ? view->minimumHeight() : view->sizeHint().height();
    view->setGeometry(x, (kHeight - height) / 2, width, height);
}

void QRVNRCMidiRowView::addRowInternal(const QString& title, QWidget* first, QWidget* second) {
    auto* label = new QLabel(title, this);
    // Keeps a title containing markup characters from being shown as rich text.
    label->setTextFormat(Qt::PlainText);
    styleWithTextField(label);
    labels_ << label;
    if (lastView_)
        placeCentred(label, lastView_->geometry().right() + 1 + kLaterLabelGap, kLaterLabelWidth);
    else
        placeCentred(label, kFirstLabelLeft, kFirstLabelWidth);
    // QRect::right() is x + width - 1, hence the + 1. After a first control at 89, 50 wide, the
    // second starts at 138 + 1 + 2 = 141; if that is 60 wide, the next label starts at 200 + 1 +
    // 10 = 211.
    int x = label->geometry().right() + 1 + kControlAfterLabel;
    for (QWidget* control : {first, second}) {
        if (!control)
            continue;
        // The row becomes the control's parent and so deletes it with itself.
        control->setParent(this);
        // A control without a fixed width keeps its current one, so the caller must size it before
        // adding it.
        const int width = control->minimumWidth() == control->maximumWidth() ? control->minimumWidth() : control->width();
        placeCentred(control, x, width);
        lastView_ = control;
        x = control->geometry().right() + 1 + kSecondAfterFirst;
    }
}

void QRVNRCMidiRowView::linkNextKeyView(QWidget* from, QWidget* to) {
    if (!from || !to)
        return;
    // Tested before the insert, after which the key would be found every time. Linking the same
    // widget again just replaces its target.
    if (!nextKeyViews_.contains(from))
        from->installEventFilter(this);
    nextKeyViews_.insert(from, to);
}

bool QRVNRCMidiRowView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Tab with Shift, Ctrl or Alt keeps its ordinary handling.
    if (key->key() != Qt::Key_Tab || (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return QWidget::eventFilter(watched, event);
    // The target is held weakly, so a destroyed one reads as null and Tab falls back to the normal
    // focus chain.
    QWidget* next = nextKeyViews_.value(watched);
    if (!next)
        return QWidget::eventFilter(watched, event);
    next->setFocus(Qt::TabFocusReason);
    // Consuming the key stops Qt from moving the focus a second time.
    return true;
}
