// plyptr::shared::SharedPtr: a shared pointer to a cell that is borrowed for the length of one call,
// shared for reading or exclusive for changing. A borrow that conflicts with one already held (a view
// updated from inside its own event, a sprite drawn while its backend is borrowed) is a programming
// error that stops the process with what was borrowed. Copies share the cell; a pointer to a derived
// cell converts to one to its base and keeps the same guard. One thread at a time, no locking.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

namespace plyptr::shared {

// The guard of one cell: 0 free, n > 0 shared borrows, -1 borrowed exclusively.
struct BorrowState {
  int borrows = 0;
};

[[noreturn]] inline void conflictingBorrow(const char* what) {
  std::fprintf(stderr, "SharedPtr: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

template <class T>
class SharedPtr {
 public:
  SharedPtr() = default;

  template <class... Args>
  static SharedPtr make(Args&&... args) {
    auto cell = std::make_shared<Cell<T>>(std::forward<Args>(args)...);
    SharedPtr pointer;
    pointer.value_ = &cell->value;
    pointer.state_ = std::shared_ptr<BorrowState>(cell, cell.get());
    return pointer;
  }

  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  SharedPtr(const SharedPtr<U>& other) : value_(other.value_), state_(other.state_) {}  // NOLINT

  // An exclusive borrow: the cell may be changed through it.
  class RefMut {
   public:
    explicit RefMut(const SharedPtr& owner) : value_(owner.value_), state_(owner.state_.get()) {
      if (!state_) conflictingBorrow("borrow of an empty pointer");
      if (state_->borrows != 0) conflictingBorrow("already borrowed: a cell was borrowed mutably while in use");
      state_->borrows = -1;
    }
    ~RefMut() { state_->borrows = 0; }
    RefMut(const RefMut&) = delete;
    RefMut& operator=(const RefMut&) = delete;
    T* operator->() const { return value_; }
    T& operator*() const { return *value_; }

   private:
    T* value_;
    BorrowState* state_;
  };

  // A shared borrow: reading only; other shared borrows may be held at the same time.
  class Ref {
   public:
    explicit Ref(const SharedPtr& owner) : value_(owner.value_), state_(owner.state_.get()) {
      if (!state_) conflictingBorrow("borrow of an empty pointer");
      if (state_->borrows < 0) conflictingBorrow("already mutably borrowed: a cell was read while being changed");
      ++state_->borrows;
    }
    ~Ref() { --state_->borrows; }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    const T* operator->() const { return value_; }
    const T& operator*() const { return *value_; }

   private:
    const T* value_;
    BorrowState* state_;
  };

  RefMut borrow_mut() const { return RefMut(*this); }
  Ref borrow() const { return Ref(*this); }

  explicit operator bool() const { return value_ != nullptr; }
  // The same cell (not equal contents).
  bool ptr_eq(const SharedPtr& other) const { return state_ == other.state_; }
  // Whether the cell is borrowed right now (for checks before a nested use).
  bool is_borrowed() const { return state_ && state_->borrows != 0; }
  long use_count() const { return state_.use_count(); }
  void reset() {
    value_ = nullptr;
    state_.reset();
  }

  // The cell's value as `U` when it is one (the run-time downcast of a value behind an interface).
  template <class U>
  SharedPtr<U> downcast() const {
    SharedPtr<U> result;
    if (U* cast = dynamic_cast<U*>(value_)) {
      result.value_ = cast;
      result.state_ = state_;
    }
    return result;
  }

 private:
  template <class U>
  friend class SharedPtr;

  template <class U>
  struct Cell : BorrowState {
    template <class... Args>
    explicit Cell(Args&&... args) : value(std::forward<Args>(args)...) {}
    U value;
  };

  T* value_ = nullptr;
  std::shared_ptr<BorrowState> state_;
};

}  // namespace plyptr::shared
