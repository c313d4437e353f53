// Kernel text kept as base64 by application filters: exactly the given bytes are decoded, and
// text that is not base64 or not UTF-8 gives none.
#include <cstring>

#include <gtest/gtest.h>

#include "engine/render/HZXFilter.h"

TEST(HZXFilterKernelText, base64DecodesExactlyTheGivenLength) {
  const char* text = "dm9pZCBtYWluKCkge30=";  // "void main() {}"
  EXPECT_EQ(HZXFilter::stringWithBytes(text, std::strlen(text)), "void main() {}");
  const char* padded = "aGk=!!!!garbage";  // only the first four bytes are the kernel
  EXPECT_EQ(HZXFilter::stringWithBytes(padded, 4), "hi");
  EXPECT_EQ(HZXFilter::stringWithBytes(text, 0), "");
}

TEST(HZXFilterKernelText, invalidBase64OrUtf8GivesNone) {
  struct Case {
    const char* bytes;
    const char* why;
  };
  const Case cases[] = {
      {"a$b=", "a character outside the base64 alphabet"},
      {"//4=", "bytes FF FE are not UTF-8"},
      {"wA==", "an overlong UTF-8 lead byte"},
  };
  for (const auto& c : cases) EXPECT_FALSE(HZXFilter::stringWithBytes(c.bytes, std::strlen(c.bytes))) << c.why;
  EXPECT_FALSE(HZXFilter::stringWithBytes(nullptr, 4));
}
