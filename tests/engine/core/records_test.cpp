/*
 * Checks the plain C records that cross the flat interface: their memory layout, and how buffers
 * and strings are allocated, filled and freed. Bytes go from a vector or text through
 * QuilletBufferWriter into a QuilletBuffer, and text goes through copy_from_str into an HZXString.
 * In both cases the receiver owns the result and hands it to the matching free function. A null
 * pointer marks a record without storage, and freeing such a record does nothing, whatever its
 * length says.
 */
#include "engine/core/HZXStringCopy.h"
#include "engine/core/QuilletBufferWriter.h"
#include "engine/core/hzx_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

// A huge allocation must fail with a null pointer here, not end the test under ASan.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

using quillet_runtime::writer::QuilletBufferWriter;
using quillet_runtime::writer::WriteError;

TEST(Records, layoutsMatchTheFlatInterface) {
  EXPECT_EQ(sizeof(QuilletBuffer), 2 * sizeof(void*));
  // The two records order their fields differently: QuilletBuffer has the length first, HZXString
  // the pointer. Code on the other side of the interface reads by offset, so swapping fields would
  // break it without a compile error.
  EXPECT_EQ(offsetof(QuilletBuffer, len), 0u);
  EXPECT_EQ(offsetof(QuilletBuffer, ptr), sizeof(size_t));
  EXPECT_EQ(offsetof(HZXString, ptr), 0u);
  EXPECT_EQ(offsetof(HZXString, len), sizeof(char*));
  EXPECT_EQ(sizeof(HZXString().len), 8u);
  EXPECT_EQ(sizeof(HZXRect), 4 * sizeof(double));
  EXPECT_EQ(offsetof(HZXRect, height), 3 * sizeof(double));
  EXPECT_EQ(offsetof(HZXSize, height), sizeof(double));
}

TEST(Records, zeroLengthBufferIsTheEmptyBufferAndFreesAsNothing) {
  const QuilletBuffer empty = quillet_buffer_create(0);
  EXPECT_EQ(empty.len, 0u);
  EXPECT_EQ(empty.ptr, nullptr);
  quillet_buffer_free(empty);
  // The null pointer decides, not the length of 7.
  quillet_buffer_free(QuilletBuffer{7, nullptr});
}

TEST(Records, createdBufferHasTheAskedLengthAndStorage) {
  QuilletBuffer buffer = quillet_buffer_create(16);
  ASSERT_NE(buffer.ptr, nullptr);
  EXPECT_EQ(buffer.len, 16u);
  // Writes every byte, so that under ASan an allocation shorter than 16 bytes would show up.
  std::memset(buffer.ptr, 0xAB, buffer.len);
  quillet_buffer_free(buffer);
}

TEST(Records, failedAllocationGivesTheInvalidBuffer) {
  // volatile keeps the compiler from seeing the size as a constant and judging the impossible
  // allocation at compile time.
  volatile size_t huge = std::numeric_limits<size_t>::max() - 64;
  const QuilletBuffer invalid = quillet_buffer_create(huge);
  // The asked length is kept, which tells a failed allocation (length set, null pointer) from the
  // empty buffer (length 0, null pointer).
  EXPECT_EQ(invalid.len, huge);
  EXPECT_EQ(invalid.ptr, nullptr);
  quillet_buffer_free(invalid);
}

TEST(BufferWriter, emptyVectorGivesSuccessWithoutBuffer) {
  auto result = QuilletBufferWriter::from_vec({});
  EXPECT_TRUE(result.ok());
  // No bytes means no buffer at all, so a caller has to test `buffer` even after ok() is true.
  EXPECT_FALSE(result.buffer.has_value());
}

TEST(BufferWriter, bytesArriveWhole) {
  std::vector<std::uint8_t> bytes{'{', '"', 'a', '"', ':', '1', '}'};
  auto result = QuilletBufferWriter::from_vec(std::move(bytes));
  ASSERT_TRUE(result.ok());
  ASSERT_TRUE(result.buffer.has_value());
  EXPECT_EQ(result.buffer->len, 7u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(result.buffer->ptr), result.buffer->len), "{\"a\":1}");
  quillet_buffer_free(*result.buffer);

  auto text = QuilletBufferWriter::from_text("[1,2]");
  ASSERT_TRUE(text.buffer.has_value());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.buffer->ptr), text.buffer->len), "[1,2]");
  quillet_buffer_free(*text.buffer);
}

// A buffer whose allocation failed must never be written into or handed on.
TEST(BufferWriter, invalidBufferIsRefusedNeverWritten) {
  const std::uint8_t bytes[5] = {1, 2, 3, 4, 5};
  auto refused = QuilletBufferWriter::write_into(QuilletBuffer{5, nullptr}, bytes, 5);
  EXPECT_FALSE(refused.ok());
  EXPECT_FALSE(refused.buffer.has_value());
  ASSERT_TRUE(refused.error.has_value());
  EXPECT_EQ(refused.error->kind, WriteError::Kind::Other);
  EXPECT_EQ(refused.error->message, "Attempted to write to an invalid QuilletBuffer");

  // Here the storage is valid but holds 3 bytes for 5. The result has an error with its own
  // message and no partly filled buffer.
  auto mismatch = QuilletBufferWriter::write_into(quillet_buffer_create(3), bytes, 5);
  EXPECT_FALSE(mismatch.buffer.has_value());
  ASSERT_TRUE(mismatch.error.has_value());
  EXPECT_EQ(mismatch.error->message, "failed to write whole buffer");
}

TEST(StringCopy, textGetsTerminatorAndLengthPlusOne) {
  auto copied = hzx_utils::c_api::string::copy_from_str("abc");
  ASSERT_TRUE(copied.has_value());
  // The length counts the terminator: "abc" gives 4, and the empty text gives 1 and still owns
  // storage to be freed.
  EXPECT_EQ(copied->len, 4u);
  EXPECT_EQ(copied->ptr[3], '\0');
  EXPECT_STREQ(copied->ptr, "abc");
  hzx_string_free(*copied);

  auto empty = hzx_utils::c_api::string::copy_from_str("");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->len, 1u);
  hzx_string_free(*empty);
}

TEST(StringCopy, interiorNulGivesNone) {
  // The explicit length 4 keeps the NUL inside the string. Built from the literal alone, it would
  // end after "ab" and test nothing.
  const std::string withNul("ab\0c", 4);
  EXPECT_FALSE(hzx_utils::c_api::string::copy_from_str(withNul).has_value());
}

TEST(StringCopy, freeingANullStringDoesNothing) { hzx_string_free(HZXString{nullptr, 12}); }

TEST(Geometry, constructorsKeepTheirArgumentsInOrder) {
  const HZXPoint p = hzx_point(1.5, -2);
  EXPECT_EQ(p.x, 1.5);
  EXPECT_EQ(p.y, -2);
  const HZXSize s = hzx_size(640, 480);
  EXPECT_EQ(s.width, 640);
  EXPECT_EQ(s.height, 480);
  const HZXRect r = hzx_rect(0, 0, 640, 480);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.width, 640);
  EXPECT_EQ(r.height, 480);
  // There is no result to check: the function has to link and return.
  __hzx_dont_ignore_types();
}
