/*
 * Builds a title and a wrapped subtitle inside a fixed-size container, which is centred again on
 * every resize. The subtitle's height depends on its text, so setting the text is followed by a
 * new layout.
 */
#include "remote_ui/midi/QRVNRCMidiBrowseWelcomeView.h"

#include "foundation/extensions/QRVNFontExtensions.h"

QString QRVNRCMidiBrowseWelcomeSentence(const std::optional<QString>& appName) {
    // The insert carries its own leading space, so leaving it out leaves no double space: "Studio"
    // gives "button in Studio to map", and a missing or empty name gives "button to map".
    const QString where = (appName && !appName->isEmpty()) ? QStringLiteral(" in %1").arg(*appName) : QString();
    return QStringLiteral("Click a knob or button%1 to map it to a MIDI note or controller.").arg(where);
}

QRVNRCMidiBrowseWelcomeView::QRVNRCMidiBrowseWelcomeView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme,
                                                         QWidget* parent)
    : QWidget(parent), theme_(std::move(theme)) {
    setGeometry(frame);
    containerView_ = new QWidget(this);

    const QColor text = theme_ ? theme_->panelTextColor : QRVNRCTheme::grey(0.5);
    // Changes only the text colour in a copy of the label's palette, keeping its other colours;
    // without a theme the text is mid grey.
    auto colour = [&](QLabel* field) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::WindowText, text);
        field->setPalette(palette);
    };
    title_ = centeredTextField();
    title_->setParent(containerView_);
    QFont titleFont = title_->font();
    titleFont = QRVNFontExtensions::fontWithSize(titleFont, 14);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    title_->setText(QStringLiteral("MIDI Learn"));
    colour(title_);

    subtitle_ = centeredTextField();
    subtitle_->setParent(containerView_);
    subtitle_->setWordWrap(true);
    QFont subtitleFont = subtitle_->font();
    subtitleFont = QRVNFontExtensions::fontWithSize(subtitleFont, 13);
    subtitle_->setFont(subtitleFont);
    colour(subtitle_);
    updateSubtitle();
    layOut();
}

// The label is returned without a parent, so the caller must give it one or delete it.
QLabel* QRVNRCMidiBrowseWelcomeView::centeredTextField() {
    auto* field = new QLabel;
    field->setAutoFillBackground(false);
    field->setFrameShape(QFrame::NoFrame);
    field->setTextInteractionFlags(Qt::NoTextInteraction);
    field->setTextFormat(Qt::PlainText);  // names from files and devices are never markup
    field->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return field;
}

void QRVNRCMidiBrowseWelcomeView::updateSubtitle() {
    if (!subtitle_)
        return;
    // A longer sentence may wrap onto more lines, hence the layout right after the text is set.
    subtitle_->setText(QRVNRCMidiBrowseWelcomeSentence(theme_ ? theme_->appName : std::nullopt));
    layOut();
}

void QRVNRCMidiBrowseWelcomeView::layOut() {
    const QSize box = kContainerSize;
    // In a view smaller than the box the offsets turn negative and it overhangs both sides
    // equally: a width of 200 puts the 260 box at -30.
    containerView_->setGeometry((width() - box.width()) / 2, (height() - box.height()) / 2, box.width(), box.height());
    const int titleHeight = title_->sizeHint().height();
    title_->setGeometry(0, 0, box.width(), titleHeight);
    // The subtitle starts right below the title, with the height its text needs when wrapped at
    // the container's width.
    subtitle_->setGeometry(0, titleHeight, box.width(), subtitle_->heightForWidth(box.width()));
}

void QRVNRCMidiBrowseWelcomeView::resizeEvent(QResizeEvent*) { layOut(); }
