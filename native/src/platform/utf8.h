#pragma once
// The one UTF-8 check of the native code.
#include <cstddef>
#include <string_view>

namespace qm::platform {

// Strict UTF-8: no overlong forms, no encoded surrogates, nothing above
// U+10FFFF. NUL is a valid character. When `allow_cut_tail` is set, a
// sequence that is merely incomplete at the very end counts as valid (used
// when a read stopped at its byte limit in the middle of a character).
bool is_valid_utf8(std::string_view bytes, bool allow_cut_tail = false);

// Text the page may open as a text file: strict UTF-8 as above, without any
// NUL byte.
bool is_utf8_text(std::string_view bytes);

}  // namespace qm::platform
