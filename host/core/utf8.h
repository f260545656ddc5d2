// UTF-8 validation.
#pragma once

#include <string_view>

namespace zwc {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

}  // namespace zwc
