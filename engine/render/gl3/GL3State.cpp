/*
 * Remembers the current program and the last value written to each uniform location, so that
 * repeated GL calls can be skipped. Releasing a program only marks its record stale, and the next
 * switch to a different program erases it, since GL keeps a deleted program alive while it is
 * current.
 */
#include "engine/render/gl3/GL3State.h"

namespace qrvn_gl3_stateful {

bool UniformValue::sameAs(const UniformValue& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::Int: return integer == other.integer;
    case Kind::Float: return floats[0] == other.floats[0];
    case Kind::Float2: return floats[0] == other.floats[0] && floats[1] == other.floats[1];
    case Kind::Float4:
      return floats[0] == other.floats[0] && floats[1] == other.floats[1] && floats[2] == other.floats[2] &&
             floats[3] == other.floats[3];
  }
  return false;
}

bool GL3State::should_dedupe_uniform(int32_t location, const UniformValue& value) {
  if (!current_program) return false;
  Record& record = uniform_cache_[*current_program];
  auto it = record.values.find(location);
  // Writing Float 0.5 to location 3 twice gives false, then true; a Float2 there next differs in
  // kind and is recorded.
  if (it != record.values.end() && it->second.sameAs(value)) return true;
  record.values[location] = value;
  return false;
}

bool GL3State::switch_program(uint32_t program) {
  if (current_program && *current_program == program) return false;
  current_program = program;
  // This also drops the new program's own record if stale, so a reused name starts empty.
  for (auto it = uniform_cache_.begin(); it != uniform_cache_.end();) {
    it = it->second.stale ? uniform_cache_.erase(it) : std::next(it);
  }
  return true;
}

void GL3State::program_created(uint32_t program) {
  auto it = uniform_cache_.find(program);
  if (it != uniform_cache_.end()) it->second.values.clear();
}

void GL3State::program_released(uint32_t program) {
  auto it = uniform_cache_.find(program);
  if (it != uniform_cache_.end()) it->second.stale = true;
}

}  // namespace qrvn_gl3_stateful
