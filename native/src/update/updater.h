#pragma once
// The updater's operations: check the feed with a time limit, then download,
// verify and install a checked release over the program's file. A checked
// release is held under a resource id until the page closes it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "update/feed.h"
#include "update/https_fetch.h"
#include "update/updater_config.h"

namespace qm::update {

struct UpdaterSetup {
  UpdaterRegistration registration;
  std::string current_version;
  std::string executable;  // the file an install replaces: the program as started
  FetchTrust trust;        // the system's store, except in a test build
  std::size_t feed_cap = 1u << 20;       // 1 MiB
  std::size_t package_cap = 256u << 20;  // 256 MiB
};

struct CheckedRelease {
  long long rid = 0;
  ReleaseInfo info;
};

struct InstallProgress {
  std::function<void(std::optional<std::uint64_t> length)> started;
  std::function<void(std::size_t bytes)> chunk;
  std::function<void()> finished;  // downloaded and verified, before the install
};

class Updater {
 public:
  explicit Updater(UpdaterSetup setup);

  // Nothing when no newer release exists for this system.
  Result<std::optional<CheckedRelease>> check(long time_limit_ms);
  Result<Done> download_and_install(long long rid, const InstallProgress& progress);
  // Releases a checked update; an unknown id is already released.
  void close(long long rid);

 private:
  UpdaterSetup setup_;
  std::mutex mutex_;  // guards releases_ and next_rid_
  // What an install needs of a checked release; the feed itself is not kept.
  struct Held {
    std::string version;
    std::string url;
    std::string signature;
    long time_limit_ms = 0;  // the check's
  };
  std::map<long long, Held> releases_;
  long long next_rid_ = 1;
  std::mutex install_;
};

// Checks the package against the signature and the announced version:
// nothing when it may be installed, otherwise the sentence of the fault.
Result<Done> verify_package(const PublicKey& key, bool require_signed_version, std::string_view package,
                            const std::string& signature, const std::string& announced);

// Puts `package` in place of `executable`: a temporary file in the same
// folder, flushed, mode 0755, renamed over it. The package must be an x86-64
// Linux executable (ELF header checked first). "Failed to install package" on
// any fault; the executable is then untouched.
Result<Done> install_package(const std::string& executable, std::string_view package);

}  // namespace qm::update
