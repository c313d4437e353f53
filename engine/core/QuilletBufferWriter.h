// Makes the QuilletBuffer a producer hands across the flat interface (JSON text to a presenter
// callback). Stateless; any thread. An invalid buffer (failed allocation) is never written into:
// the writer frees it and answers an error, and the producer sends nothing.
#pragma once

#include "engine/core/hzx_records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet_runtime::writer {

struct WriteError {
  enum class Kind { Other };
  Kind kind = Kind::Other;
  std::string message;
};

// Exactly one of three outcomes: a buffer, no buffer (nothing to send), or an error.
struct WriteResult {
  std::optional<QuilletBuffer> buffer;  // owned by whoever receives the result
  std::optional<WriteError> error;

  bool ok() const { return !error.has_value(); }
};

class QuilletBufferWriter {
 public:
  // Takes the bytes over. Empty: success without a buffer. Otherwise a buffer of exactly that
  // length holding a copy, or the error "Attempted to write to an invalid QuilletBuffer" when the
  // buffer cannot be made. The vector's storage is released in every case.
  static WriteResult from_vec(std::vector<std::uint8_t>&& bytes);

  // The same for text (a serialised JSON document); the text is copied, not kept.
  static WriteResult from_text(std::string_view text);

  // Copies `bytes` into `target`, which must be a valid buffer of exactly that length. An invalid
  // or empty target is freed and refused with the error above; a length mismatch is freed and
  // refused with "failed to write whole buffer". On success the filled buffer is answered.
  static WriteResult write_into(QuilletBuffer target, const std::uint8_t* bytes, std::size_t count);
};

}  // namespace quillet_runtime::writer
