// UTF-8 decoding and validation.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace zwc {

// The code point that starts at `at`, and `at` moved past it; nothing (and
// `at` unchanged) when the bytes there are not well-formed UTF-8: no
// overlong forms, no surrogates, nothing past U+10FFFF, no cut sequence.
std::optional<char32_t> decode_code_point(std::string_view bytes, size_t& at);

// Well-formed UTF-8 throughout.
bool is_valid_utf8(std::string_view bytes);

}  // namespace zwc
