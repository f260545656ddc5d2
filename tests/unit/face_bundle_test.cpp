// The face bundle: every served path unpacks to the very bytes of its source file, with the
// content type of its extension; anything else is "not found".

#include "bundle/face_bundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bundle/bundle_table.h"

#ifndef ZWC_TEST_FACE_DIR
#error "ZWC_TEST_FACE_DIR must name the face source folder"
#endif
#ifndef ZWC_TEST_GEN_DIR
#error "ZWC_TEST_GEN_DIR must name the build's generated folder"
#endif

namespace {

struct Served {
  const char* path;
  std::string source;
  const char* content_type;
};

const std::string kFace = ZWC_TEST_FACE_DIR;
const std::string kGen = ZWC_TEST_GEN_DIR;

std::vector<Served> served_files() {
  const char* kHtml = "text/html; charset=utf-8";
  const char* kJs = "text/javascript; charset=utf-8";
  const char* kFont = "font/woff2";
  return {
      {"/index.html", kFace + "/index.html", kHtml},
      {"/styles.css", kFace + "/styles.css", "text/css; charset=utf-8"},
      {"/cities.js", kFace + "/cities.js", kJs},
      {"/scene.js", kFace + "/scene.js", kJs},
      {"/bridge.js", kFace + "/bridge.js", kJs},
      {"/app.js", kFace + "/app.js", kJs},
      {"/holidays.js", kGen + "/holidays.js", kJs},
      {"/img/mark.png", kGen + "/img/mark.png", "image/png"},
      {"/fonts/dm-sans-latin-400-normal.woff2", kGen + "/fonts/dm-sans-latin-400-normal.woff2",
       kFont},
      {"/fonts/dm-sans-latin-500-normal.woff2", kGen + "/fonts/dm-sans-latin-500-normal.woff2",
       kFont},
      {"/fonts/dm-sans-latin-600-normal.woff2", kGen + "/fonts/dm-sans-latin-600-normal.woff2",
       kFont},
      {"/fonts/playfair-display-latin-500-normal.woff2",
       kGen + "/fonts/playfair-display-latin-500-normal.woff2", kFont},
      {"/fonts/playfair-display-latin-500-italic.woff2",
       kGen + "/fonts/playfair-display-latin-500-italic.woff2", kFont},
      {"/fonts/playfair-display-latin-600-normal.woff2",
       kGen + "/fonts/playfair-display-latin-600-normal.woff2", kFont},
  };
}

std::optional<std::string> read_file(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(PackagedContent, ServesEveryFileByteForByteWithItsContentType) {
  for (const Served& file : served_files()) {
    SCOPED_TRACE(file.path);
    std::optional<std::string> source = read_file(file.source);
    ASSERT_TRUE(source.has_value()) << "source missing: " << file.source;
    std::optional<zwc::BundledFile> asset = zwc::load_bundled(file.path);
    ASSERT_TRUE(asset.has_value());
    EXPECT_EQ(asset->content_type, file.content_type);
    EXPECT_TRUE(asset->body == *source)
        << "unpacked " << asset->body.size() << " bytes, source " << source->size() << " bytes";
  }
}

TEST(PackagedContent, TableHoldsOnlyThePackagedPathsAndStoresThemCompressed) {
  std::vector<std::string> expected;
  for (const Served& file : served_files()) expected.push_back(file.path);
  for (std::size_t i = 0; i < zwc::bundle::kPackedFileCount; ++i) {
    const auto& entry = zwc::bundle::kPackedFiles[i];
    SCOPED_TRACE(std::string(entry.path));
    EXPECT_NE(std::find(expected.begin(), expected.end(), entry.path), expected.end());
    // Text shrinks a lot; the PNG and the fonts are already compressed and may not shrink at all.
    EXPECT_LE(entry.stored_size, entry.size + 16);
  }
  EXPECT_GE(zwc::bundle::kPackedFileCount, 7u);  // the logo and six fonts are always there
}

TEST(PackagedContent, MarkIsA1024SquareRgbaPng) {
  std::optional<zwc::BundledFile> mark = zwc::load_bundled("/img/mark.png");
  ASSERT_TRUE(mark.has_value());
  const std::string& png = mark->body;
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 1024u);                         // width
  EXPECT_EQ(be32(20), 1024u);                         // height
  EXPECT_EQ(static_cast<unsigned char>(png[24]), 8);  // bit depth
  EXPECT_EQ(static_cast<unsigned char>(png[25]), 6);  // colour type RGBA
}

TEST(PackagedContent, UnknownPathsAreNotFound) {
  const char* unknown[] = {"",
                           "/",
                           "/nope",
                           "index.html",
                           "/../index.html",
                           "/fonts/../index.html",
                           "//index.html",
                           "/index.html/",
                           "/INDEX.HTML",
                           "/index.html?x=1",
                           "/fonts/",
                           "/fonts/dm-sans-latin-400-normal.woff",
                           "/img/mark.png\n"};
  for (const char* path : unknown) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(zwc::load_bundled(path).has_value());
  }
  EXPECT_FALSE(zwc::load_bundled(std::string_view("/index.html\0", 12)).has_value());
}

TEST(PackagedContent, DamagedStreamsUnpackToNothing) {
  const auto& entry = [] {
    for (std::size_t i = 0; i < zwc::bundle::kPackedFileCount; ++i) {
      const auto& file = zwc::bundle::kPackedFiles[i];
      if (file.path == "/img/mark.png") return file;
    }
    return zwc::bundle::PackedFile{};
  }();
  using zwc::bundle::unpack;
  ASSERT_TRUE(unpack(entry.data, entry.stored_size, entry.size).has_value());
  // A truncated stream, a size that does not match, and bytes that are no Brotli stream at all.
  EXPECT_FALSE(unpack(entry.data, entry.stored_size / 2, entry.size).has_value());
  EXPECT_FALSE(unpack(entry.data, entry.stored_size, entry.size - 1).has_value());
  EXPECT_FALSE(unpack(entry.data, entry.stored_size, entry.size + 1).has_value());
  const unsigned char garbage[] = {0xff, 0xff, 0xff, 0xff, 0x00, 0x13, 0x37};
  EXPECT_FALSE(unpack(garbage, sizeof garbage, 64).has_value());
  EXPECT_FALSE(unpack(nullptr, 5, 5).has_value());
}

TEST(PackagedContent, PolicyAllowsOnlyThePackageAndTheHostChannel) {
  EXPECT_EQ(zwc::content_security_policy(),
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data:; font-src 'self'; connect-src ipc: zephalo://ipc");
}

}  // namespace
