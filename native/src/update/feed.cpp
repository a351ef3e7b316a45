#include "update/feed.h"

#include "update/https_fetch.h"
#include "update/semver.h"
#include "update/update_messages.h"

namespace qm::update {
namespace {

// A feed holds a few levels; its extra members may hold more, but nothing
// needs hundreds. Copying and writing out a value recurse once per level, so
// a deeper feed would overflow the worker's stack: it is refused before any
// of its deeper levels is built.
constexpr std::size_t kMaxFeedDepth = 64;

std::string optional_text(const nlohmann::json& feed, const char* key) {
  auto it = feed.find(key);
  return it != feed.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Result<std::optional<ReleaseInfo>> read_feed(const std::string& text, const std::string& current) {
  using R = Result<std::optional<ReleaseInfo>>;
  // The parser reports each object or array as it opens, with the number of
  // containers around it; one too deep is dropped unbuilt, with all it holds,
  // and the feed refused.
  bool too_deep = false;
  nlohmann::json feed = nlohmann::json::parse(
      text,
      [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        const bool opens =
            event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start;
        if (opens && static_cast<std::size_t>(depth) >= kMaxFeedDepth) too_deep = true;
        return !too_deep;
      },
      /*allow_exceptions=*/false);
  if (too_deep || feed.is_discarded() || !feed.is_object()) return R::fail(kFeedUnreadable);
  auto version = feed.find("version");
  if (version == feed.end() || !version->is_string()) return R::fail(kFeedUnreadable);
  auto announced = parse_semver(version->get<std::string>());
  auto mine = parse_semver(current);
  if (!announced || !mine) return R::fail(kFeedUnreadable);
  // Never a downgrade, never the same version again.
  if (compare_semver(*announced, *mine) <= 0) return std::optional<ReleaseInfo>();

  auto platforms = feed.find("platforms");
  if (platforms == feed.end() || !platforms->is_object()) return R::fail(kFeedUnreadable);
  auto target = platforms->find(kTarget);
  // A release without a package for this system is no newer version here.
  if (target == platforms->end()) return std::optional<ReleaseInfo>();
  if (!target->is_object()) return R::fail(kFeedUnreadable);
  auto url = target->find("url");
  auto signature = target->find("signature");
  if (url == target->end() || !url->is_string() || !is_https_url(url->get<std::string>()) ||
      signature == target->end() || !signature->is_string()) {
    return R::fail(kFeedUnreadable);
  }
  ReleaseInfo info;
  info.version = announced->text;
  info.current_version = current;
  info.date = optional_text(feed, "pub_date");
  info.notes = optional_text(feed, "notes");
  info.url = url->get<std::string>();
  info.signature = signature->get<std::string>();
  info.raw = std::move(feed);  // last: the iterators above point into it
  return std::optional<ReleaseInfo>(std::move(info));
}

}  // namespace qm::update
