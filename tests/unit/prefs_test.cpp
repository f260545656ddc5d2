/*
 * Checks how the window's place and its always-on-top flag are read from and written to
 * window.json. Decoding is all or nothing: a text with any fault gives the default record, never
 * one with some members kept. Encoding has one fixed layout, which decoding must read back to an
 * equal record. Saving writes a temporary file beside the real one and then puts it in place, so a
 * failure leaves the old file whole and the record in memory unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/app_state.h"
#include "fake_platform.h"

namespace zwc {
namespace {

using testing::read_file;
using testing::TempFolder;

struct DecodeCase {
  const char* name;
  std::string text;
  Prefs expected;
};

// No place and always-on-top off. A damaged file and a missing one both give this, so the caller
// cannot tell them apart by the record.
const Prefs kDefaults{};

// The flag is required, while px and py may be missing or null. A known member given twice is a
// fault, even with equal values, but an unknown one may repeat, as zoom does. Numbers must be
// written as plain integers that fit in 32 bits: 12.0 and 1e2 are refused although their values
// are whole. The array form needs exactly three elements, in the order px, py, flag.
TEST(PrefsDecode, AcceptsTheObjectAndArrayFormsAndGivesDefaultsOnAnyFault) {
  const DecodeCase cases[] = {
      {"written layout",
       "{\n  \"px\": 1210,\n  \"py\": 96,\n  \"always_on_top\": false\n}",
       {1210, 96, false}},
      {"any member order", R"({"always_on_top":true,"py":-5,"px":-1920})", {-1920, -5, true}},
      {"nulls are absent", R"({"px":null,"py":null,"always_on_top":true})", {{}, {}, true}},
      {"missing px and py", R"({"always_on_top":true})", {{}, {}, true}},
      {"unknown members skipped",
       R"({"px":1,"zoom":[1,{"a":[2]}],"note":"x","py":2,"always_on_top":false,"zoom":3})",
       {1, 2, false}},
      {"escaped key", R"({"p\u0078":7,"py":8,"always_on_top":false})", {7, 8, false}},
      {"json white space around",
       " \t\r\n{\"px\":1,\"py\":2,\"always_on_top\":true}\n\t ",
       {1, 2, true}},
      {"array form", "[10, 20, true]", {10, 20, true}},
      {"array with nulls", "[null, null, false]", {{}, {}, false}},
      {"32-bit limits",
       R"({"px":-2147483648,"py":2147483647,"always_on_top":false})",
       {INT32_MIN, INT32_MAX, false}},
      {"minus zero", R"({"px":-0,"py":0,"always_on_top":false})", {0, 0, false}},
      // Everything below is damaged and loses the whole record.
      {"only px and py", R"({"px": 100, "py": 100})", kDefaults},
      {"duplicate px", R"({"px":1,"px":2,"py":3,"always_on_top":true})", kDefaults},
      {"duplicate flag", R"({"px":1,"py":3,"always_on_top":true,"always_on_top":true})", kDefaults},
      {"fraction", R"({"px":12.0,"py":3,"always_on_top":true})", kDefaults},
      {"exponent", R"({"px":1e2,"py":3,"always_on_top":true})", kDefaults},
      {"quoted number", R"({"px":"12","py":3,"always_on_top":true})", kDefaults},
      {"above range", R"({"px":2147483648,"py":3,"always_on_top":true})", kDefaults},
      {"below range", R"({"px":-2147483649,"py":3,"always_on_top":true})", kDefaults},
      {"huge", R"({"px":99999999999999999999999,"py":3,"always_on_top":true})", kDefaults},
      {"flag as number", R"({"px":1,"py":3,"always_on_top":1})", kDefaults},
      {"flag null", R"({"px":1,"py":3,"always_on_top":null})", kDefaults},
      {"container as px", R"({"px":[1],"py":3,"always_on_top":true})", kDefaults},
      {"trailing text", R"({"px":1,"py":3,"always_on_top":true} x)", kDefaults},
      {"second value", R"({"px":1,"py":3,"always_on_top":true}{})", kDefaults},
      {"trailing comma", R"({"px":1,"py":3,"always_on_top":true,})", kDefaults},
      {"array too short", "[1, 2]", kDefaults},
      {"array too long", "[1, 2, true, 4]", kDefaults},
      {"array nested", "[[1], 2, true]", kDefaults},
      {"array flag wrong", "[1, 2, 3]", kDefaults},
      {"other type", "true", kDefaults},
      {"string", "\"{}\"", kDefaults},
      {"empty file", "", kDefaults},
      {"cut short", "{\n  \"px\": 1210,\n  \"py\": 9", kDefaults},
      {"byte-order mark", "\xEF\xBB\xBF{\"px\":1,\"py\":2,\"always_on_top\":true}", kDefaults},
      {"invalid UTF-8 in unknown member",
       "{\"px\":1,\"py\":2,\"always_on_top\":true,\"n\":\"\xC3\x28\"}", kDefaults},
      {"invalid UTF-8 after value", "{\"px\":1,\"py\":2,\"always_on_top\":true}\xFF", kDefaults},
      {"comment", "{\"px\":1,\"py\":2,\"always_on_top\":true} // x", kDefaults},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_prefs(c.text), c.expected) << c.name;
  }
}

// A reader that called itself for each level would need 100000 stack frames here and could crash
// on such a file. Skipping must still count the levels.
TEST(PrefsDecode, SkipsADeeplyNestedUnknownMemberWithoutExhaustingTheStack) {
  const std::string deep(100000, '[');
  const std::string closing(100000, ']');
  EXPECT_EQ(decode_prefs(R"({"px":1,"py":2,"always_on_top":true,"deep":)" + deep + closing + "}"),
            (Prefs{1, 2, true}));
  // Without the closing brackets the text is cut short, so the good members before it are lost as
  // well.
  EXPECT_EQ(decode_prefs(R"({"px":1,"py":2,"always_on_top":true,"deep":)" + deep + "}"), kDefaults);
}

TEST(PrefsDecode, ReadingAMissingFileGivesDefaults) {
  TempFolder folder;
  // The parent folder is missing too, which must count as no file and not as an error.
  EXPECT_EQ(read_prefs(folder.path() / "absent" / "window.json"), kDefaults);
}

// The layout is compared byte for byte: two spaces of indent, an absent place written as null
// rather than left out, and no line break at the end.
TEST(PrefsSave, WritesTheExactFiveLineLayout) {
  EXPECT_EQ(encode_prefs({1210, 96, false}),
            "{\n  \"px\": 1210,\n  \"py\": 96,\n  \"always_on_top\": false\n}");
  EXPECT_EQ(encode_prefs({}), "{\n  \"px\": null,\n  \"py\": null,\n  \"always_on_top\": false\n}");
  EXPECT_EQ(encode_prefs({-14, -2147483648, true}),
            "{\n  \"px\": -14,\n  \"py\": -2147483648,\n  \"always_on_top\": true\n}");
  // The third record has px without py, which decoding keeps as it is. Refusing half a place is
  // left to the code that places the window.
  for (const Prefs& p : {Prefs{1210, 96, false}, Prefs{}, Prefs{-1, std::nullopt, true}}) {
    EXPECT_EQ(decode_prefs(encode_prefs(p)), p);
  }
}

TEST(PrefsSave, CreatesTheFolderAndReplacesTheFileWhole) {
  TempFolder folder;
  const auto dir = folder.path() / "config" / "app.zephalo.WorldClock";
  // Neither of the two folders above the file exists yet, so the save has to create both.
  AppState state(dir / "window.json", {1210, 96, false});
  save_prefs(state);
  EXPECT_EQ(read_file(dir / "window.json"),
            "{\n  \"px\": 1210,\n  \"py\": 96,\n  \"always_on_top\": false\n}");

  // A longer earlier file (extra members) is replaced, not overwritten in
  // part, and no temporary file stays behind.
  std::filesystem::remove(dir / "window.json");
  {
    std::ofstream old(dir / "window.json");
    // This text is longer than the record saved next. Writing over it in place without cutting it
    // would leave its tail behind and make the file unreadable as JSON.
    old << R"({"px":1,"py":2,"always_on_top":true,"extra":"a long member that is dropped"})";
  }
  state.prefs = {5, 6, true};
  save_prefs(state);
  EXPECT_EQ(read_file(dir / "window.json"),
            "{\n  \"px\": 5,\n  \"py\": 6,\n  \"always_on_top\": true\n}");
  // A temporary file left behind would be counted as a second entry.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);
}

// The real file is touched only after the temporary one is complete, so a failed write cannot
// damage it. The disk keeps 1, 2, false while memory keeps 3, 4, true, and a later save can still
// write the newer values.
TEST(PrefsSave, AFailedSaveKeepsTheOldFileAndTheRecord) {
  TempFolder folder;
  AppState state(folder.path() / "window.json", {1, 2, false});
  save_prefs(state);
  // The temporary file's name is taken by a folder, so the write fails.
  std::filesystem::create_directory(folder.path() / ".window.json.tmp");
  state.prefs = {3, 4, true};
  save_prefs(state);
  EXPECT_EQ(decode_prefs(read_file(folder.path() / "window.json")), (Prefs{1, 2, false}));
  EXPECT_EQ(state.prefs, (Prefs{3, 4, true}));
}

// A plain file stands where the folder should be, so the folder cannot be created. The save
// returns nothing and must not throw, because losing a window place is no reason to stop the
// program.
TEST(PrefsSave, AnUnwritableFolderIsIgnored) {
  TempFolder folder;
  { std::ofstream blocker(folder.path() / "not-a-folder"); }
  AppState state(folder.path() / "not-a-folder" / "window.json", {1, 2, true});
  save_prefs(state);
  EXPECT_EQ(state.prefs, (Prefs{1, 2, true}));
}

}  // namespace
}  // namespace zwc
