#pragma once
#include <cstddef>
#include <string_view>

namespace qm::ledger {

// Strict UTF-8: no overlong forms, no encoded surrogates, nothing above
// U+10FFFF. NUL is a valid character. When `allow_cut_tail` is set, a
// sequence that is merely incomplete at the very end counts as valid (used
// when a read stopped at its byte limit in the middle of a character).
bool is_valid_utf8(std::string_view bytes, bool allow_cut_tail = false);

}  // namespace qm::ledger
