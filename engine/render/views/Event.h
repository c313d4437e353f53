// mesko::event::Event: what the view toolkit delivers to views. Mouse events carry their position in
// the tree's coordinates (points, origin bottom-left, y up); Enter and Leave carry none and are made
// by the hit test, never sent from outside. The codes are those of the view tree's mailbox records.
#pragma once

#include <cstdint>

namespace mesko::event {

struct ClickInfo {
  double x = 0, y = 0;  // the point
};

struct MouseEvent {
  enum class Kind : uint8_t { Down = 0, Up = 1, Move = 2, Enter = 3, Leave = 4 };
  Kind kind = Kind::Move;
  ClickInfo point;  // Down, Up and Move only
};

struct Event {
  // NonExhaustive: a marker that is never produced; views ignore it.
  enum class Type : uint8_t { Mouse, NonExhaustive };
  Type type = Type::Mouse;
  MouseEvent mouse;

  static Event make(MouseEvent::Kind kind, double x = 0, double y = 0) { return Event{Type::Mouse, {kind, {x, y}}}; }
  static Event down(double x, double y) { return make(MouseEvent::Kind::Down, x, y); }
  static Event up(double x, double y) { return make(MouseEvent::Kind::Up, x, y); }
  static Event move(double x, double y) { return make(MouseEvent::Kind::Move, x, y); }
  static Event enter() { return make(MouseEvent::Kind::Enter); }
  static Event leave() { return make(MouseEvent::Kind::Leave); }

  bool is(MouseEvent::Kind kind) const { return type == Type::Mouse && mouse.kind == kind; }
  // Down, Up or Move: an event with a position.
  bool is_positioned() const {
    return type == Type::Mouse && (mouse.kind == MouseEvent::Kind::Down || mouse.kind == MouseEvent::Kind::Up ||
                                   mouse.kind == MouseEvent::Kind::Move);
  }
};

}  // namespace mesko::event
