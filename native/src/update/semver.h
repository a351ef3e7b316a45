#pragma once
// Semantic versions as the release feed and the signatures carry them:
// MAJOR.MINOR.PATCH with an optional pre-release and build part, no leading
// "v", no leading zeros. Compared by the precedence rules of semantic
// versioning (build metadata does not count).
#include <optional>
#include <string>
#include <vector>

namespace qm::update {

struct SemVer {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // dot-separated identifiers; empty for a release
  std::string build;
  std::string text;  // the version as written
};

std::optional<SemVer> parse_semver(const std::string& text);

// <0, 0 or >0 as a has lower, equal or higher precedence than b.
int compare_semver(const SemVer& a, const SemVer& b);

}  // namespace qm::update
