#pragma once
// The application's menu bar, built in code: the application menu, Edit, Window and Help. Items that name
// an action send it to the explicit target or else to the responder (the synth window's controller);
// an item whose action neither answers is disabled, and so is a Help item with nowhere to go (VexelHelp).
// Command is Ctrl here. GUI thread.

#include <QKeySequence>
#include <QMenuBar>
#include <QAction>
#include <QPointer>

class QMenu;

class VexelBaseMenu : public QMenuBar {
public:
    // target: the application delegate; responder: the synth window controller; window: the synth window.
    VexelBaseMenu(QObject* target, QObject* responder, QWidget* window, QWidget* parent = nullptr);

    QObject* target() const { return target_; }
    const QString& appName() const { return appName_; }

    QMenu* menuNamed(const QString& title) const;
    QAction* topLevelMenuItemWithName(const QString& name, int position = -1);
    // An item sending `action` ("patchNew:") to the receiver (the responder when none).
    QAction* addItem(QMenu* menu, const QString& title, const char* action, const QKeySequence& key = {},
                     QObject* receiver = nullptr);
    QAction* insertItem(QMenu* menu, int position, const QString& title, const char* action,
                        const QKeySequence& key = {}, QObject* receiver = nullptr);
    // Re-reads which actions the responder answers.
    void updateEnabledItems();
    // Re-reads where the Help items lead (also each time the Help menu opens).
    void updateHelpItems();

protected:
    void populateAppMenu(QMenu* menu);
    void populateEditMenu(QMenu* menu);
    void populateWindowMenu(QMenu* menu);
    void populateHelpMenu(QMenu* menu);
    QAction* makeItem(QMenu* menu, const QString& title, const char* action, const QKeySequence& key, QObject* receiver);

    QPointer<QObject> target_;
    QPointer<QObject> responder_;
    QPointer<QWidget> window_;
    QString appName_;
    QPointer<QAction> guideItem_;
    QPointer<QAction> interfaceOverviewItem_;
    QPointer<QAction> supportItem_;
};
