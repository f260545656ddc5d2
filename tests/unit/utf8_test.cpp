// The one UTF-8 decoder: the window record's check and the tray summary's
// character count both rely on it.
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace zwc {
namespace {

TEST(Utf8, DecodesEachWellFormedLengthAndMovesPastIt) {
  struct Case {
    std::string bytes;
    char32_t code;
  } cases[] = {
      {"A", U'A'},
      {"\xC3\xA9", U'\u00E9'},              // é
      {"\xE2\x80\x94", U'\u2014'},          // em dash
      {"\xEF\xBF\xBD", U'\uFFFD'},          // the replacement character itself
      {"\xF0\x9F\x8C\x8D", U'\U0001F30D'},  // globe
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF'},
  };
  for (const auto& c : cases) {
    size_t at = 0;
    const auto code = decode_code_point(c.bytes, at);
    ASSERT_TRUE(code.has_value()) << c.bytes;
    EXPECT_EQ(*code, c.code) << c.bytes;
    EXPECT_EQ(at, c.bytes.size()) << c.bytes;
    EXPECT_TRUE(is_valid_utf8(c.bytes)) << c.bytes;
  }
}

TEST(Utf8, RefusesMalformedSequencesWithoutMoving) {
  const std::string cases[] = {
      "\x80",              // continuation byte first
      "\xC0\xAF",          // overlong slash
      "\xE0\x80\xAF",      // overlong, three bytes
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "\xE2\x80",          // cut short
      "\xC3\x41",          // continuation missing
      "\xFF",
  };
  for (const auto& bytes : cases) {
    size_t at = 0;
    EXPECT_FALSE(decode_code_point(bytes, at).has_value());
    EXPECT_EQ(at, 0u);
    EXPECT_FALSE(is_valid_utf8("ok" + bytes + "ok"));
  }
}

}  // namespace
}  // namespace zwc
