// qrvn_gl3_stateful::GL3State: what one GL context is known to hold, as seen through its
// GL3Stateful wrapper: the current program, the active texture unit, the bound vertex array, and
// per program the last value written to each uniform location. Nothing is known at first, so the
// first change of each kind always reaches GL. Correct only while every change of these states in
// the context goes through the wrapper. One GL context's thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace qrvn_gl3_stateful {

// One uniform write: kind 0 integer, 1 float, 2 two floats, 3 four floats.
struct UniformValue {
  enum class Kind : uint8_t { Int = 0, Float = 1, Float2 = 2, Float4 = 3 };
  Kind kind = Kind::Int;
  int32_t integer = 0;
  std::array<float, 4> floats{};

  static UniformValue Int(int32_t v) { return {Kind::Int, v, {}}; }
  static UniformValue Float(float v) { return {Kind::Float, 0, {v, 0, 0, 0}}; }
  static UniformValue Float2(float x, float y) { return {Kind::Float2, 0, {x, y, 0, 0}}; }
  static UniformValue Float4(float x, float y, float z, float w) { return {Kind::Float4, 0, {x, y, z, w}}; }

  // Same kind and equal data; floats compare component by component, so a NaN never matches.
  bool sameAs(const UniformValue& other) const;
};

class GL3State {
 public:
  std::optional<uint32_t> current_program;
  std::optional<uint32_t> active_texture;
  std::optional<uint32_t> bound_vertex_array;

  // True when writing `value` to `location` of the current program can be skipped; otherwise the
  // value is recorded as written. With no current program every write reaches GL.
  bool should_dedupe_uniform(int32_t location, const UniformValue& value);

  // A program switch: true when GL must be called (the program differs from the recorded one).
  // Records of released programs are dropped here.
  bool switch_program(uint32_t program);
  // A new program got `program` as its name: values cached under the name (of a deleted program)
  // are emptied; a stale mark stays, so the record goes at the next switch.
  void program_created(uint32_t program);
  // The program is being deleted: its record is marked stale.
  void program_released(uint32_t program);

  bool has_record(uint32_t program) const { return uniform_cache_.count(program) != 0; }

 private:
  struct Record {
    std::unordered_map<int32_t, UniformValue> values;
    bool stale = false;
  };
  std::unordered_map<uint32_t, Record> uniform_cache_;
};

}  // namespace qrvn_gl3_stateful
