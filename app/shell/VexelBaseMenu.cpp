/*
 * Builds the four menus once, in the constructor, and afterwards only changes the state and titles
 * of their items. Items made through makeItem carry their action name and explicit receiver as
 * properties; a click sends the action to that receiver or else to the responder, and
 * updateEnabledItems reads the same properties to decide what is enabled. The undo and redo items
 * follow the undo manager's change signal instead, and the remaining Edit and Window items act
 * directly on the focused widget or on windows. Help items need both a receiver that answers and a
 * URL that is not empty.
 */
#include "app/shell/VexelBaseMenu.h"

#include "app/shell/VexelHelp.h"
#include "engine/core/hzx_feature_flags.h"
#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/runtime/undo/HZXPatchChangeManager.h"
#include "widgets/button/QRVNButtonAction.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {
// These property names tie makeItem to the two update methods; an item without the action property
// is passed over by updateEnabledItems.
constexpr const char* kActionProperty = "vexelAction";
constexpr const char* kReceiverProperty = "vexelReceiver";
}  // namespace

VexelBaseMenu::VexelBaseMenu(QObject* target, QObject* responder, QWidget* window, QWidget* parent)
    : QMenuBar(parent), target_(target), responder_(responder), window_(window),
      appName_(QString::fromStdString(HZXGlobalSettings::appName())) {
    // The application name was copied just above and is not read again, so it must be set before
    // the menu bar is built.
    setObjectName(QStringLiteral("Main Menu"));
    // Keeps the bar inside its own window even on desktops that offer a global menu bar.
    setNativeMenuBar(false);
    populateAppMenu(topLevelMenuItemWithName(appName_)->menu());
    populateEditMenu(topLevelMenuItemWithName(QStringLiteral("Edit"))->menu());
    populateWindowMenu(topLevelMenuItemWithName(QStringLiteral("Window"))->menu());
    populateHelpMenu(topLevelMenuItemWithName(QStringLiteral("Help"))->menu());
}

QMenu* VexelBaseMenu::menuNamed(const QString& title) const {
    // Matches the title exactly, including case, and looks at the top level only; null when
    // nothing matches.
    for (QAction* action : actions())
        if (action->menu() && action->text() == title) return action->menu();
    return nullptr;
}

QAction* VexelBaseMenu::topLevelMenuItemWithName(const QString& name, int position) {
    auto* menu = new QMenu(name, this);
    const QList<QAction*> items = actions();
    // A position outside the present items, such as the default -1, appends. With four menus,
    // position 1 inserts before the second and position 4 appends.
    if (position < 0 || position >= items.size()) return addMenu(menu);
    return insertMenu(items.at(position), menu);
}

QAction* VexelBaseMenu::makeItem(QMenu* menu, const QString& title, const char* action, const QKeySequence& key,
                                 QObject* receiver) {
    // The item belongs to the menu but is not yet shown in it; addItem and insertItem choose the
    // place.
    auto* item = new QAction(title, menu);
    if (!key.isEmpty()) {
        item->setShortcut(key);
        // Lets the key work while another window of the program is active.
        item->setShortcutContext(Qt::ApplicationShortcut);
    }
    if (action) {
        item->setProperty(kActionProperty, QByteArray(action));
        item->setProperty(kReceiverProperty, QVariant::fromValue(receiver));
        // Guarded pointers, because the item can outlive its receivers. If the explicit receiver
        // is destroyed, the click falls through to the responder, and with both gone it does
        // nothing.
        QPointer<QObject> explicitReceiver(receiver);
        QPointer<QObject> responder(responder_);
        const QByteArray name(action);
        QObject::connect(item, &QAction::triggered, item, [item, explicitReceiver, responder, name] {
            QObject* to = explicitReceiver ? explicitReceiver.data() : responder.data();
            if (to) QRVNButtonAction::call(name, to, item);
        });
        QObject* to = receiver ? receiver : responder_.data();
        item->setEnabled(QRVNButtonAction::responds(to, name));
    }
    return item;
}

QAction* VexelBaseMenu::addItem(QMenu* menu, const QString& title, const char* action, const QKeySequence& key,
                                QObject* receiver) {
    QAction* item = makeItem(menu, title, action, key, receiver);
    menu->addAction(item);
    return item;
}

QAction* VexelBaseMenu::insertItem(QMenu* menu, int position, const QString& title, const char* action,
                                   const QKeySequence& key, QObject* receiver) {
    QAction* item = makeItem(menu, title, action, key, receiver);
    const QList<QAction*> items = menu->actions();
    // Positions count separators too, since they are actions of the menu. A position that is out
    // of range appends, as for the top-level menus.
    if (position < 0 || position >= items.size())
        menu->addAction(item);
    else
        menu->insertAction(items.at(position), item);
    return item;
}

void VexelBaseMenu::updateEnabledItems() {
    for (QAction* top : actions()) {
        if (!top->menu()) continue;
        // Looks only at direct items of each top-level menu; items inside nested submenus are not
        // visited.
        for (QAction* item : top->menu()->actions()) {
            const QByteArray name = item->property(kActionProperty).toByteArray();
            if (name.isEmpty()) continue;
            QObject* receiver = item->property(kReceiverProperty).value<QObject*>();
            item->setEnabled(QRVNButtonAction::responds(receiver ? receiver : responder_.data(), name));
        }
    }
    // Must come last: the loop has just enabled the Help items by their receiver alone, and this
    // call also requires a URL to open.
    updateHelpItems();
}

void VexelBaseMenu::updateHelpItems() {
    const std::pair<QAction*, QUrl> items[] = {{guideItem_, VexelHelp::guideURL()},
                                               {interfaceOverviewItem_, VexelHelp::interfaceOverviewURL()},
                                               {supportItem_, VexelHelp::supportURL()}};
    for (const auto& [item, url] : items) {
        if (!item) continue;
        const QByteArray name = item->property(kActionProperty).toByteArray();
        QObject* receiver = item->property(kReceiverProperty).value<QObject*>();
        item->setEnabled(!url.isEmpty() && QRVNButtonAction::responds(receiver ? receiver : responder_.data(), name));
    }
}

void VexelBaseMenu::populateAppMenu(QMenu* menu) {
    addItem(menu, QStringLiteral("About %1").arg(appName_), "showAbout:", {}, target_);
    if (feature_check_hd()) {
        menu->addSeparator();
        QAction* preferences = addItem(menu, QStringLiteral("Preferences..."), "openPreferences:", QKeySequence(Qt::CTRL | Qt::Key_Comma));
        // The item starts disabled, but it carries an action name, so a later updateEnabledItems
        // sets it by whether the responder answers.
        preferences->setEnabled(false);
    }
    menu->addSeparator();
    addItem(menu, QStringLiteral("Check for Updates"), "checkForUpdates:", {}, target_);
    menu->addSeparator();
    addItem(menu, QStringLiteral("Quit %1").arg(appName_), "quitApplication:", QKeySequence(Qt::CTRL | Qt::Key_Q), target_);
}

void VexelBaseMenu::populateEditMenu(QMenu* menu) {
    UndoManager& undo = HZXPatchChangeManager::undoManager();
    auto* undoItem = menu->addAction(QStringLiteral("Undo"));
    undoItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undoItem->setShortcutContext(Qt::ApplicationShortcut);
    auto* redoItem = menu->addAction(QStringLiteral("Redo"));
    redoItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    redoItem->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(undoItem, &QAction::triggered, undoItem, [] { HZXPatchChangeManager::undoManager().undo(); });
    QObject::connect(redoItem, &QAction::triggered, redoItem, [] { HZXPatchChangeManager::undoManager().redo(); });
    // Titles follow the manager's action names: a name of "Move" gives "Undo Move", and an empty
    // name gives the plain "Undo".
    auto refresh = [undoItem, redoItem] {
        UndoManager& manager = HZXPatchChangeManager::undoManager();
        undoItem->setEnabled(manager.canUndo());
        redoItem->setEnabled(manager.canRedo());
        const QString undoName = manager.undoActionName();
        const QString redoName = manager.redoActionName();
        undoItem->setText(undoName.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo %1").arg(undoName));
        redoItem->setText(redoName.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo %1").arg(redoName));
    };
    // With undoItem as the context object, the connection ends when the menu's item is destroyed,
    // even though the manager is reached globally and may live on.
    QObject::connect(&undo, &UndoManager::changed, undoItem, refresh);
    // The signal tells only of later changes, so the first state has to be read here.
    refresh();
    menu->addSeparator();
    // The standard editing commands act on the focused text field.
    struct Standard {
        const char* title;
        const char* slot;
        QKeySequence::StandardKey key;
    };
    for (const Standard& s : {Standard{"Cut", "cut", QKeySequence::Cut}, Standard{"Copy", "copy", QKeySequence::Copy},
                              Standard{"Paste", "paste", QKeySequence::Paste},
                              Standard{"Select All", "selectAll", QKeySequence::SelectAll}}) {
        auto* item = menu->addAction(QString::fromLatin1(s.title));
        item->setShortcut(s.key);
        item->setShortcutContext(Qt::WidgetShortcut);  // the focused field handles the key itself
        const QByteArray slot(s.slot);
        QObject::connect(item, &QAction::triggered, item, [slot] {
            // The slot is looked up by name at the time of the click, so any focused widget with a
            // matching slot is served and one without it is left unchanged.
            if (QWidget* focus = QApplication::focusWidget()) QMetaObject::invokeMethod(focus, slot.constData());
        });
    }
}

void VexelBaseMenu::populateWindowMenu(QMenu* menu) {
    // Ctrl+M belongs to "Remote Control Mapping"; Minimize has no key of its own.
    QAction* minimize = menu->addAction(QStringLiteral("Minimize"));
    QAction* zoom = menu->addAction(QStringLiteral("Zoom"));
    // The handlers hold guarded copies, so a click after the window is gone has no effect.
    QPointer<QWidget> window(window_);
    QObject::connect(minimize, &QAction::triggered, minimize, [window] {
        if (window) window->showMinimized();
    });
    QObject::connect(zoom, &QAction::triggered, zoom, [window] {
        // Zoom is a toggle: a maximized window returns to its normal size, and otherwise it is
        // maximized.
        if (window) window->isMaximized() ? window->showNormal() : window->showMaximized();
    });
    menu->addSeparator();
    QAction* front = menu->addAction(QStringLiteral("Bring All to Front"));
    QObject::connect(front, &QAction::triggered, front, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->raise();
    });
}

void VexelBaseMenu::populateHelpMenu(QMenu* menu) {
    // The guide goes to the explicit target, while the next two items name no receiver and go to
    // the responder.
    guideItem_ = addItem(menu, QStringLiteral("%1 Guide").arg(appName_), "showHelp:", QKeySequence(Qt::CTRL | Qt::Key_Question), target_);
    interfaceOverviewItem_ = addItem(menu, QStringLiteral("Interface Overview"), "showInterfaceHelp:");
    supportItem_ = addItem(menu, QStringLiteral("Contact Support"), "showFeedbackDialog:");
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { updateHelpItems(); });
    // The three item pointers have to be assigned before this call, which skips null ones.
    updateHelpItems();
}
