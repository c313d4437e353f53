#include "engine/ui/browser/HZXBrowsePanelView.h"

#include "engine/model/library/HZXLibrary.h"
#include "engine/ui/browser/HZXBrowseView.h"

#include <QPainter>
#include <QResizeEvent>

namespace {

constexpr int kInset = 10;

// A strip of module border beside the page: the bevel's light line along its open edges.
class BorderStrip : public QWidget {
public:
    BorderStrip(bool bottom, QWidget* parent) : QWidget(parent), bottom_(bottom) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(38, 38, 40));
        painter.setPen(QColor(70, 70, 74));
        if (bottom_) {
            painter.drawLine(0, 0, 0, height() - 1);
            painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
        } else {
            painter.drawLine(width() - 1, 0, width() - 1, height() - 3);
        }
        painter.drawLine(0, 0, width() - 1, 0);
    }

private:
    bool bottom_;
};

} // namespace

HZXBrowsePanelView::HZXBrowsePanelView(HZXBrowsePanelDelegate* browsePanelDelegate, std::unique_ptr<HZXBrowsePage> page,
                                       QWidget* parent)
    : QRVNSetupView(parent), browsePanelDelegate_(browsePanelDelegate), page_(std::move(page))
{
}

HZXBrowsePanelView::~HZXBrowsePanelView()
{
    readyObservation_.reset();
}

void HZXBrowsePanelView::setup()
{
    auto* view = new HZXBrowseView(browsePanelDelegate_, std::move(page_), this);
    view->ensureSetUp();
    browseView_ = view;
    view->setDataDelegate(this);
    bottomStrip_ = new BorderStrip(true, this);
    leftStrip_ = new BorderStrip(false, this);
    readyObservation_ = QRVNNotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(HZX_BROWSE_VIEW_READY_NOTIFICATION), view, [this](const QRVNNotification&) {
            if (auto handler = std::exchange(readyHandler_, nullptr))
                handler();
        });
    layoutStrips();
}

void HZXBrowsePanelView::setReadyHandler(std::function<void()> handler)
{
    ensureSetUp();
    if (browseView_ && browseView_->hasPostedReady()) {
        if (handler)
            handler();
        return;
    }
    readyHandler_ = std::move(handler);
}

void HZXBrowsePanelView::setLibrary(HZXLibrary* library)
{
    ensureSetUp();
    library_ = library;
    if (browseView_)
        browseView_->setLibrary(library);
    refreshData();
}

void HZXBrowsePanelView::refreshData()
{
    if (library_ && browseView_)
        browseView_->setPatches(library_->patchSummaries());
}

void HZXBrowsePanelView::setVisible(bool visible)
{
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
    if (browseView_)
        browseView_->setGeometry(kInset, 0, qMax(0, w - kInset), qMax(0, h - kInset));
    if (bottomStrip_)
        bottomStrip_->setGeometry(kInset, qMax(0, h - kInset), qMax(0, w - kInset), kInset - 1);
    if (leftStrip_)
        leftStrip_->setGeometry(0, 0, kInset, qMax(0, h - 1));
}
