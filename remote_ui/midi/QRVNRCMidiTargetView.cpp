/*
 * Keeps a row's labels, indicator and triangle in step with a pulled view model and paints the
 * background behind them. A refresh request leads to refreshViewModel(), which stores the three
 * flags, and then to a repaint. Label colours, the indicator, the fill and the border all derive
 * from currentState(), so they agree as long as updateColors() runs after each change of a flag or
 * of the pointer state. layOut() places the children by hand, since the row has no Qt layout.
 */
#include "remote_ui/midi/QRVNRCMidiTargetView.h"

#include "foundation/extensions/QRVNFontExtensions.h"
#include "remote_ui/rc/QRVNRCMappednessIndicator.h"
#include "remote_ui/rc/QRVNRCTriangleImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
constexpr double kCornerRadius = 4;
constexpr int kTitleAfterIndicator = 8;
constexpr int kSubtitleAfterTitle = 4;
constexpr int kSubtitleBeforeTriangle = 8;
constexpr int kTriangleWidth = 9;

// Mouse events pass through the label, so a press on the text lands on the row, which does the
// click handling.
QLabel* plainField(QWidget* parent, Qt::Alignment alignment) {
    auto* field = new QLabel(parent);
    field->setAutoFillBackground(false);
    field->setFrameShape(QFrame::NoFrame);
    field->setTextInteractionFlags(Qt::NoTextInteraction);
    field->setTextFormat(Qt::PlainText);  // names from files and devices are never markup
    field->setAlignment(alignment | Qt::AlignVCenter);
    field->setAttribute(Qt::WA_TransparentForMouseEvents);
    return field;
}

// Without a colour the label keeps the one it had. Only the text role of the palette is replaced.
void setTextColor(QLabel* field, const std::optional<QColor>& color) {
    if (!color)
        return;
    QPalette palette = field->palette();
    palette.setColor(QPalette::WindowText, *color);
    field->setPalette(palette);
}
} // namespace

QRVNRCMidiTargetView::QRVNRCMidiTargetView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme, QWidget* parent)
    : QRVNButtonView(parent), theme_(std::move(theme)), refresh_(this, [this] {
          // The pull has to come first, so that the repaint uses the new flags.
          refreshViewModel();
          update();
      }) {
    setGeometry(frame);
    disclosureIndicator_ = plainField(this, Qt::AlignRight);
    disclosureIndicator_->hide();

    mappednessIndicator_ = new QRVNRCMappednessIndicator(theme_, this);
    mappednessIndicator_->setAttribute(Qt::WA_TransparentForMouseEvents);

    subtitleFont_ = font();
    subtitleFont_ = QRVNFontExtensions::fontWithSize(subtitleFont_, 12);
    subtitleItalicFont_ = subtitleFont_;
    subtitleItalicFont_.setItalic(true);

    titleField_ = plainField(this, Qt::AlignLeft);
    QFont titleFont = font();
    titleFont = QRVNFontExtensions::fontWithSize(titleFont, 14);
    titleField_->setFont(titleFont);
    subtitleField_ = plainField(this, Qt::AlignRight);
    subtitleField_->setFont(subtitleFont_);
    // Styled once by hand, because refreshViewModel() skips these calls when no flag differs from
    // the defaults. All four children must exist by now: updateSubtitleField() ends in layOut(),
    // which dereferences each of them.
    updateSubtitleField();
    updateColors();
    layOut();
}

QRVNRCMidiTargetView::~QRVNRCMidiTargetView() = default;

void QRVNRCMidiTargetView::setQueryViewModel(QRVNRCMidiTargetViewModelQuery query) {
    queryViewModel_ = std::move(query);
    setNeedsDisplay();
}

// The base class's single state value is read as 2 for hovered and 1 for pressed, so a pressed row
// never counts as hovered too.
QRVNRCTargetControlState QRVNRCMidiTargetView::currentState() const {
    QRVNRCTargetControlState state = QRVNRCTargetControlDefaultState();
    state.target.mapped = mapped_;
    state.target.selected = selected_;
    state.target.info = infoHighlight_;
    state.hovered = this->state() == 2;
    state.active = this->state() == 1;
    return state;
}

QRectF QRVNRCMidiTargetView::drawableRect() const {
    return QRectF(rect()).adjusted(0, kVerticalInset, 0, -kVerticalInset);
}

QSize QRVNRCMidiTargetView::sizeHint() const {
    // The indicator sets the height: padding and inset above and below it.
    const int height = int(kPadding.top + kPadding.bottom + 2 * kVerticalInset) + QRVNRCMappednessIndicator::kSize;
    // With the present constants this is 13 + 13 + 2 * 2 = 30 plus the indicator's size. The width
    // of -1 states no preference.
    return QSize(-1, height);
}

// isHidden() is also true for a new row that has not been shown yet. The explicit flag tells the
// two cases apart, so a new row still gets its first pull.
void QRVNRCMidiTargetView::setNeedsDisplay() {
    // A row someone hid (taken off the page, waiting to be freed) pulls nothing; showing it again pulls.
    if (testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden())
        return;
    refresh_.request();
}

// Without a query the row falls back to empty texts and cleared flags. Texts are applied on each
// pull, fonts and colours only when a flag differs.
void QRVNRCMidiTargetView::refreshViewModel() {
    const QRVNRCMidiTargetViewModel model = queryViewModel_ ? queryViewModel_() : QRVNRCMidiTargetViewModel::defaultViewModel();
    titleField_->setText(model.title);
    subtitleField_->setText(model.subtitle);
    // The title's width follows its text, so the layout is redone even when the flags stay the
    // same.
    layOut();
    const bool changed = model.selected != selected_ || model.mapped != mapped_ || model.info != infoHighlight_;
    selected_ = model.selected;
    mapped_ = model.mapped;
    infoHighlight_ = model.info;
    if (!changed)
        return;
    updateSubtitleField();
    updateColors();
}

// A mapped row shows its subtitle upright, a selected unmapped row shows it in italics, and a row
// that is neither hides it. The font changes the label's size hint, hence the new layout.
void QRVNRCMidiTargetView::updateSubtitleField() {
    subtitleField_->setVisible(selected_ || mapped_);
    subtitleField_->setFont(mapped_ ? subtitleFont_ : subtitleItalicFont_);
    layOut();
}

void QRVNRCMidiTargetView::updateColors() {
    if (!theme_)
        return;
    const QRVNRCTargetControlState state = currentState();
    const std::optional<QColor> color = theme_->foregroundColorForTargetControlState(state);
    mappednessIndicator_->setState(state);
    setTextColor(titleField_, color);
    setTextColor(subtitleField_, color);
    if (!selected_) {
        disclosureIndicator_->hide();
        return;
    }
    const QColor triangleColor = color.value_or(QColor(Qt::white));
    // Triangles are cached by RGBA value, so going back to an earlier colour, as after a hover,
    // draws no new image.
    auto cached = disclosureIndicatorImages_.find(triangleColor.rgba());
    if (cached == disclosureIndicatorImages_.end())
        cached = disclosureIndicatorImages_.insert(triangleColor.rgba(), QRVNRCTriangleRightWithColor(triangleColor));
    disclosureIndicator_->setPixmap(QPixmap::fromImage(*cached));
    disclosureIndicator_->show();
}

void QRVNRCMidiTargetView::layOut() {
    const int w = width(), h = height();
    const int top = int(kPadding.top + kVerticalInset);
    const int bottom = int(kPadding.bottom + kVerticalInset);
    // Top and bottom each take 13 + 2 = 15, so a row 50 high leaves 20. A row shorter than 30
    // gives 0 rather than a negative height.
    const int room = std::max(0, h - top - bottom);
    // Centres on the full height, which matches the padded band only while the top and bottom
    // padding are equal. A label 16 high in a row of 50 starts at 17.
    auto centred = [&](int x, int width, int height) {
        const int fitted = std::min(height, room);
        return QRect(x, (h - fitted) / 2, width, fitted);
    };
    const int indicator = QRVNRCMappednessIndicator::kSize;
    mappednessIndicator_->setGeometry(int(kPadding.left), top + (room - std::min(indicator, room)) / 2, indicator,
                                      std::min(indicator, room));

    const QSize triangle(8, 12);
    disclosureIndicator_->setGeometry(centred(w - int(kPadding.right) - triangle.width(), triangle.width(), triangle.height()));

    const int titleX = int(kPadding.left) + indicator + kTitleAfterIndicator;
    const QSize titleSize = titleField_->sizeHint();
    // Space for the triangle is kept even while it is hidden, so selecting a row does not shift
    // the subtitle's right edge. At width 300 that edge is 300 - 15 - 8 - 9 = 268, and the
    // triangle starts at 277.
    const int subtitleRight = w - int(kPadding.right) - kSubtitleBeforeTriangle - kTriangleWidth;
    // The title gets its wanted width first and the subtitle takes what is left. A very long title
    // stops 4 short of the subtitle's right edge, which leaves the subtitle a width of 0.
    const int titleWidth = std::max(0, std::min(titleSize.width(), subtitleRight - kSubtitleAfterTitle - titleX));
    titleField_->setGeometry(centred(titleX, titleWidth, titleSize.height()));
    const int subtitleX = titleX + titleWidth + kSubtitleAfterTitle;
    subtitleField_->setGeometry(centred(subtitleX, std::max(0, subtitleRight - subtitleX), subtitleField_->sizeHint().height()));
}

void QRVNRCMidiTargetView::handleClick(QMouseEvent* event) {
    QRVNButtonView::handleClick(event);
    if (clickHandler_)
        clickHandler_();
}

// Recolours from the stored flags and the current pointer state; the view model is not pulled.
void QRVNRCMidiTargetView::updateAndDisplay() {
    QRVNButtonView::updateAndDisplay();
    updateColors();
}

void QRVNRCMidiTargetView::paintEvent(QPaintEvent*) {
    if (!theme_)
        return;
    const QRVNRCTargetControlState state = currentState();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = drawableRect();
    const QColor background = theme_->backgroundColorForTargetControlState(state).value_or(theme_->panelRecessedColor);
    QPainterPath fill;
    fill.addRoundedRect(area, kCornerRadius, kCornerRadius);
    painter.fillPath(fill, background);
    if (const auto border = theme_->borderColorForTargetControlState(state)) {
        painter.setPen(QPen(*border, 1));
        // A pen 1 wide is centred on its path, so moving the path in by half a unit keeps the
        // whole border inside the filled area.
        painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    }
}

void QRVNRCMidiTargetView::resizeEvent(QResizeEvent*) { layOut(); }

// Makes up for the requests that setNeedsDisplay() dropped while the row was hidden.
void QRVNRCMidiTargetView::showEvent(QShowEvent*) { setNeedsDisplay(); }
