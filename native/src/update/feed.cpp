#include "update/feed.h"

#include "update/https_fetch.h"
#include "update/semver.h"
#include "update/update_messages.h"

namespace qm::update {
namespace {

std::string optional_text(const nlohmann::json& feed, const char* key) {
  auto it = feed.find(key);
  return it != feed.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Result<std::optional<ReleaseInfo>> read_feed(const std::string& text, const std::string& current) {
  using R = Result<std::optional<ReleaseInfo>>;
  nlohmann::json feed = nlohmann::json::parse(text, nullptr, false);
  if (feed.is_discarded() || !feed.is_object()) return R::fail(kFeedUnreadable);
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
  if (target == platforms->end()) return R::fail(kNoPackageForTarget);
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
  info.raw = feed;
  info.url = url->get<std::string>();
  info.signature = signature->get<std::string>();
  return std::optional<ReleaseInfo>(std::move(info));
}

}  // namespace qm::update
