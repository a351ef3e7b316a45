/*
 * Parses a version by cutting parts off its end, first the build and then the pre-release, until
 * three numbers must remain, and orders two parsed versions. compare_semver relies on what
 * parse_semver has checked, so its arguments must come from there.
 */
#include "update/semver.h"

#include <cctype>
#include <charconv>

namespace qm::update {
namespace {

bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    if (!std::isdigit(c)) return false;
  }
  return true;
}

bool identifier_chars(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    if (!std::isalnum(c) && c != '-') return false;
  }
  return true;
}

// Keeps empty pieces: "1..2" gives three and "" gives one, so the callers' checks can refuse a
// stray dot.
std::vector<std::string> split_dots(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    auto dot = s.find('.', start);
    out.push_back(s.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return out;
    start = dot + 1;
  }
}

// A value too large for unsigned long long gives nullopt, as a leading zero does.
std::optional<unsigned long long> number(const std::string& s) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  unsigned long long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<SemVer> parse_semver(const std::string& text) {
  SemVer v;
  v.text = text;
  std::string core = text;
  // The build goes first because it may hold a '-' itself: in "1.0.0+a-b" that dash starts no
  // pre-release.
  if (auto plus = core.find('+'); plus != std::string::npos) {
    v.build = core.substr(plus + 1);
    core.resize(plus);
    for (const auto& id : split_dots(v.build)) {
      if (!identifier_chars(id)) return std::nullopt;
    }
  }
  if (auto dash = core.find('-'); dash != std::string::npos) {
    v.pre = split_dots(core.substr(dash + 1));
    core.resize(dash);
    for (const auto& id : v.pre) {
      // An all-digit identifier must also pass number(), because compare_semver dereferences that
      // result unchecked.
      if (!identifier_chars(id) || (all_digits(id) && !number(id))) return std::nullopt;
    }
  }
  auto parts = split_dots(core);
  if (parts.size() != 3) return std::nullopt;
  auto ma = number(parts[0]), mi = number(parts[1]), pa = number(parts[2]);
  if (!ma || !mi || !pa) return std::nullopt;
  v.major = *ma;
  v.minor = *mi;
  v.patch = *pa;
  return v;
}

int compare_semver(const SemVer& a, const SemVer& b) {
  auto cmp = [](unsigned long long x, unsigned long long y) { return x < y ? -1 : x > y ? 1 : 0; };
  if (int c = cmp(a.major, b.major)) return c;
  if (int c = cmp(a.minor, b.minor)) return c;
  if (int c = cmp(a.patch, b.patch)) return c;
  // A pre-release comes before its release.
  if (a.pre.empty() || b.pre.empty()) return a.pre.empty() == b.pre.empty() ? 0 : (a.pre.empty() ? 1 : -1);
  // The first difference decides. "beta.2" comes before "beta.10", since 2 and 10 compare as
  // numbers and not as text.
  for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    const auto &x = a.pre[i], &y = b.pre[i];
    bool xn = all_digits(x), yn = all_digits(y);
    if (xn && yn) {
      if (int c = cmp(*number(x), *number(y))) return c;
    } else if (xn != yn) {
      return xn ? -1 : 1;  // numeric identifiers come first
    } else if (int c = x.compare(y)) {
      return c < 0 ? -1 : 1;
    }
  }
  // With all shared identifiers equal, the shorter list is lower: "beta" comes before "beta.1".
  return cmp(a.pre.size(), b.pre.size());
}

}  // namespace qm::update
