/*
 * Pushes bounded JSON parsing past its limits on depth, text size and string length. The strict
 * parser discards the whole document once a limit is crossed; the pruning one drops the offending
 * parts and says so through a flag, and discards the document when nothing usable is left.
 */
#include "freedesktop/bounded_json.h"

#include <gtest/gtest.h>

#include <string>

namespace zwc {
namespace {

using nlohmann::json;

// Depth 4, 1000 bytes of text, 8 characters in a string or key. Refused inputs go one past: five
// brackets, 1001 spaces, nine digits.
constexpr JsonBounds kSmall{4, 1000, 8};

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(BoundedJson, RefusesAnythingBeyondTheBoundsWhileParsing) {
  EXPECT_EQ(parse_bounded_json(R"({"a":[1,{"b":"12345678"}]})", kSmall),
            json::parse(R"({"a":[1,{"b":"12345678"}]})"));
  for (const std::string& bad :
       {nested(5), std::string(R"({"a":"123456789"})"), std::string(R"({"123456789":1})"),
        std::string(1001, ' '), std::string("[1,"), std::string("")}) {
    EXPECT_TRUE(parse_bounded_json(bad, kSmall).is_discarded()) << bad.substr(0, 40);
  }
}

TEST(BoundedJson, ADeepValueNeitherCrashesNorSurvives) {
  // Far deeper than any stack would take when the value is copied or dumped.
  const std::string deep = nested(100000);
  // The text is 200000 bytes, under the 1 MiB limit, so the depth limit is what refuses it.
  EXPECT_TRUE(parse_bounded_json(deep, {64, 1u << 20, 64}).is_discarded());
  bool pruned = false;
  const json kept =
      parse_pruned_json(R"({"keep":1,"deep":)" + deep + "}", {64, 1u << 20, 64}, pruned);
  EXPECT_TRUE(pruned);
  EXPECT_EQ(kept["keep"], 1);
  // What is left of the deep value stops at the bound.
  std::size_t depth = 1;
  for (const json* at = &kept["deep"]; !at->empty(); at = &at->front()) ++depth;
  // The enclosing object uses one of the 64 levels, which leaves 63 arrays.
  EXPECT_EQ(depth, 63u);
}

TEST(BoundedJson, PruningLeavesOutOnlyTheOffendingParts) {
  struct Case {
    const char* text;
    const char* kept;  // null: nothing usable
  } cases[] = {
      {R"({"a":[[[[1]]]],"b":2})", R"({"a":[[[]]],"b":2})"},
      {R"({"a":[1,[[[2]]],3]})", R"({"a":[1,[[]],3]})"},
      {R"({"a":"123456789","b":"ok"})", R"({"b":"ok"})"},
      {R"({"123456789":1,"c":[true]})", R"({"c":[true]})"},
      {R"(["123456789","x"])", R"(["x"])"},
      {R"("123456789")", nullptr},
      {R"({"a":1)", nullptr},
  };
  for (const Case& c : cases) {
    bool pruned = false;
    const json value = parse_pruned_json(c.text, kSmall, pruned);
    if (c.kept) {
      EXPECT_EQ(value, json::parse(c.kept)) << c.text;
      EXPECT_TRUE(pruned) << c.text;
    } else {
      EXPECT_TRUE(value.is_discarded()) << c.text;
    }
  }
  // Starts as true to show that a parse which drops nothing clears the flag.
  bool pruned = true;
  EXPECT_EQ(parse_pruned_json(R"({"a":[1]})", kSmall, pruned), (json{{"a", {1}}}));
  EXPECT_FALSE(pruned);
}

}  // namespace
}  // namespace zwc
