#include "update/feed.h"

#include "update/https_fetch.h"
#include "update/semver.h"
#include "update/update_messages.h"

namespace qm::update {
namespace {

// A feed holds a few levels; its extra members may hold more, but nothing
// needs hundreds. Copying and writing out a value recurse once per level, so
// a deeper feed would overflow the worker's stack: it is refused unparsed.
constexpr std::size_t kMaxFeedDepth = 64;

// Reads the text only to measure its nesting; stops at the first level too deep.
class DepthCheck : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool too_deep = false;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool key(string_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool enter() {
    if (++depth_ <= kMaxFeedDepth) return true;
    too_deep = true;
    return false;
  }
  bool leave() {
    --depth_;
    return true;
  }
  std::size_t depth_ = 0;
};

std::string optional_text(const nlohmann::json& feed, const char* key) {
  auto it = feed.find(key);
  return it != feed.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Result<std::optional<ReleaseInfo>> read_feed(const std::string& text, const std::string& current) {
  using R = Result<std::optional<ReleaseInfo>>;
  DepthCheck depth;
  if (!nlohmann::json::sax_parse(text, &depth) || depth.too_deep) return R::fail(kFeedUnreadable);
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
