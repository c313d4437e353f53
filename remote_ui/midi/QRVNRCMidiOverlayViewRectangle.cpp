/*
 * Turns a pulled view model into a painted overlay. A change signal, a new query or a show ends in
 * setNeedsDisplay, whose callback runs refreshViewModel to store lastModel_ and update the
 * caption, then schedules a paint. paintEvent describes the look it needs, gets a matching image
 * from the shared cache and blits it, while the caption label paints itself. A subclass changes
 * the shape through the path and caption virtuals and leaves this flow alone.
 */
#include "remote_ui/midi/QRVNRCMidiOverlayViewRectangle.h"

#include "foundation/extensions/QRVNFontExtensions.h"
#include "foundation/utils/QRVNColor.h"

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <deque>

namespace {

// The drawn look of an overlay in one state: what it is drawn from and the image. Overlays of one kind and
// size look alike, so a whole rack shares a few; a repaint blits one instead of filling the outline again
// (an antialiased dashed outline is slow to fill).
struct OverlayLook {
    QSize size;
    qreal dpr = 1;
    quint64 color = 0;
    bool mapped = false;  // unmapped overlays are outlined dashed
    double strokeWidth = 0;
    QPainterPath fill;
    QPainterPath outline;
    QImage image;

    // The image takes no part. The paths come last, so a difference in a plain field settles it
    // before they are compared.
    bool drawsLike(const OverlayLook& other) const {
        return size == other.size && dpr == other.dpr && color == other.color && mapped == other.mapped &&
               strokeWidth == other.strokeWidth && fill == other.fill && outline == other.outline;
    }
};

// The most recently drawn looks, newest first. GUI thread.
const QImage& overlayLookImage(OverlayLook wanted, const QColor& color) {
    static std::deque<OverlayLook> looks;
    constexpr std::size_t kKept = 32;
    for (auto it = looks.begin(); it != looks.end(); ++it) {
        if (!it->drawsLike(wanted))
            continue;
        // A hit moves to the front, so the back is the look unused longest. It is moved out before
        // the erase, which ends the iterator, and the loop is left at once.
        if (it != looks.begin()) {
            OverlayLook found = std::move(*it);
            looks.erase(it);
            looks.push_front(std::move(found));
        }
        return looks.front().image;
    }
    // Physical pixels: a 100 by 40 overlay at ratio 1.5 gets a 150 by 60 image, and the ratio set
    // below lets the paths stay in widget coordinates.
    QImage image((QSizeF(wanted.size) * wanted.dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(wanted.dpr);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is moved into the look.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (wanted.mapped)
            QRVNRCMidiOverlayViewDrawFill(painter, wanted.fill, color);
        QRVNRCMidiOverlayViewDrawOutline(painter, wanted.outline, color, !wanted.mapped, wanted.strokeWidth);
    }
    wanted.image = std::move(image);
    looks.push_front(std::move(wanted));
    if (looks.size() > kKept)
        looks.pop_back();
    return looks.front().image;
}

} // namespace

void QRVNRCMidiOverlayViewDrawFill(QPainter& painter, const QPainterPath& path, const QColor& color) {
    painter.fillPath(path, color);
}

void QRVNRCMidiOverlayViewDrawOutline(QPainter& painter, const QPainterPath& path, const QColor& color, bool dashed,
                                      double width) {
    QPen pen(color, width);
    // Qt's default square cap would lengthen each dash by half the pen width at both ends: at
    // width 2 that closes the gap of 2.
    pen.setCapStyle(Qt::FlatCap);
    // Width 2 gives the pattern {1, 1} and width 4 gives {0.5, 0.5}, both 2 on and 2 off. The
    // width must not be 0.
    if (dashed) {
        // Qt's dash lengths are in units of the pen width.
        pen.setDashPattern({2.0 / width, 2.0 / width});
        pen.setDashOffset(0);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

QRVNRCMidiOverlayViewRectangle::QRVNRCMidiOverlayViewRectangle(QWidget* parent)
    : QRVNSetupView(parent), refresh_(this, [this] {
          refreshViewModel();
          update();
      }) {}

QRVNRCMidiOverlayViewRectangle::~QRVNRCMidiOverlayViewRectangle() = default;

void QRVNRCMidiOverlayViewRectangle::setup() {
    unmappedColor = QColor::fromRgbF(0.3f, 0.51f, 0.87f, 0.9f);
    mappedColor = QColor::fromRgbF(0.3f, 0.52f, 0.84f, 0.5f);
    borderRadius_ = 0;
    strokeWidth_ = 2;
    auto* field = new QLabel(this);
    field->setAutoFillBackground(false);
    field->setTextInteractionFlags(Qt::NoTextInteraction);
    field->setTextFormat(Qt::PlainText);  // names from files and devices are never markup
    // Presses on the caption reach the overlay as if the label were not there.
    field->setAttribute(Qt::WA_TransparentForMouseEvents);
    field->setAlignment(Qt::AlignCenter);
    field->setWordWrap(true);
    QFont font = field->font();
    font = QRVNFontExtensions::fontWithSize(font, 12);
    font.setBold(true);
    field->setFont(font);
    QPalette palette = field->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    field->setPalette(palette);
    // Y-up offset (1, 1): one to the right, one up.
    auto* shadow = new QGraphicsDropShadowEffect(field);
    shadow->setBlurRadius(0);
    shadow->setColor(Qt::black);
    shadow->setOffset(1, -1);
    field->setGraphicsEffect(shadow);
    field->hide();
    captionField_ = field;
    repositionCaptionField();
}

void QRVNRCMidiOverlayViewRectangle::setViewModelQuery(QRVNRCMidiOverlayViewModelQuery query) {
    viewModelQuery_ = std::move(query);
    setNeedsDisplay();
}

void QRVNRCMidiOverlayViewRectangle::setNeedsDisplay() { refresh_.request(); }

void QRVNRCMidiOverlayViewRectangle::refreshViewModel() {
    if (!viewModelQuery_)
        return;
    ++refreshCount_;
    const QRVNRCMidiOverlayViewModel model = viewModelQuery_();
    lastModel_ = model;
    updateCaptionVisibilityForMappedness(model.mapped);
    updateCaptionText(model.caption);
}

void QRVNRCMidiOverlayViewRectangle::updateCaptionVisibilityForMappedness(bool mapped) {
    if (captionField_)
        captionField_->setVisible(mapped);
}

void QRVNRCMidiOverlayViewRectangle::updateCaptionText(const std::optional<QString>& text) {
    // The same text is not set twice; existingCaption_ starts without a value, so even an empty
    // first caption is stored.
    if (!text || !captionField_ || (existingCaption_ && *existingCaption_ == *text))
        return;
    captionField_->setText(*text);
    existingCaption_ = text;
}

QColor QRVNRCMidiOverlayViewRectangle::colorForViewModel(const QRVNRCMidiOverlayViewModel& model) const {
    const QColor color = model.mapped ? mappedColor : unmappedColor;
    if (model.selected)
        return color;
    return QRVNColor::darken(QRVNColor::transparentize(color, 0.2), 0.2);
}

QPainterPath QRVNRCMidiOverlayViewRectangle::pathForFill() {
    QPainterPath path;
    if (borderRadius_ != 0)
        path.addRoundedRect(QRectF(rect()), borderRadius_, borderRadius_);
    else
        path.addRect(QRectF(rect()));
    return path;
}

QPainterPath QRVNRCMidiOverlayViewRectangle::pathForOutline() {
    // The pen is centred on the path. With stroke 2 on 100 by 40 the path is 98 by 38 from (1, 1),
    // so the line covers 0 to 2 and is not clipped at the edge.
    const double inset = strokeWidth() / 2;
    const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    if (borderRadius_ != 0)
        path.addRoundedRect(area, borderRadius_, borderRadius_);
    else
        path.addRect(area);
    return path;
}

void QRVNRCMidiOverlayViewRectangle::repositionCaptionField() {
    if (captionField_)
        positionCaptionField(captionField_);
}

void QRVNRCMidiOverlayViewRectangle::positionCaptionField(QLabel* field) {
    // A caption 16 high in a 40 high overlay starts at (40 - 16) / 2 = 12; one taller than the
    // overlay gets a negative top and is cut at both ends.
    const int h = field->heightForWidth(width()) > 0 ? field->heightForWidth(width()) : field->sizeHint().height();
    field->setGeometry(0, (height() - h) / 2, width(), h);
}

void QRVNRCMidiOverlayViewRectangle::paintEvent(QPaintEvent*) {
    if (!viewModelQuery_)
        return;
    // The first paint can come before the posted refresh, so the model is pulled here. As a query
    // is known to be set, this also makes the dereference below valid.
    if (!lastModel_)
        refreshViewModel();
    const QRVNRCMidiOverlayViewModel& model = *lastModel_;
    if (width() <= 0 || height() <= 0)
        return;
    const QColor color = colorForViewModel(model);
    OverlayLook look;
    look.size = size();
    look.dpr = devicePixelRatioF();
    // The value includes alpha, so colours that differ only in opacity stay separate looks.
    look.color = quint64(color.rgba64());
    look.mapped = model.mapped;
    look.strokeWidth = strokeWidth();
    if (model.mapped)
        look.fill = pathForFill();
    look.outline = pathForOutline();
    // Blit before anything else asks for a look: the reference points into the cache, which a
    // later call may reorder or trim.
    const QImage& image = overlayLookImage(std::move(look), color);
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), image);
}

void QRVNRCMidiOverlayViewRectangle::resizeEvent(QResizeEvent*) { repositionCaptionField(); }

void QRVNRCMidiOverlayViewRectangle::mousePressEvent(QMouseEvent* event) {
    // Accepted even without a handler, so the press does not go on to the host beneath.
    event->accept();
    if (clickHandler_)
        clickHandler_();
}

void QRVNRCMidiOverlayViewRectangle::showEvent(QShowEvent*) { setNeedsDisplay(); }

bool QRVNRCMidiOverlayViewRectangle::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        // followed_ still names the former host here, or is null if that host was destroyed; its
        // filter is removed so its events stop coming.
        if (followed_)
            followed_->removeEventFilter(this);
        followed_ = parentWidget();
        if (followed_) {
            followed_->installEventFilter(this);
            setGeometry(followed_->rect());
        }
    }
    return QRVNSetupView::event(event);
}

bool QRVNRCMidiOverlayViewRectangle::eventFilter(QObject* watched, QEvent* event) {
    // The host already has its new size when its resize event arrives. The new geometry leads to
    // this view's own resizeEvent, which places the caption again.
    if (watched == followed_ && event->type() == QEvent::Resize)
        setGeometry(followed_->rect());
    return QRVNSetupView::eventFilter(watched, event);
}
