// The video modules' source pickers as the user works them: the menu popped up by a press on the picker,
// an item chosen by a press and release on it in the menu. Main thread.
#pragma once

#include "engine/ui/HZXVideoSourcePickerIconOnly.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QStringList>

namespace vexel_test {

inline QStringList titlesOf(HZXVideoSourcePickerIconOnly* picker) {
    QStringList titles;
    if (!picker) return titles;
    for (QAction* item : picker->popupMenu()->actions()) titles << item->text();
    return titles;
}

// The items that carry the check mark.
inline QStringList checkedOf(HZXVideoSourcePickerIconOnly* picker) {
    QStringList checked;
    if (!picker) return checked;
    for (QAction* item : picker->popupMenu()->actions()) {
        if (item->isChecked()) checked << item->text();
    }
    return checked;
}

inline bool waitForMenu(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Pops the picker's menu up with a press and chooses the item titled `title`; false when the menu did not
// show, the item is not listed or the menu stayed up.
inline bool chooseFromMenu(HZXVideoSourcePickerIconOnly* picker, const QString& title) {
    if (!picker) return false;
    const QPointF inside(QRectF(picker->rect()).center());
    QMouseEvent press(QEvent::MouseButtonPress, inside, picker->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(picker, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, picker->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(picker, &release);
    QMenu* menu = picker->popupMenu();
    if (!waitForMenu([&] { return menu->isVisible(); })) return false;
    QAction* item = nullptr;
    for (QAction* candidate : menu->actions()) {
        if (candidate->text() == title) item = candidate;
    }
    if (!item) {
        menu->hide();
        return false;
    }
    const QPointF at(menu->actionGeometry(item).center());
    for (auto [type, button, buttons] : {std::tuple{QEvent::MouseMove, Qt::NoButton, Qt::MouseButtons(Qt::NoButton)},
                                         std::tuple{QEvent::MouseButtonPress, Qt::LeftButton, Qt::MouseButtons(Qt::LeftButton)},
                                         std::tuple{QEvent::MouseButtonRelease, Qt::LeftButton, Qt::MouseButtons(Qt::NoButton)}}) {
        QMouseEvent event(type, at, menu->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(menu, &event);
    }
    return waitForMenu([&] { return !menu->isVisible(); });
}

}  // namespace vexel_test
