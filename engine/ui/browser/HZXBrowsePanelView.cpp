/*
 * Lays out the browse view with two border strips and passes library, handlers and patch lists on
 * to it. The children are made in setup(), so the public setters call ensureSetUp() before they
 * use browseView_. Data flows from library_ through refreshData() into the view, which can also
 * ask for it as the data delegate. The ready callback is held until the view's notification
 * arrives, then used up.
 */
#include "engine/ui/browser/HZXBrowsePanelView.h"

#include "engine/model/library/HZXLibrary.h"
#include "engine/ui/browser/HZXBrowseView.h"

#include "engine/ui/HZXModuleBordersView.h"

#include <QResizeEvent>

namespace {

constexpr int kInset = 10;

} // namespace

HZXBrowsePanelView::HZXBrowsePanelView(HZXBrowsePanelDelegate* browsePanelDelegate, std::unique_ptr<HZXBrowsePage> page,
                                       QWidget* parent)
    : QRVNSetupView(parent), browsePanelDelegate_(browsePanelDelegate), page_(std::move(page))
{
}

HZXBrowsePanelView::~HZXBrowsePanelView()
{
    // The observer captures this, so it is dropped before the other members go.
    readyObservation_.reset();
}

void HZXBrowsePanelView::setup()
{
    // Hands over page_, which is empty afterwards; the view owns the page from here on.
    auto* view = new HZXBrowseView(browsePanelDelegate_, std::move(page_), this);
    view->ensureSetUp();
    browseView_ = view;
    view->setDataDelegate(this);
    // Below the page: the border's sides and top, the gutter on the sides.
    auto* bottom = QRVNSetupView::create<HZXModuleBordersView>(this);
    bottom->borders()->gutterEdgesToDraw = HZXEdgeBools{false, true, false, true};
    bottom->borders()->borderEdgesToDraw = HZXEdgeBools{true, true, false, true};
    bottomStrip_ = bottom;
    // Left of the page: the border's top and right, rounded at the bottom, no gutter.
    auto* left = QRVNSetupView::create<HZXModuleBordersView>(this);
    left->borders()->gutterEdgesToDraw = HZXEdgeBools{false, false, false, false};
    left->borders()->borderEdgesToDraw = HZXEdgeBools{true, false, false, true};
    left->borders()->cornerRadii = HZXCornerRadii{0.0, 0.0, 4.0, 2.0};
    leftStrip_ = left;
    readyObservation_ = QRVNNotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(HZX_BROWSE_VIEW_READY_NOTIFICATION), view, [this](const QRVNNotification&) {
            // Emptying the member before the call makes the handler run once and lets it install
            // another one.
            if (auto handler = std::exchange(readyHandler_, nullptr))
                handler();
        });
    layoutStrips();
}

void HZXBrowsePanelView::setReadyHandler(std::function<void()> handler)
{
    ensureSetUp();
    // The view posts its notification a single time, so a handler set afterwards would wait for
    // good unless called here. A null handler is accepted.
    if (browseView_ && browseView_->hasPostedReady()) {
        if (handler)
            handler();
        return;
    }
    readyHandler_ = std::move(handler);
}

void HZXBrowsePanelView::setOpenFilesHandler(std::function<void(const QStringList& paths)> handler)
{
    ensureSetUp();
    if (browseView_)
        browseView_->setOpenFilesHandler(std::move(handler));
}

void HZXBrowsePanelView::setLibrary(HZXLibrary* library)
{
    // The view must exist and hold the library before refreshData() sends it the list.
    ensureSetUp();
    library_ = library;
    if (browseView_)
        browseView_->setLibrary(library);
    refreshData();
}

void HZXBrowsePanelView::refreshData()
{
    // Without a library the view keeps the list it has.
    if (library_ && browseView_)
        browseView_->setPatches(library_->patchSummaries());
}

void HZXBrowsePanelView::setVisible(bool visible)
{
    // Qt remembers a focus request on a hidden widget until it is shown, so asking before the
    // panel is visible works.
    if (visible && browseView_)
        browseView_->setFocus(Qt::OtherFocusReason);
    QRVNSetupView::setVisible(visible);
}

void HZXBrowsePanelView::resizeEvent(QResizeEvent* event)
{
    QRVNSetupView::resizeEvent(event);
    layoutStrips();
}

void HZXBrowsePanelView::layoutStrips()
{
    const int w = width();
    const int h = height();
    // At 600 by 400 the page gets 590 by 390 at (10, 0), the bottom strip 590 by 9 at (10, 390)
    // and the left strip 10 by 399. qMax keeps sizes from going negative in a tiny panel.
    if (browseView_)
        browseView_->setGeometry(kInset, 0, qMax(0, w - kInset), qMax(0, h - kInset));
    if (bottomStrip_)
        bottomStrip_->setGeometry(kInset, qMax(0, h - kInset), qMax(0, w - kInset), kInset - 1);
    if (leftStrip_)
        leftStrip_->setGeometry(0, 0, kInset, qMax(0, h - 1));
}
