/*
 * Paints a flat panel with a centred label, and its constructor queues one ready notice that
 * carries the panel itself.
 */
#include "app/shell/VexelBrowsePlaceholder.h"

#include "app/shell/VexelTheme.h"
#include "foundation/extensions/QRVNNotificationCenter.h"
#include "foundation/utils/QRVNDispatch.h"

#include <QPainter>
#include <QPointer>

VexelBrowsePlaceholder::VexelBrowsePlaceholder(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("browsePanel"));
    // Queuing leaves the creator time to finish its setup before the notice goes out, and the
    // guarded pointer drops the notice if the panel is destroyed first.
    QPointer<VexelBrowsePlaceholder> self(this);
    QRVNDispatch::dispatchAsyncToMainQueue([self] {
        if (self) QRVNNotificationCenter::defaultCenter().post(QString::fromLatin1(HZX_BROWSE_VIEW_READY_NOTIFICATION), self);
    });
}

void VexelBrowsePlaceholder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), VexelTheme::color(VexelTheme::kPanelBackgroundColor));
    p.setPen(VexelTheme::color(VexelTheme::kPanelTextColor));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Patch library"));
}
