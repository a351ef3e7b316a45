#include "update/updater.h"

#include <elf.h>

#include <bit>
#include <cstring>

#include "platform/file_kit.h"
#include "update/minisign.h"
#include "update/update_messages.h"

namespace qm::update {
namespace {

const char* install_fault(platform::FileFault) { return kInstallFailed; }

static_assert(std::endian::native == std::endian::little, "the header is read in this system's byte order");

// The package takes the program's place, so it must be a program this
// system runs: a 64-bit little-endian x86-64 ELF executable for Linux (the
// System V or GNU ABI; another system's ABI, such as FreeBSD's, is not),
// position independent as the build makes it (or at a fixed address), with
// an entry point (a shared library has none) and its program headers inside
// the file. The signature names only the version, so another system's
// genuine package of the same release passes it.
bool is_program_for_this_system(std::string_view package) {
  Elf64_Ehdr h{};
  if (package.size() < sizeof h) return false;
  std::memcpy(&h, package.data(), sizeof h);
  if (std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0 || h.e_ident[EI_CLASS] != ELFCLASS64 ||
      h.e_ident[EI_DATA] != ELFDATA2LSB || h.e_ident[EI_VERSION] != EV_CURRENT || h.e_version != EV_CURRENT) {
    return false;
  }
  if (h.e_ident[EI_OSABI] != ELFOSABI_SYSV && h.e_ident[EI_OSABI] != ELFOSABI_GNU) return false;
  if (h.e_machine != EM_X86_64 || (h.e_type != ET_DYN && h.e_type != ET_EXEC) || h.e_entry == 0) return false;
  if (h.e_phnum == 0 || h.e_phentsize != sizeof(Elf64_Phdr) || h.e_phoff > package.size()) return false;
  return package.size() - h.e_phoff >= std::uint64_t{h.e_phnum} * h.e_phentsize;
}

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
  if (!is_program_for_this_system(package)) return Result<Done>::fail(kInstallFailed);
  platform::ReplaceOptions options;
  options.sentence = install_fault;
  options.new_mode = 0700;
  options.exact_mode = 0755;
  return platform::replace_file(executable, package, options);
}

}  // namespace qm::update
