/*
 * Builds a label, a text link and four arrow images once, then places them by hand on each resize.
 * The link's address comes from a process-wide function that the application installs. It is asked
 * on show, to enable or disable the link, and again on click, so a click uses the current answer.
 */
#include "engine/ui/HZXSnapshotPadMessageView.h"

#include "engine/ui/HZXControlLabelView.h"
#include "engine/ui/HZXModuleBorders.h"
#include "engine/ui/HZXTheme.h"
#include "widgets/button/QRVNButtonSimple.h"
#include "widgets/button/QRVNButtonTheme.h"

#include <QDesktopServices>
#include <QPainter>

#include <mutex>

namespace {

std::mutex helpPageLocatorMutex;
HZXSnapshotPadMessageView::HelpPageLocator& helpPageLocator() {
    static HZXSnapshotPadMessageView::HelpPageLocator locator;
    return locator;
}

QColor lightened(const QColor& colour, double amount) {
    // Each channel is capped at 1, so 0.95 lightened by 0.1 gives 1; alpha is kept.
    return QColor::fromRgbF(std::min(1.0f, float(colour.redF() + amount)), std::min(1.0f, float(colour.greenF() + amount)),
                            std::min(1.0f, float(colour.blueF() + amount)), colour.alphaF());
}

}  // namespace

HZXSnapshotPadMessageView::HZXSnapshotPadMessageView(QWidget* parent) : QWidget(parent) {
    HZXControlLabelViewOptions options;
    options.fontSize = 15;
    options.textColor = HZXTheme::color(QString::fromLatin1(kHZXThemeWhite));
    options.label = QStringLiteral("Save a Snapshot before\nusing the XY-Pad");
    label_ = HZXControlLabelView::controlWithViewOptions(options);
    label_->setParent(this);
    label_->setWordWrap(false);
    label_->setAlignment(Qt::AlignCenter);

    auto theme = QRVNButtonTheme::linkTheme();
    theme->textUnderline = theme->textUnderlineHover = theme->textUnderlineActive = QRVNUnderlineNone;
    theme->font = HZXTheme::buttonBaseTheme()->font;
    theme->textColor = HZXTheme::color(QString::fromLatin1(kHZXThemePanelTextColor));
    // Each state builds on the one before: hover adds 0.1 to the base colour, active 0.2 in all.
    theme->textColorHover = lightened(theme->textColor, 0.1);
    theme->textColorActive = lightened(theme->textColorHover, 0.1);
    helpLink_ = new QRVNButtonSimple(theme, this);
    helpLink_->setTitle(QStringLiteral("Read how to do that"));
    helpLink_->setDelegate(this);

    for (int i = 0; i < 4; ++i) {
        // The index runs clockwise from the top left, so 2 is bottom right and 3 bottom left,
        // unlike the pad's slot order.
        const bool right = i == 1 || i == 2;
        const bool top = i < 2;
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The enclosing block ends the painter before the image is turned into a pixmap.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(HZXTheme::color(QString::fromLatin1(kHZXThemeWhite)));
            if (top) {
                drawUpArrowInRect(painter, QRectF(0, 0, 10, 10));
            } else {
                drawDownArrowInRect(painter, QRectF(0, 0, 10, 10));
            }
        }
        auto* arrow = new QLabel(this);
        arrow->setPixmap(QPixmap::fromImage(image));
        arrow->resize(10, 10);
        // layOut() reads these two properties back to find the arrow's corner.
        arrow->setProperty("right", right);
        arrow->setProperty("top", top);
        arrowViews_[size_t(i)] = arrow;
    }
    // An explicit hide keeps the arrows from appearing along with this view when it is shown.
    setSavingAllowed(false);
}

void HZXSnapshotPadMessageView::setSavingAllowed(bool allowed) {
    savingAllowed_ = allowed;
    for (QLabel* arrow : arrowViews_) arrow->setVisible(allowed);
}

QUrl HZXSnapshotPadMessageView::helpPageURL() {
    HelpPageLocator locator;
    {
        // The locator is copied under the lock and called after it is released, so one that calls
        // setHelpPageLocator() itself does not deadlock.
        std::lock_guard<std::mutex> lock(helpPageLocatorMutex);
        locator = helpPageLocator();
    }
    return locator ? locator() : QUrl();
}

void HZXSnapshotPadMessageView::setHelpPageLocator(HelpPageLocator locator) {
    std::lock_guard<std::mutex> lock(helpPageLocatorMutex);
    helpPageLocator() = std::move(locator);
}

void HZXSnapshotPadMessageView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    helpLink_->setEnabled(!helpPageURL().isEmpty());
}

void HZXSnapshotPadMessageView::buttonClicked(QRVNButtonSimple*) { helpLinkClickHandler(); }

void HZXSnapshotPadMessageView::helpLinkClickHandler() {
    const QUrl url = helpPageURL();
    if (url.isValid() && !url.isEmpty()) QDesktopServices::openUrl(url);
}

void HZXSnapshotPadMessageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void HZXSnapshotPadMessageView::layOut() {
    const int w = width(), h = height();
    const QSize fit = label_->sizeHint();
    // The 70 points left free on each side clear the arrows, which reach 64 points in. At a width
    // of 300 the label gets 160.
    const int labelWidth = std::max(w - 140, 0);
    label_->setGeometry(70, h / 2 - 10 - fit.height() / 2, labelWidth, fit.height());
    const QSize link = helpLink_->sizeHint();
    // QRect's bottom() is the last row inside it, so adding 1 puts the link directly under the
    // label.
    helpLink_->setGeometry(70 + labelWidth / 2 - link.width() / 2, label_->geometry().bottom() + 1, link.width(), link.height());
    for (QLabel* arrow : arrowViews_) {
        const bool right = arrow->property("right").toBool();
        const bool top = arrow->property("top").toBool();
        arrow->move(right ? w - 54 - 10 : 54, top ? 8 : h - 8 - 10);
    }
}
