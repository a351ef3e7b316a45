/*
 * Checks bytes as strict UTF-8 in one forward pass that skips ASCII in blocks of eight and tests
 * other characters byte by byte; is_utf8_text also refuses NUL, which UTF-8 allows.
 */
#include "platform/utf8.h"

#include <cstdint>
#include <cstring>

namespace qm::platform {

bool is_valid_utf8(std::string_view bytes, bool allow_cut_tail) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // ASCII fast path, eight bytes at a time.
    if (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      // E0 80 80 would spell NUL in three bytes; its second byte 80 is below A0, so it is refused.
      if (c == 0xE0) lo = 0xA0;          // no overlong forms
      else if (c == 0xED) hi = 0x9F;     // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;          // no overlong forms
      else if (c == 0xF4) hi = 0x8F;     // nothing above U+10FFFF
    } else {
      return false;
    }
    for (std::size_t k = 1; k < len; ++k) {
      // Bytes that are present are checked before the end is reached: with allow_cut_tail a final
      // E2 82 passes, but E0 80 still fails.
      if (i + k >= n) return allow_cut_tail;
      const unsigned char b = p[i + k];
      if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return false;
    }
    i += len;
  }
  return true;
}

bool is_utf8_text(std::string_view bytes) {
  return bytes.find('\0') == std::string_view::npos && is_valid_utf8(bytes);
}

}  // namespace qm::platform
