/*
 * Answers a right-click with a menu built by the provider, or with nothing.
 */
#include "foundation/views/QRVNWebViewEngineView.h"

#include <QContextMenuEvent>
#include <QMenu>

QRVNWebViewEngineView::QRVNWebViewEngineView(QWidget* parent) : QWebEngineView(parent)
{
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void QRVNWebViewEngineView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    QMenu* menu = provider_ ? provider_(this) : nullptr;
    if (!menu)
        return;
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
