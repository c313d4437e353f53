/*
 * Turns bytes or text into an exactly sized buffer: both entry points answer empty input
 * themselves, then allocate and leave the checks and the copy to write_into. That function owns
 * the target from the call on, freeing it on refusal and passing it to the result on success.
 */
#include "engine/core/QuilletBufferWriter.h"

#include <cstring>
#include <utility>

namespace quillet_runtime::writer {

namespace {

WriteResult failure(const char* message) {
  WriteResult result;
  result.error = WriteError{WriteError::Kind::Other, message};
  return result;
}

}  // namespace

WriteResult QuilletBufferWriter::write_into(QuilletBuffer target, const std::uint8_t* bytes, std::size_t count) {
  // A failed allocation is caught here, since the entry points pass on what quillet_buffer_create
  // returned without looking at it.
  if (target.len == 0 || target.ptr == nullptr) {
    quillet_buffer_free(target);
    return failure("Attempted to write to an invalid QuilletBuffer");
  }
  if (target.len != count) {
    quillet_buffer_free(target);
    return failure("failed to write whole buffer");
  }
  std::memcpy(target.ptr, bytes, count);
  WriteResult result;
  result.buffer = target;
  return result;
}

WriteResult QuilletBufferWriter::from_vec(std::vector<std::uint8_t>&& bytes) {
  std::vector<std::uint8_t> taken = std::move(bytes);
  if (taken.empty()) {
    return WriteResult{};
  }
  return write_into(quillet_buffer_create(taken.size()), taken.data(), taken.size());
}

WriteResult QuilletBufferWriter::from_text(std::string_view text) {
  if (text.empty()) {
    return WriteResult{};
  }
  return write_into(quillet_buffer_create(text.size()), reinterpret_cast<const std::uint8_t*>(text.data()),
                    text.size());
}

}  // namespace quillet_runtime::writer
