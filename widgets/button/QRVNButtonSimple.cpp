/*
 * Joins state, theme and content into one button. Setters store a value and refresh what depends
 * on it: colours and image through the update methods, size and places through
 * invalidateIntrinsicContentSize(). State changes arrive in updateAndDisplay(), which restyles the
 * title, swaps the image and adjusts the cursor. Title field and image view are made on first use
 * inside contentView_, and the theme paints the layers behind them. Mouse handlers let the base
 * class act first, then inform the delegate.
 */
#include "widgets/button/QRVNButtonSimple.h"

#include "widgets/button/QRVNButtonAction.h"
#include "widgets/button/QRVNButtonContainerView.h"
#include "widgets/button/QRVNButtonImageView.h"
#include "widgets/button/QRVNButtonTitleField.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

// The theme is only kept here; setup() applies it, because a virtual call made during construction
// would not reach a derived class.
QRVNButtonSimple::QRVNButtonSimple(std::shared_ptr<QRVNButtonTheme> theme, QWidget* parent)
    : QRVNButtonView(parent), initialTheme_(std::move(theme)) {}

// A button destroyed while hovered would otherwise leave its cursor on the application.
QRVNButtonSimple::~QRVNButtonSimple() { releaseHoverCursor(); }

std::shared_ptr<QRVNButtonTheme> QRVNButtonSimple::defaultTheme() const { return QRVNButtonTheme::theme(); }

void QRVNButtonSimple::lazyCreateTheme() {
    if (!theme_)
        theme_ = defaultTheme();
}

// Resets the content fields, so anything set before this point is lost; that is why the content
// setters call ensureSetUp() first.
void QRVNButtonSimple::setup() {
    QRVNButtonView::setup();
    setDelegate(nullptr);
    selected_ = false;
    title_ = QString("");
    imageMonochrome_ = QImage();
    index_ = 0;
    segmentedPosition_ = 0;
    isClicking_ = false;
    imageVersions_.clear();
    lazyCreateTheme();
    contentView_ = new QRVNButtonContainerView(this);
    contentView_->show();
    // Needs contentView_ in place, because applying a theme also lays out the content.
    setTheme(initialTheme_ ? initialTheme_ : defaultTheme());
    initialTheme_.reset();
}

// Content

void QRVNButtonSimple::setTitle(std::optional<QString> title) {
    ensureSetUp();   // a button made without create() builds itself before its first content
    title_ = std::move(title);
    lazyCreateTextField();
    // No title hides the field and frees its space. An empty string keeps the field visible, so it
    // still counts in the layout, along with the image spacing.
    if (title_) {
        textField_->setText(*title_);
        textField_->setVisible(true);
    } else {
        textField_->setVisible(false);
    }
    invalidateIntrinsicContentSize();
}

void QRVNButtonSimple::setImage(const QImage& image) {
    ensureSetUp();   // a button made without create() builds itself before its first content
    image_ = image;
    // The same picture goes under every key, so state changes do not alter it.
    for (int key : {QRVNImageActive, QRVNImageHover, QRVNImageNormal, QRVNImageDisabled})
        imageVersions_.insert(key, image);
    // The view has to exist before the update below, which does nothing without one.
    lazyCreateImageView();
    updateImageForState();
    invalidateIntrinsicContentSize();
}

void QRVNButtonSimple::setImageMonochrome(const QImage& image) {
    ensureSetUp();   // a button made without create() builds itself before its first content
    imageMonochrome_ = image;
    // Fills the versions first, so a view created on the next line finds its picture ready. A view
    // that already exists is refreshed by this call.
    renderImageMonochromeVersions();
    lazyCreateImageView();
    invalidateIntrinsicContentSize();
}

void QRVNButtonSimple::setTheme(std::shared_ptr<QRVNButtonTheme> theme) {
    // Ignoring null lets updateTheme() use theme_ without a test.
    if (!theme)
        return;
    theme_ = std::move(theme);
    updateTheme();
}

// Reapplies all that was derived from the previous theme. The font goes first, as the title's size
// and with it the layout depend on it; a theme without a font leaves the field's current one.
void QRVNButtonSimple::updateTheme() {
    if (theme_->font && textField_) {
        textField_->setFont(*theme_->font);
        invalidateIntrinsicContentSize();
    }
    updateTextFieldFormatting();
    // The tints are stored images, not computed while painting, so new theme colours show only
    // after they are rendered again.
    renderImageMonochromeVersions();
    if (textField_)
        textField_->setAlignment(theme_->contentAlignment);
    updateConstraints();
    setNeedsRedraw(true);
}

void QRVNButtonSimple::setSelected(bool selected) {
    selected_ = selected;
    updateAndDisplay();
}

// The position changes only the outline, so a repaint is enough and the layout stays.
void QRVNButtonSimple::setSegmentedPosition(std::int64_t position) {
    segmentedPosition_ = position;
    setNeedsRedraw(true);
}

// False only clears the mark and does not cancel a repaint already requested.
void QRVNButtonSimple::setNeedsRedraw(bool needsRedraw) {
    needsRedraw_ = needsRedraw;
    if (needsRedraw)
        update();
}

// Tests isHidden(), not isVisible(), which is also false while a parent is hidden. The title and
// image would then count as absent when a size is asked for before the window shows.
bool QRVNButtonSimple::isTitleVisible() const { return textField_ && !textField_->isHidden(); }
bool QRVNButtonSimple::isImageVisible() const { return imageView_ && !imageView_->isHidden(); }

// The first call tells the parent that the size hint changed. The second places the content at
// once, since the button's own size may stay the same and bring no resize.
void QRVNButtonSimple::invalidateIntrinsicContentSize() {
    updateGeometry();
    updateConstraints();
}

// Title field and image view

void QRVNButtonSimple::lazyCreateTextField() {
    if (textField_)
        return;
    textField_ = new QRVNButtonTitleField(contentView_);
    // The field takes the theme's alignment from the start, so a left-aligned button's first title is left.
    textField_->setAlignment(theme_ ? theme_->contentAlignment : QRVNAlignCenter);
    if (theme_ && theme_->font)
        textField_->setFont(*theme_->font);
    // A child added to a parent that is already visible stays hidden until it is shown.
    textField_->show();
    updateTextFieldFormatting();
    updateConstraints();
}

void QRVNButtonSimple::lazyCreateImageView() {
    if (imageView_)
        return;
    imageView_ = new QRVNButtonImageView(contentView_);
    imageView_->show();
    updateImageForState();
    updateConstraints();
}

void QRVNButtonSimple::updateTextFieldFormatting() {
    if (!theme_)
        return;
    // Disabled wins over selected, and selected over hover or press. currentImageKey() uses the
    // same order, so title and image match.
    const QRVNButtonTheme& t = *theme_;
    if (disabled())
        updateTextFieldTextColor(t.textColorDisabled, t.textUnderline);
    else if (selected_)
        updateTextFieldTextColor(t.textColorActive, t.textUnderlineActive);
    else if (!textField_)
        return;
    else if (state() == QRVNButtonStateHover)
        updateTextFieldTextColor(t.textColorHover, t.textUnderlineHover);
    else if (state() == QRVNButtonStateActive)
        updateTextFieldTextColor(t.textColorActive, t.textUnderlineActive);
    else if (state() == QRVNButtonStateNormal)
        updateTextFieldTextColor(t.textColor, t.textUnderline);
}

void QRVNButtonSimple::updateTextFieldTextColor(const QColor& color, std::int64_t underline) {
    if (!textField_)
        return;
    textField_->setUnderlineStyle(underline);
    textField_->setTextColor(color);
}

QImage QRVNButtonSimple::colorImage(const QImage& image, int key) const {
    if (image.isNull() || !theme_)
        return {};
    const QColor colour = key == QRVNImageDisabled ? theme_->textColorDisabled
                          : key == QRVNImageHover  ? theme_->textColorHover
                          : key == QRVNImageActive ? theme_->textColorActive
                                                   : theme_->textColor;
    QImage tinted(image.size(), QImage::Format_ARGB32_Premultiplied);
    // With the ratio copied, drawing uses logical units: a 40 by 40 pixel image at ratio 2 is
    // filled as 20 by 20.
    tinted.setDevicePixelRatio(image.devicePixelRatio());
    // A new QImage holds undefined pixels, which would show through the transparent parts.
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.drawImage(QPointF(0, 0), image);
    // This mode keeps the alpha already drawn and paints colour only where there is some, so the
    // image acts as a stencil and soft edges stay soft. An opaque colour replaces the original one
    // fully.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), colour);
    return tinted;
}

void QRVNButtonSimple::renderImageMonochromeVersions() {
    if (imageMonochrome_.isNull())
        return;
    for (int key : {QRVNImageActive, QRVNImageHover, QRVNImageNormal, QRVNImageDisabled})
        imageVersions_.insert(key, colorImage(imageMonochrome_, key));
    updateImageForState();
}

int QRVNButtonSimple::currentImageKey() const {
    if (disabled())
        return QRVNImageDisabled;
    if (selected_)
        return QRVNImageActive;
    // Relies on the numbers of the normal, hover and active states being equal to the matching
    // image keys.
    return static_cast<int>(state());
}

void QRVNButtonSimple::updateImageForState() {
    // A key without a stored version yields a null image, for which the view paints nothing.
    if (imageView_)
        imageView_->setImage(imageVersions_.value(currentImageKey()));
}

// The hover cursor stays on the application's cursor stack exactly while the button is hovered or pressed;
// every push has its one pop, whatever order the state changes come in.
void QRVNButtonSimple::updateCursorForState() {
    const bool wanted = theme_ && theme_->hoverCursor && (state() == QRVNButtonStateActive || state() == QRVNButtonStateHover);
    // cursorPushed_ makes repeated calls harmless: going from hover to pressed pushes nothing new,
    // and leaving pops once.
    if (wanted && !cursorPushed_) {
        QGuiApplication::setOverrideCursor(*theme_->hoverCursor);
        cursorPushed_ = true;
    } else if (!wanted && cursorPushed_) {
        releaseHoverCursor();
    }
}

void QRVNButtonSimple::releaseHoverCursor() {
    if (!cursorPushed_)
        return;
    cursorPushed_ = false;
    // A button can outlive the application object, and then there is no cursor stack to pop from.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

// Hooks

void QRVNButtonSimple::handleClick(QMouseEvent* event) {
    QRVNButtonView::handleClick(event);
    // A click without a mouse event skips the event report but still counts as a click.
    if (delegate_) {
        if (event)
            sendEventToDelegate(event);
        // The delegate is fetched again because its handling of the event may have removed it.
        if (QRVNButtonDelegate* still = delegate_.get())
            still->buttonClicked(this);
    }
    // Runs after the delegate, so a container has already updated its selection when the child's
    // own action is performed.
    if (!action_.isEmpty())
        QRVNButtonAction::send(action_, target_, this);
}

void QRVNButtonSimple::updateAndDisplay() {
    // The base class goes first; the three updates below read the state it leaves.
    QRVNButtonView::updateAndDisplay();
    updateTextFieldFormatting();
    updateImageForState();
    updateCursorForState();
}

void QRVNButtonSimple::sendEventToDelegate(QEvent* event) {
    if (QRVNButtonDelegate* d = delegate_.get())
        d->buttonReceivedMouseEvent(this, event);
}

void QRVNButtonSimple::mouseDown(QMouseEvent* event) {
    // The base class has already handled the press when the delegate hears of it. A disabled
    // button reports nothing.
    QRVNButtonView::mouseDown(event);
    if (!disabled())
        sendEventToDelegate(event);
}

void QRVNButtonSimple::mouseDragged(QMouseEvent* event) {
    QRVNButtonView::mouseDragged(event);
    if (!disabled())
        sendEventToDelegate(event);
}

void QRVNButtonSimple::mouseUp(QMouseEvent* event) {
    QPointer<QRVNButtonSimple> guard(this);   // a click may close the window that holds the button
    QRVNButtonView::mouseUp(event);
    // The guard is tested first, as disabled() may not be called on a destroyed button.
    if (guard && !disabled())
        sendEventToDelegate(event);
}

void QRVNButtonSimple::mouseEntered(QEvent* event) {
    QRVNButtonView::mouseEntered(event);
    if (!disabled())
        sendEventToDelegate(event);
}

void QRVNButtonSimple::mouseExited(QEvent* event) {
    QRVNButtonView::mouseExited(event);
    if (!disabled())
        sendEventToDelegate(event);
}

void QRVNButtonSimple::hideEvent(QHideEvent* event) {
    QRVNButtonView::hideEvent(event);
    // A hidden button may get no leave event, so its cursor is taken back here.
    releaseHoverCursor();
}

// Drawing and layout

void QRVNButtonSimple::paintEvent(QPaintEvent* event) {
    if (!theme_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRVNButtonTheme& t = *theme_;
    // Painted from back to front, each layer over the one before. The title and image are child
    // widgets, so Qt paints them on top afterwards.
    if (t.drawsRim)
        t.drawRimForHost(this, painter);
    if (t.drawsGutter)
        t.drawGutterForHost(this, painter);
    if (t.drawsBackground)
        t.drawBackgroundForHost(this, painter, QRectF(event->rect()));
    if (t.drawsBorders)
        t.drawBorderForHost(this, painter);
    needsRedraw_ = false;
}

void QRVNButtonSimple::resizeEvent(QResizeEvent* event) {
    QRVNButtonView::resizeEvent(event);
    updateConstraints();
    setNeedsRedraw(true);
}

QSize QRVNButtonSimple::sizeHint() const {
    if (!theme_)
        return QSize(0, 0);
    const QMarginsF& p = theme_->padding;
    const bool hasTitle = isTitleVisible();
    const bool hasImage = isImageVisible();
    const QSize titleSize = hasTitle ? textField_->sizeHint() : QSize(0, 0);
    const QSize imageSize = hasImage ? imageView_->sizeHint() : QSize(0, 0);
    // Title and image sit side by side, so widths add up while the taller one sets the height.
    // Side paddings of 8, a title 40 wide, an image 16 wide and a spacing of 4 give 76. Fractions
    // are rounded up so that nothing is cut off.
    const double w = p.left() + p.right() + titleSize.width() + imageSize.width() + (hasTitle && hasImage ? theme_->imageSpacing : 0);
    const double h = p.top() + p.bottom() + std::max(titleSize.height(), imageSize.height());
    return QSize(qCeil(w), qCeil(h));
}

// Lets a layout squeeze the button below its content; updateConstraints() then narrows the parts.
QSize QRVNButtonSimple::minimumSizeHint() const { return QSize(0, 0); }

void QRVNButtonSimple::updateConstraints() {
    // Can be reached while the button is still being built, before there is anything to place.
    if (!contentView_ || !theme_)
        return;
    const QRVNButtonTheme& t = *theme_;
    const QMarginsF& p = t.padding;
    const bool hasTitle = isTitleVisible();
    const bool hasImage = isImageVisible();
    const QSizeF titleSize = hasTitle ? QSizeF(textField_->sizeHint()) : QSizeF(0, 0);
    const QSizeF imageSize = hasImage ? QSizeF(imageView_->sizeHint()) : QSizeF(0, 0);
    const double spacing = hasTitle && hasImage ? t.imageSpacing : 0;

    // Content view: centred and as wide as its content, or spanning the button inside the padding.
    const double available = std::max(0.0, width() - p.left() - p.right());
    const double contentNeed = titleSize.width() + imageSize.width() + spacing;
    double contentWidth;
    double contentX;
    if (t.contentAlignment == QRVNAlignCenter) {
        contentWidth = std::min(contentNeed, available);
        // Centres in the whole button, then keeps clear of the padding. At width 100 with 60 of
        // content, x is 20, but a left padding of 30 pushes it to 30. The inner max keeps the
        // upper bound from falling below the lower one, which std::clamp requires.
        contentX = std::clamp((width() - contentWidth) / 2, p.left(), std::max(p.left(), width() - p.right() - contentWidth));
    } else {
        // The content view takes all the room here, and the field's own alignment places the text
        // within it.
        contentWidth = available;
        contentX = p.left();
    }
    const double contentHeight = std::max(titleSize.height(), imageSize.height());
    // Centres on the full height; the top and bottom padding count only in sizeHint().
    const double contentY = (height() - contentHeight) / 2;
    contentView_->setGeometry(QRectF(contentX, contentY, contentWidth, contentHeight).toRect());

    // Image: at the left (or, with position 3, the right) of the content; spanning it without a title.
    QRectF imageRect;
    if (hasImage) {
        // Comes before the title, which takes what the image leaves. In a content width of 60, an
        // image 16 wide on the right starts at 44; with a spacing of 4 the title gets 0 to 40, or
        // 20 to 60 if the image is on the left.
        const double w = hasTitle ? std::min(imageSize.width(), contentWidth) : contentWidth;
        const double x = hasTitle && t.imagePosition == QRVNImageRight ? contentWidth - w : 0;
        imageRect = QRectF(x, (contentHeight - imageSize.height()) / 2, w, imageSize.height());
        imageView_->setGeometry(imageRect.toRect());
    }
    // Title: the rest of the content, at least the spacing away from the image.
    if (hasTitle) {
        double left = 0, right = contentWidth;
        if (hasImage && t.imagePosition == QRVNImageRight)
            right = imageRect.left() - spacing;
        else if (hasImage)
            left = imageRect.right() + spacing;
        // When the image and spacing use up the width, right falls below left, and the max turns
        // that into an empty field instead of a negative width.
        textField_->setGeometry(QRectF(left, (contentHeight - titleSize.height()) / 2, std::max(0.0, right - left), titleSize.height()).toRect());
    }
}
