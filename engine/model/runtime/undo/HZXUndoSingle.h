#pragma once
// One undo step: perform an operation on a target with one argument. The step owns its target and its
// argument, so both live until the undo manager drops the step. Made by the undo groups; any thread may
// make one, the undo manager performs it on the main thread.

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class HZXUndoSingle {
public:
    // The operation, bound to its target: takes the step's argument.
    using Operation = std::function<void(const std::any&)>;

    HZXUndoSingle() = default;
    HZXUndoSingle(std::shared_ptr<void> target, std::string selector, Operation operation, std::any object)
        : target_(std::move(target)), selector_(std::move(selector)), operation_(std::move(operation)),
          object_(std::move(object)) {}

    // A step calling `selector` (a member of T taking the argument) on `target`.
    template <class T>
    static HZXUndoSingle make(const std::shared_ptr<T>& target, void (T::*selector)(const std::any&),
                              std::string selectorName, std::any object) {
        T* receiver = target.get();
        return HZXUndoSingle(target, std::move(selectorName),
                             [receiver, selector](const std::any& argument) { (receiver->*selector)(argument); },
                             std::move(object));
    }

    const std::shared_ptr<void>& target() const { return target_; }
    // The operation's name ("removeFromFromUndo:", "setValueFromUndo:"): what the step does, for logs and tests.
    const std::string& selector() const { return selector_; }
    const std::any& object() const { return object_; }

    // Calls the operation with the argument; nothing for an empty step.
    void perform() const {
        if (operation_) {
            operation_(object_);
        }
    }

private:
    std::shared_ptr<void> target_;
    std::string selector_;
    Operation operation_;
    std::any object_;
};
