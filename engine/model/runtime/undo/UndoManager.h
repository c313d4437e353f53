#pragma once
// The application's undo stack: what Edit > Undo and Redo drive. Steps are registered as a callable plus an
// owned target that keeps the callable's receiver alive; all registrations of one pass of the main event
// loop form one user step (or those between beginUndoGrouping and endUndoGrouping), named by the last
// action name set while it was open. Undoing performs the top step's registrations last first; whatever
// is registered while undoing becomes the redo step, and what is registered while redoing becomes an undo
// step again. Main thread only.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class UndoManager : public QObject {
    Q_OBJECT

public:
    // Posted through the default notification centre, object: the manager, after a step was undone or redone.
    static constexpr const char* kDidUndoNotification = "NSUndoManagerDidUndoChangeNotification";
    static constexpr const char* kDidRedoNotification = "NSUndoManagerDidRedoChangeNotification";

    // One registration: `perform` is called once when its user step is undone or redone; `target` is
    // owned by the step so that the receiver of `perform` lives as long as the step.
    struct Registration {
        std::shared_ptr<void> target;
        std::function<void()> perform;
    };

    explicit UndoManager(QObject* parent = nullptr);
    ~UndoManager() override;

    // Adds a registration to the open user step, opening one first when none is (with groupsByEvent it
    // then closes when control returns to the event loop). Outside undo and redo this also drops the
    // redo history.
    void registerUndo(Registration registration);
    // Names the open user step (the redo step while undoing, the undo step while redoing); without an
    // open step it names the top of the stack that the next registration would go to. Ignored when empty.
    void setActionName(const QString& name);

    // Explicit grouping; nests. The outermost end closes the user step.
    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const;
    // Whether one pass of the event loop forms a user step by itself; true unless set.
    bool groupsByEvent() const { return groupsByEvent_; }
    void setGroupsByEvent(bool on) { groupsByEvent_ = on; }

    bool canUndo() const;
    bool canRedo() const;
    // The names of the steps Undo and Redo would perform; empty when unnamed or none.
    QString undoActionName() const;
    QString redoActionName() const;
    // Number of closed undo and redo steps.
    int undoCount() const;
    int redoCount() const;

    // Closes an open event group, then performs the top undo (redo) step. Nothing when there is none or
    // when called from inside an undo or redo.
    void undo();
    void redo();
    bool isUndoing() const { return mode_ == Mode::undoing; }
    bool isRedoing() const { return mode_ == Mode::redoing; }

    // The most user steps the undo stack keeps; older ones fall off (0 = unlimited, the default).
    int levelsOfUndo() const { return levelsOfUndo_; }
    void setLevelsOfUndo(int levels);

    // Drops every undo and redo step and any open group.
    void removeAllActions();

signals:
    // After any change of the stacks or names: the Edit menu refreshes its items.
    void changed();

private:
    struct Step {
        QString name;
        std::vector<Registration> registrations;
    };
    enum class Mode { normal, undoing, redoing };

    void openGroup();
    void closeGroup();
    void closeEventGroup();
    void performTop(std::vector<Step>& from, std::vector<Step>& to, Mode mode);
    void trimUndoStack();

    std::vector<Step> undoStack_;
    std::vector<Step> redoStack_;
    // The user step being built and how many begin calls hold it open.
    std::unique_ptr<Step> open_;
    int groupingLevel_ = 0;
    bool eventGroupOpen_ = false;
    // Tells a queued end-of-pass close which event group it was scheduled for.
    unsigned eventGeneration_ = 0;
    bool groupsByEvent_ = true;
    int levelsOfUndo_ = 0;
    Mode mode_ = Mode::normal;
    // Where the group being built goes when closed while undoing or redoing.
    std::vector<Step>* target_ = nullptr;
};
