#include "bundle/face_bundle.h"

#include <brotli/decode.h>

#include <cstdint>

#include "bundle/bundle_table.h"

namespace zwc {
namespace bundle {

namespace {

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

const PackedFile* find_packed(std::string_view path) {
  for (std::size_t i = 0; i < kPackedFileCount; ++i) {
    if (kPackedFiles[i].path == path) return &kPackedFiles[i];
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> unpack(const unsigned char* data, std::size_t stored_size,
                                  std::size_t size) {
  if (data == nullptr && stored_size != 0) return std::nullopt;
  std::string out(size, '\0');
  std::size_t decoded = size;
  auto* target = reinterpret_cast<uint8_t*>(out.data());
  if (BrotliDecoderDecompress(stored_size, data, &decoded, target) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      decoded != size) {
    return std::nullopt;
  }
  return out;
}

std::string_view content_type_for(std::string_view path) {
  // Text types name their encoding: the face is UTF-8 throughout (typographic minus, middle dot,
  // ellipsis), and the web view must not guess.
  if (ends_with(path, ".html")) return "text/html; charset=utf-8";
  if (ends_with(path, ".css")) return "text/css; charset=utf-8";
  if (ends_with(path, ".js")) return "text/javascript; charset=utf-8";
  if (ends_with(path, ".png")) return "image/png";
  if (ends_with(path, ".woff2")) return "font/woff2";
  return "application/octet-stream";
}

}  // namespace bundle

std::optional<BundledFile> load_bundled(std::string_view path) {
  const bundle::PackedFile* file = bundle::find_packed(path);
  if (file == nullptr) return std::nullopt;
  std::optional<std::string> body = bundle::unpack(file->data, file->stored_size, file->size);
  if (!body) return std::nullopt;
  return BundledFile{std::string(bundle::content_type_for(path)), std::move(*body)};
}

std::string_view content_security_policy() {
  // The page talks to the host only through the in-process channel; it has no network origin to
  // reach, so connect-src names nothing but the channel's own scheme and endpoint.
  return "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data:; font-src 'self'; connect-src ipc: zephalo://ipc";
}

}  // namespace zwc
