/*
 * Creates the window's child widgets, lays them out again on every resize, paints the background
 * and a two-line rounded frame, and takes file drops. Until setup() has run, the child pointers
 * are null and layoutChildren() does nothing. The drag handlers and the painting share
 * isDropTarget_: an acceptable drag sets it, leaving or dropping clears it, and a change repaints
 * the frame. Dropped URLs go through the same two path filters that admitted the drag, then to the
 * openFiles_ callback, whose answer decides whether the drop is accepted.
 */
#include "app/shell/VexelWindowContentView.h"

#include "app/shell/VexelRackContainerView.h"
#include "app/modules/base/VexelModuleContainerView.h"
#include "app/look/VexelTheme.h"
#include "engine/model/HZXGlobalSettings.h"
#include "engine/render/display/HZXMainPreviewView.h"
#include "foundation/utils/QRVNColor.h"
#include "foundation/views/QRVNTitleBarView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

VexelWindowContentView::VexelWindowContentView(QWidget* parent) : QRVNSetupView(parent) {}

// createWindowContainer() gives the container ownership of the window, which previewView_ also
// holds by shared_ptr. This body runs before the base class deletes the child widgets, so
// detaching here leaves the shared_ptr as sole owner and prevents a double delete.
VexelWindowContentView::~VexelWindowContentView() {
    // The preview window belongs to its container widget's window handle only while it is embedded.
    if (previewView_) previewView_->setParent(static_cast<QWindow*>(nullptr));
}

void VexelWindowContentView::setup() {
    isDropTarget_ = false;
    titleBar_ = QRVNSetupView::create<QRVNTitleBarView>(this);
    titleBar_->setZoomEnabled(false);
    // Behind the rack area, the toolbar's panel; above it, the borders of the panel around the preview.
    // Both draw borders only and take no mouse input.
    toolbarPanel_ = backgroundPanel(QRect(0, 1, 796, 87), {false, false, true, true}, {false, false, true, true}, {5, 0, 0, 0});
    // Siblings stack in order of creation, so this must stay between the creation of the two
    // panels.
    containerView_ = QRVNSetupView::create<VexelRackContainerView>(this);
    containerView_->setObjectName(QStringLiteral("rackContainer"));
    previewPanel_ = backgroundPanel(QRect(796, 1, 374, 301), {false, true, true, false}, {false, false, true, false}, {0, 5, 0, 1});
    previewView_ = HZXOpenGLView::create<HZXMainPreviewView>();
    previewContainer_ = QWidget::createWindowContainer(previewView_.get(), containerView_);
    previewContainer_->setObjectName(QStringLiteral("preview"));
    setAcceptDrops(true);
    layoutChildren();
}

VexelModuleContainerView* VexelWindowContentView::backgroundPanel(const QRect& frame, HZXEdgeBools borders, HZXEdgeBools gutters,
                                                                  HZXCornerRadii radii) {
    auto* panel = new VexelModuleContainerView(this);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->setGeometry(frame);
    panel->borders().borderEdgesToDraw = borders;
    panel->borders().gutterEdgesToDraw = gutters;
    panel->borders().cornerRadii = radii;
    return panel;
}

void VexelWindowContentView::resizeEvent(QResizeEvent* event) {
    QRVNSetupView::resizeEvent(event);
    layoutChildren();
}

void VexelWindowContentView::layoutChildren() {
    // A resize can arrive before setup(); the title bar, created first there, stands for all the
    // children used below.
    if (!titleBar_) return;
    titleBar_->setGeometry(0, 0, width(), kTitleBarHeight);
    containerView_->setGeometry(0, kTitleBarHeight, width(), height() - kTitleBarHeight);
    // Coordinates are relative to the rack area, not the window. At a width of 1170 the preview
    // starts at 1170 - 13 - 352 = 805, 9 pixels inside the preview panel's left edge at 796.
    previewContainer_->setGeometry(containerView_->width() - kPreviewRightInset - kPreviewWidth, 0, kPreviewWidth,
                                   kPreviewHeight);
    previewContainer_->raise();
}

void VexelWindowContentView::setIsDropTarget(bool target) {
    if (target == isDropTarget_) return;
    isDropTarget_ = target;
    update();
}

void VexelWindowContentView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath clip;
    clip.addRoundedRect(bounds, 4, 4);
    p.setClipPath(clip);
    const QImage& pattern = VexelTheme::panelBackgroundPattern();
    if (!pattern.isNull())
        p.fillRect(event->rect(), QBrush(pattern));
    else
        p.fillRect(event->rect(), VexelTheme::color(VexelTheme::kPanelBackgroundColor));

    // QRect::right() is left + width - 1, so right() - 3 begins the last four columns: 1166 to
    // 1169 for a width of 1170. The same holds for bottom().
    const QRect r = rect();
    const QRegion edges = QRegion(QRect(r.left(), r.top(), 4, r.height())) + QRegion(QRect(r.right() - 3, r.top(), 4, r.height())) +
                          QRegion(QRect(r.left(), r.bottom() - 3, r.width(), 4)) + QRegion(QRect(r.left(), r.top(), r.width(), 4));
    // Repaints confined to the interior need only the background; the frame lies wholly within
    // these strips.
    if (!event->region().intersects(edges)) return;
    p.setClipping(false);
    const QColor selected = VexelTheme::color(VexelTheme::kSelectedColor);
    const QColor background = VexelTheme::color(VexelTheme::kPanelBackgroundColor);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(isDropTarget_ ? QRVNColor::darken(selected, 0.1) : QRVNColor::darken(background, 0.3), 1));
    // The half-pixel inset centres the 1-pixel pen on the outermost pixels; without it the line
    // would straddle the widget's edge. The second line sits one pixel further in, with the radius
    // reduced to match.
    p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(QPen(isDropTarget_ ? selected : QRVNColor::lighten(background, 0.1), 1));
    p.drawRoundedRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
}

QStringList VexelWindowContentView::patchPackagePaths(const QList<QUrl>& urls) {
    const QString suffix = QString::fromStdString(HZXGlobalSettings::patchExtension());
    QStringList paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        const QFileInfo info(url.toLocalFile());
        // suffix() is the part after the last dot, without the dot, and the comparison is
        // case-sensitive, unlike that for archives.
        if (info.isDir() && info.suffix() == suffix) paths.append(info.absoluteFilePath());
    }
    return paths;
}

QStringList VexelWindowContentView::patchArchivePaths(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isFile() && info.suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0) paths.append(info.absoluteFilePath());
    }
    return paths;
}

void VexelWindowContentView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() && (!patchPackagePaths(event->mimeData()->urls()).isEmpty() ||
                                         !patchArchivePaths(event->mimeData()->urls()).isEmpty())) {
        setIsDropTarget(true);
        // Copy replaces whatever action the source proposed, so it is not told that its files were
        // moved.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void VexelWindowContentView::dragLeaveEvent(QDragLeaveEvent* event) {
    setIsDropTarget(false);
    event->accept();
}

QStringList VexelWindowContentView::droppedFilePaths(const QList<QUrl>& urls) {
    QStringList paths;
    if (patchPackagePaths(urls).isEmpty() && patchArchivePaths(urls).isEmpty()) return paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile()) paths.append(QFileInfo(url.toLocalFile()).absoluteFilePath());
    return paths;
}

void VexelWindowContentView::dropEvent(QDropEvent* event) {
    // A drop is not followed by a leave event, so the highlight has to be cleared here, whether or
    // not the files are taken.
    setIsDropTarget(false);
    // Every file of a drop with a patch package goes to the open-files path, which says what it refuses.
    const QStringList paths = event->mimeData()->hasUrls() ? droppedFilePaths(event->mimeData()->urls()) : QStringList();
    // Testing openFiles_ first matters: calling an empty std::function throws.
    if (!paths.isEmpty() && openFiles_ && openFiles_(paths)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}
