// Base64: the RFC 4648 test vectors, the URL-safe alphabet and unpadded output.

#include <gtest/gtest.h>

#include "base/base64.hpp"

namespace {

using ovik::base::encode_base64;

TEST(Base64, StandardVectorsWithPadding) {
  const std::pair<const char*, const char*> cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(encode_base64(in), out) << in;
}

TEST(Base64, UrlSafeAlphabetAndNoPadding) {
  const std::string bytes("\xFB\xFF", 2);
  EXPECT_EQ(encode_base64(bytes), "+/8=");
  EXPECT_EQ(encode_base64(bytes, true), "-_8=");
  EXPECT_EQ(encode_base64(bytes, true, false), "-_8");
  EXPECT_EQ(encode_base64("f", false, false), "Zg");
  EXPECT_EQ(encode_base64(std::string("\0\0\0", 3)), "AAAA");
}

}  // namespace
