/*
 * Allocates and frees the byte buffers and strings that cross the C interface, using malloc and
 * free throughout, and builds plain geometry values.
 */
#include "engine/core/hzx_records.h"

#include <cstdlib>

extern "C" {

QuilletBuffer quillet_buffer_create(size_t len) {
  // malloc(0) may return null or a pointer; answering here keeps null with a non-zero length for
  // failed allocations.
  if (len == 0) {
    return QuilletBuffer{0, nullptr};
  }
  return QuilletBuffer{len, static_cast<uint8_t*>(std::malloc(len))};
}

void quillet_buffer_free(QuilletBuffer buffer) {
  if (buffer.ptr != nullptr) {
    std::free(buffer.ptr);
  }
}

void hzx_string_free(HZXString string) {
  if (string.ptr == nullptr) {
    return;
  }
  string.ptr[0] = '\0';
  std::free(string.ptr);
}

HZXRect hzx_rect(double x, double y, double width, double height) { return HZXRect{x, y, width, height}; }

HZXPoint hzx_point(double x, double y) { return HZXPoint{x, y}; }

HZXSize hzx_size(double width, double height) { return HZXSize{width, height}; }

void __hzx_dont_ignore_types(void) {}

}  // extern "C"
