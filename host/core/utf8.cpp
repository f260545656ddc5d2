/*
 * Decodes UTF-8 strictly, one code point per call, moving the caller's position past each one.
 * Validation is the same decoding repeated to the end, so empty text is valid.
 */
#include "core/utf8.h"

#include <cstdint>

namespace zwc {
namespace {

// Length of the sequence introduced by this lead byte, 0 when it cannot lead.
int sequence_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  // C0 and C1 could only start overlong forms, and leads above F4 would pass U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The allowed range of the byte after the lead byte (RFC 3629, table 3-7).
bool second_byte_ok(uint8_t lead, uint8_t second) {
  // The narrowed ranges shut out overlong forms after E0 and F0, surrogates after ED, and values
  // above U+10FFFF after F4.
  if (lead == 0xE0) return second >= 0xA0 && second <= 0xBF;
  if (lead == 0xED) return second >= 0x80 && second <= 0x9F;
  if (lead == 0xF0) return second >= 0x90 && second <= 0xBF;
  if (lead == 0xF4) return second >= 0x80 && second <= 0x8F;
  return second >= 0x80 && second <= 0xBF;
}

}  // namespace

std::optional<char32_t> decode_code_point(std::string_view bytes, size_t& at) {
  if (at >= bytes.size()) return std::nullopt;
  const auto lead = static_cast<uint8_t>(bytes[at]);
  const int length = sequence_length(lead);
  if (length == 0 || at + length > bytes.size()) return std::nullopt;
  // The mask keeps the lead byte's payload bits. For E2 82 AC it is 0x0F, leaving 2; the loop then
  // makes 0x82 and 0x20AC.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(bytes[at + k]);
    const bool ok = k == 1 ? second_byte_ok(lead, next) : (next >= 0x80 && next <= 0xBF);
    if (!ok) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  // The position moves only on success, so after a failure the caller must step on itself.
  at += length;
  return code;
}

bool is_valid_utf8(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    if (!decode_code_point(bytes, at)) return false;
  }
  return true;
}

}  // namespace zwc
