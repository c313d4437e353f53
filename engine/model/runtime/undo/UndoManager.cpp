#include "engine/model/runtime/undo/UndoManager.h"

#include "foundation/extensions/QRVNNotificationCenter.h"

#include <QMetaObject>

#include <utility>

UndoManager::UndoManager(QObject* parent) : QObject(parent) {}

UndoManager::~UndoManager() = default;

void UndoManager::openGroup() {
    if (!open_) {
        open_ = std::make_unique<Step>();
    }
}

void UndoManager::closeGroup() {
    if (!open_) {
        return;
    }
    std::unique_ptr<Step> step = std::move(open_);
    if (step->registrations.empty()) {
        return;
    }
    std::vector<Step>& destination = target_ ? *target_ : undoStack_;
    destination.push_back(std::move(*step));
    if (&destination == &undoStack_) {
        trimUndoStack();
    }
    emit changed();
}

void UndoManager::closeEventGroup() {
    if (!eventGroupOpen_) {
        return;
    }
    eventGroupOpen_ = false;
    // The pass ends its own level; explicit groups opened inside it and still open keep the user step
    // open until their outermost end.
    if (groupingLevel_ > 0) {
        --groupingLevel_;
    }
    if (groupingLevel_ == 0) {
        closeGroup();
    }
}

void UndoManager::registerUndo(Registration registration) {
    if (!registration.perform) {
        return;
    }
    if (mode_ == Mode::normal && !redoStack_.empty()) {
        // A new edit makes the undone future unreachable.
        redoStack_.clear();
        emit changed();
    }
    if (!open_) {
        openGroup();
        if (groupingLevel_ == 0) {
            // Closes when the current pass of the event loop is over.
            eventGroupOpen_ = true;
            groupingLevel_ = 1;
            const unsigned generation = ++eventGeneration_;
            QMetaObject::invokeMethod(
                this,
                [this, generation] {
                    if (generation == eventGeneration_) {
                        closeEventGroup();
                    }
                },
                Qt::QueuedConnection);
        }
    }
    open_->registrations.push_back(std::move(registration));
}

void UndoManager::setActionName(const QString& name) {
    if (name.isEmpty()) {
        return;
    }
    if (open_) {
        open_->name = name;
    } else if (mode_ == Mode::normal && !undoStack_.empty()) {
        undoStack_.back().name = name;
    } else {
        return;
    }
    emit changed();
}

void UndoManager::beginUndoGrouping() {
    // An explicit group inside an event group nests in it: the pass still ends the event's own level.
    openGroup();
    ++groupingLevel_;
}

void UndoManager::endUndoGrouping() {
    // The event's own level is ended by the end of its pass, not by an unmatched end.
    const int eventLevel = eventGroupOpen_ ? 1 : 0;
    if (groupingLevel_ <= eventLevel) {
        return;
    }
    --groupingLevel_;
    if (groupingLevel_ == 0) {
        closeGroup();
    }
}

int UndoManager::groupingLevel() const {
    return groupingLevel_;
}

bool UndoManager::canUndo() const {
    return !undoStack_.empty() || (mode_ == Mode::normal && open_ && !open_->registrations.empty());
}

bool UndoManager::canRedo() const {
    return !redoStack_.empty();
}

QString UndoManager::undoActionName() const {
    if (mode_ == Mode::normal && open_ && !open_->registrations.empty()) {
        return open_->name;
    }
    return undoStack_.empty() ? QString() : undoStack_.back().name;
}

QString UndoManager::redoActionName() const {
    return redoStack_.empty() ? QString() : redoStack_.back().name;
}

int UndoManager::undoCount() const {
    return static_cast<int>(undoStack_.size());
}

int UndoManager::redoCount() const {
    return static_cast<int>(redoStack_.size());
}

void UndoManager::undo() {
    if (mode_ != Mode::normal) {
        return;
    }
    // The user step still being built is finished first, so it is the one undone.
    eventGroupOpen_ = false;
    groupingLevel_ = 0;
    closeGroup();
    performTop(undoStack_, redoStack_, Mode::undoing);
}

void UndoManager::redo() {
    if (mode_ != Mode::normal) {
        return;
    }
    eventGroupOpen_ = false;
    groupingLevel_ = 0;
    closeGroup();
    performTop(redoStack_, undoStack_, Mode::redoing);
}

void UndoManager::performTop(std::vector<Step>& from, std::vector<Step>& to, Mode mode) {
    if (from.empty()) {
        return;
    }
    Step step = std::move(from.back());
    from.pop_back();

    mode_ = mode;
    target_ = &to;
    open_ = std::make_unique<Step>();
    // The opposite step keeps the name unless a registration renames it.
    open_->name = step.name;
    groupingLevel_ = 1;
    for (auto it = step.registrations.rbegin(); it != step.registrations.rend(); ++it) {
        it->perform();
    }
    groupingLevel_ = 0;
    closeGroup();
    target_ = nullptr;
    mode_ = Mode::normal;
    emit changed();
    // Views that mirror the patch (cables) rebuild themselves after an undo or a redo.
    QRVNNotificationCenter::defaultCenter().post(mode == Mode::undoing ? kDidUndoNotification : kDidRedoNotification, this);
}

void UndoManager::setLevelsOfUndo(int levels) {
    levelsOfUndo_ = levels < 0 ? 0 : levels;
    trimUndoStack();
}

void UndoManager::trimUndoStack() {
    if (levelsOfUndo_ <= 0) {
        return;
    }
    while (static_cast<int>(undoStack_.size()) > levelsOfUndo_) {
        undoStack_.erase(undoStack_.begin());
    }
}

void UndoManager::removeAllActions() {
    undoStack_.clear();
    redoStack_.clear();
    open_.reset();
    groupingLevel_ = 0;
    eventGroupOpen_ = false;
    ++eventGeneration_;
    emit changed();
}
