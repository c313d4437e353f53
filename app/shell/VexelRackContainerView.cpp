/*
 * Builds the toolbar row over the rack and lays it out together with the browse panel. setup makes
 * the widgets once and ends in placeToolbar, the one place that computes geometry. setBrowseView
 * and resizeEvent go through the same method, so a new panel or a new size gives the same layout.
 * Until setup has run, logo_ is null and placement does nothing, so a browse panel set early is
 * just kept and gets its place when setup finishes.
 */
#include "app/shell/VexelRackContainerView.h"

#include "app/look/VexelResources.h"
#include "app/look/VexelTheme.h"
#include "foundation/extensions/QRVNFontExtensions.h"
#include "widgets/button/QRVNButtonRoundedTheme.h"
#include "widgets/button/QRVNButtonSimple.h"
#include "widgets/button/QRVNSegmentedButton.h"
#include "widgets/button/QRVNToggleButton.h"

#include <QLabel>

#include <algorithm>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

VexelRackContainerView::VexelRackContainerView(QWidget* parent) : HZXRackContainerView(parent) {}

QImage VexelRackContainerView::remoteControlImage() {
    QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before the antialiased edges are
    // blended onto it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addEllipse(QRectF(1, 1, 16, 16));
    QPainterPath hole;
    // The flip gives y = 18 - 11 - 3 = 4, so the hole covers x 11 to 14 and y 4 to 7, in the upper
    // right of the disc.
    hole.addEllipse(QRectF(11, 18 - 11 - 3, 3, 3));  // y up in the drawing's own coordinates
    p.fillPath(path.subtracted(hole), Qt::black);
    return image;
}

void VexelRackContainerView::setup() {
    HZXRackContainerView::setup();

    logo_ = new QLabel(this);
    logo_->setPixmap(QPixmap::fromImage(VexelResources::image(QStringLiteral("toolbarLogo"))));
    logo_->setAcceptDrops(false);

    auto base = VexelTheme::buttonBaseTheme();
    // A theme without a font falls back to the default QFont. Font and padding are set before any
    // button receives the theme.
    base->font = QRVNFontExtensions::fontWithSize(base->font.value_or(QFont()), 14);
    base->padding = QMarginsF(10, 8, 10, 8);

    navigationButtons_ = QRVNSegmentedButton::buttonWithTitles<QRVNSegmentedButton>(
        {QStringLiteral("BROWSE"), QStringLiteral("KNOBS"), QStringLiteral("PATCH")});
    navigationButtons_->setParent(this);
    for (QRVNButtonSimple* segment : navigationButtons_->children()) segment->setTheme(base);
    navigationButtons_->setAllowsDeselection(false);

    auto imageButton = [&](const char* image, const char* tip) {
        auto* button = QRVNButtonSimple::buttonWithTheme(base);
        button->setParent(this);
        button->setImageMonochrome(VexelResources::image(QString::fromLatin1(image)));
        button->setToolTip(QString::fromLatin1(tip));
        return button;
    };
    saveButton_ = imageButton("iconSave", "Save the current patch");
    duplicateButton_ = imageButton("iconCopy", "Make a duplicate of the current patch");
    rcButton_ = QRVNButtonSimple::buttonWithTheme<QRVNToggleButton>(base);
    rcButton_->setParent(this);
    rcButton_->setImageMonochrome(remoteControlImage());
    rcButton_->setToolTip(QStringLiteral("Remote Control"));
    helpButton_ = imageButton("iconHelp", "Open Vexel Guide");
    placeToolbar();
}

void VexelRackContainerView::setBrowseView(QWidget* view) {
    browseView_ = view;
    if (view) view->setParent(this);
    placeToolbar();
}

void VexelRackContainerView::resizeEvent(QResizeEvent* event) {
    HZXRackContainerView::resizeEvent(event);
    placeToolbar();
}

void VexelRackContainerView::placeToolbar() {
    // A resize can arrive before setup has made the widgets; the logo is made first there and
    // stands for all of them.
    if (!logo_) return;
    // At 1000 x 700 the panel gets x 0, y 62, width 626 and height 638. The clamps keep a view
    // smaller than the insets from giving negative sizes.
    if (browseView_)
        browseView_->setGeometry(0, kBrowseTopInset, std::max(0, width() - kBrowseRightInset),
                                 std::max(0, height() - kBrowseTopInset));
    const QSize logoSize = logo_->sizeHint();
    logo_->setGeometry(20, 10, logoSize.width(), logoSize.height());
    // The common centre line of the buttons, 2 above the logo's middle: a logo 30 high gives 10 +
    // 15 - 2 = 23.
    const int centre = 10 + logoSize.height() / 2 - 2;
    // QRect::right() is the last column inside the rectangle, hence the + 1 before the gap of 16.
    // A logo 100 wide puts the first button at 119 + 1 + 16 = 136.
    int x = logo_->geometry().right() + 1 + 16;
    // Each call moves x past the widget it placed, so the order of the calls is the order on
    // screen.
    auto place = [&](QWidget* w, int gap) {
        const QSize s = w->sizeHint();
        w->setGeometry(x, centre - s.height() / 2, s.width(), s.height());
        x += s.width() + gap;
    };
    place(navigationButtons_, 4);
    place(saveButton_, 4);
    place(duplicateButton_, 4);
    place(rcButton_, 4);
    place(helpButton_, 0);
    // Raised on each pass, because a browse panel parented later would otherwise stack above the
    // toolbar.
    for (QWidget* w : {static_cast<QWidget*>(logo_), static_cast<QWidget*>(navigationButtons_),
                       static_cast<QWidget*>(saveButton_), static_cast<QWidget*>(duplicateButton_),
                       static_cast<QWidget*>(rcButton_), static_cast<QWidget*>(helpButton_)})
        w->raise();
}
