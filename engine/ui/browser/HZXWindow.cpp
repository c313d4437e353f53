#include "engine/ui/browser/HZXWindow.h"

#include "engine/ui/browser/HZXBrowseView.h"

#include <QApplication>
#include <QKeyEvent>

HZXWindow::HZXWindow(QWidget* parent) : QRVNWindow(parent) {}

HZXWindow::~HZXWindow()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void HZXWindow::setup()
{
    QRVNWindow::setup();
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // Key presses inside the page go to the engine's own widgets: the filter sees them first.
    qApp->installEventFilter(this);
}

HZXBrowseView* HZXWindow::browseViewAncestor(QObject* object)
{
    for (QObject* node = object; node; node = node->parent()) {
        if (auto* view = dynamic_cast<HZXBrowseView*>(node))
            return view;
        if (auto* widget = qobject_cast<QWidget*>(node); widget && widget->isWindow())
            return nullptr;
    }
    return nullptr;
}

bool HZXWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QRVNWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* receiver = static_cast<QWidget*>(watched);
    // Backspace deletes the selected patches, except while the page's filter field is being typed in (the page
    // then takes text input).
    const bool editing = receiver->inputMethodQuery(Qt::ImEnabled).toBool();
    const bool routed = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                        (key->key() == Qt::Key_Backspace && !editing);
    if (!routed || receiver->window() != this)
        return QRVNWindow::eventFilter(watched, event);
    HZXBrowseView* browseView = browseViewAncestor(watched);
    if (!browseView)
        return QRVNWindow::eventFilter(watched, event);
    if (!browseView->handleKey(*key))
        keyPressEvent(key);  // the window announces what the browse view leaves
    return true;
}

void HZXWindow::performClose()
{
    if (shouldClose_ && !shouldClose_())
        return;
    close();
}

void HZXWindow::performMiniaturize()
{
    showMinimized();
}
