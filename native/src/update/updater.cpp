#include "update/updater.h"

#include "platform/file_kit.h"
#include "update/minisign.h"
#include "update/update_messages.h"

namespace qm::update {
namespace {

const char* install_fault(platform::FileFault) { return kInstallFailed; }

}  // namespace

Updater::Updater(UpdaterSetup setup) : setup_(std::move(setup)) {}

Result<std::optional<CheckedRelease>> Updater::check(long time_limit_ms) {
  using R = Result<std::optional<CheckedRelease>>;
  const std::string& endpoint = setup_.registration.endpoint;
  if (endpoint.empty()) return R::fail(kNoEndpoints);
  if (!is_https_url(endpoint)) return R::fail(kInsecureEndpoint);
  FetchRequest request;
  request.max_bytes = setup_.feed_cap;
  request.time_limit_ms = time_limit_ms;
  request.whole_request = true;
  request.trust = setup_.trust;
  auto fetched = fetch_https(endpoint, request);
  if (!fetched.ok()) return R::fail(kFeedUnreadable);
  auto release = read_feed(fetched.body, setup_.current_version);
  if (!release) return R::fail(release.error());
  if (!release.value()) return std::optional<CheckedRelease>();
  ReleaseInfo& info = *release.value();
  std::lock_guard<std::mutex> lock(mutex_);
  const long long rid = next_rid_++;
  releases_[rid] = Held{info.version, info.url, info.signature, time_limit_ms};
  return std::optional<CheckedRelease>(CheckedRelease{rid, std::move(info)});
}

Result<Done> Updater::download_and_install(long long rid, const InstallProgress& progress) {
  Held held;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = releases_.find(rid);
    if (it == releases_.end()) return Result<Done>::fail(kUnknownUpdate);
    held = it->second;
  }
  std::unique_lock<std::mutex> installing(install_, std::try_to_lock);
  if (!installing.owns_lock()) return Result<Done>::fail(kInstallBusy);

  FetchRequest request;
  request.max_bytes = setup_.package_cap;
  request.time_limit_ms = held.time_limit_ms;
  request.whole_request = false;
  request.trust = setup_.trust;
  request.on_start = progress.started;
  request.on_chunk = progress.chunk;
  auto fetched = fetch_https(held.url, request);
  if (!fetched.ok()) return Result<Done>::fail(kDownloadFailed);

  auto verified = verify_package(setup_.registration.pubkey, setup_.registration.require_signed_version,
                                 fetched.body, held.signature, held.version);
  if (!verified) return verified;
  if (progress.finished) progress.finished();
  return install_package(setup_.executable, fetched.body);
}

void Updater::close(long long rid) {
  std::lock_guard<std::mutex> lock(mutex_);
  releases_.erase(rid);
}

Result<Done> verify_package(const PublicKey& key, bool require_signed_version, std::string_view package,
                            const std::string& signature, const std::string& announced) {
  auto comment = verify_minisign(key, package, signature);
  if (!comment) return Result<Done>::fail(comment.error());
  if (!require_signed_version) return Done{};
  // The version comes only from the verified trusted comment.
  auto version = signed_version(comment.value());
  if (!version) return Result<Done>::fail(kNoSignedVersion);
  if (*version != announced) return Result<Done>::fail(version_mismatch(*version, announced));
  return Done{};
}

Result<Done> install_package(const std::string& executable, std::string_view package) {
  if (executable.empty() || executable[0] != '/') return Result<Done>::fail(kInstallFailed);
  platform::ReplaceOptions options;
  options.sentence = install_fault;
  options.new_mode = 0700;
  options.exact_mode = 0755;
  return platform::replace_file(executable, package, options);
}

}  // namespace qm::update
