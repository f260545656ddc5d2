// The face bundle: every served path unpacks to the very bytes of its source file, with the
// content type of its extension; anything else is "not found".

#include "bundle/face_bundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
  std::string path;
  std::string source;
  std::string content_type;
};

const std::string kFace = ZWC_TEST_FACE_DIR;
const std::string kGen = ZWC_TEST_GEN_DIR;

std::string expected_type(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".js") return "text/javascript; charset=utf-8";
  if (ext == ".png") return "image/png";
  if (ext == ".woff2") return "font/woff2";
  return "";
}

// Every packed path with the file it came from: the face folder's own files, and the build's
// generated ones (logo, fonts, holiday table, local names) from the generated folder.
std::vector<Served> served_files() {
  std::vector<Served> served;
  for (std::size_t i = 0; i < zwc::bundle::kPackedFileCount; ++i) {
    const std::string path(zwc::bundle::kPackedFiles[i].path);
    const std::string in_face = kFace + path;
    const std::string source = std::filesystem::exists(in_face) ? in_face : kGen + path;
    served.push_back({path, source, expected_type(path)});
  }
  return served;
}

std::optional<std::string> read_file(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(PackagedContent, ServesEveryFileByteForByteWithItsContentType) {
  for (const Served& file : served_files()) {
    SCOPED_TRACE(file.path);
    ASSERT_FALSE(file.content_type.empty()) << "no content type expected for " << file.path;
    std::optional<std::string> source = read_file(file.source);
    ASSERT_TRUE(source.has_value()) << "source missing: " << file.source;
    std::optional<zwc::BundledFile> asset = zwc::load_bundled(file.path);
    ASSERT_TRUE(asset.has_value());
    EXPECT_EQ(asset->content_type, file.content_type);
    EXPECT_TRUE(asset->body == *source)
        << "unpacked " << asset->body.size() << " bytes, source " << source->size() << " bytes";
  }
}

TEST(PackagedContent, TableHoldsEveryFaceFileAndTheGeneratedOnesCompressed) {
  std::vector<std::string> packed;
  for (const Served& file : served_files()) packed.push_back(file.path);
  // Every page, style sheet and module of the face folder is served, under its path there.
  std::size_t face_files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kFace)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".html" && ext != ".css" && ext != ".js") continue;
    ++face_files;
    const std::string path = "/" + std::filesystem::relative(entry.path(), kFace).generic_string();
    SCOPED_TRACE(path);
    EXPECT_NE(std::find(packed.begin(), packed.end(), path), packed.end());
  }
  EXPECT_GE(face_files, 3u);  // at least the page, its style sheet and a module
  for (const char* generated : {"/generated/holidays.js", "/img/mark.png", "/generated/names-de.js", "/generated/names-ar.js",
                                "/generated/i18n/de.js"}) {
    EXPECT_NE(std::find(packed.begin(), packed.end(), generated), packed.end()) << generated;
  }
  for (std::size_t i = 0; i < zwc::bundle::kPackedFileCount; ++i) {
    const auto& entry = zwc::bundle::kPackedFiles[i];
    SCOPED_TRACE(std::string(entry.path));
    // Text shrinks a lot; the PNG and the fonts are already compressed and may not shrink at all.
    EXPECT_LE(entry.stored_size, entry.size + 16);
  }
  // Holidays, logo, the local names of seven languages and fifteen font subsets.
  EXPECT_GE(zwc::bundle::kPackedFileCount, face_files + 24);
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
