/*
 * Picks a Node.js program from a list of places and runs it once to learn its version. The run
 * starts a child with two pipes, drains both until they close, then waits for the exit, all
 * against a single deadline. Only after a clean exit does the collected standard output go to the
 * version parser.
 */
#include "assistants/node_check.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <thread>

#include "assistants/connector_messages.h"
#include "platform/file_kit.h"
#include "platform/utf8.h"

extern char** environ;

namespace qm::assistants {
namespace {

namespace fs = std::filesystem;
using platform::UniqueFd;

// Counts standard output only; error output is read and dropped.
constexpr std::size_t kOutputCap = 64 * 1024;

// The Unicode white-space characters beyond ASCII, as UTF-8.
constexpr std::array<std::string_view, 19> kWideSpaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

// Cuts white space (ASCII and Unicode) from both ends.
std::string_view trim(std::string_view s) {
  // Takes one character off the chosen end and tells whether it did. The text must not be empty,
  // since front() and back() need a character. Comparing whole byte sequences at the end is sound
  // only for valid UTF-8, which node_version_ok checks before trimming.
  auto cut_one = [&](bool front) {
    const char c = front ? s.front() : s.back();
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
      front ? s.remove_prefix(1) : s.remove_suffix(1);
      return true;
    }
    for (auto w : kWideSpaces) {
      if (front ? s.starts_with(w) : s.ends_with(w)) {
        front ? s.remove_prefix(w.size()) : s.remove_suffix(w.size());
        return true;
      }
    }
    return false;
  };
  while (!s.empty() && cut_one(true)) {
  }
  while (!s.empty() && cut_one(false)) {
  }
  return s;
}

bool is_name(const char* entry, const char* name) {
  const std::size_t n = std::char_traits<char>::length(name);
  // The "=" keeps a longer name such as NODE_PATHS from matching NODE_PATH. Reading entry[n] stays
  // in bounds because n equal characters mean the entry is at least that long.
  return ::strncasecmp(entry, name, n) == 0 && entry[n] == '=';
}

// Ends the child's whole process group and reaps the child.
void kill_and_reap(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::optional<fs::path> find_node(const std::vector<fs::path>& locations) {
  for (const auto& p : locations) {
    struct stat st {};
    // Being a regular file is enough here; whether it runs is learnt in check_node_version.
    if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return p;
  }
  return std::nullopt;
}

std::optional<fs::path> find_node(CommandContext& ctx) {
  auto locations = ctx.node_locations();
  // A list from the context replaces the fixed one; the two are not joined.
  return find_node(locations ? *locations : kNodeLocations);
}

bool node_version_ok(std::string_view output) {
  if (!platform::is_valid_utf8(output)) return false;
  std::string_view v = trim(output);
  if (!v.starts_with('v')) return false;
  v.remove_prefix(1);
  // "v22.3.0" gives "22". Without a dot, find returns npos and substr takes the whole rest, so
  // "v22" works too.
  std::string_view major = v.substr(0, v.find('.'));
  if (major.starts_with('+')) major.remove_prefix(1);
  if (major.empty()) return false;
  unsigned long long value = 0;
  for (char c : major) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Checked after each digit, so value is below 2^32 before the next multiplication and 64 bits
    // cannot wrap, however many digits follow.
    if (value > 0xFFFFFFFFull) return false;
  }
  return value >= kMinimumNodeMajor;
}

Result<Done> check_node_version(const fs::path& node, std::chrono::milliseconds limit) {
  using R = Result<Done>;
  const auto fail = [] { return R::fail(msg::kUpdateNode); };
  int out_pipe[2], err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return fail();
  UniqueFd out_r(out_pipe[0]), out_w(out_pipe[1]);
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return fail();
  UniqueFd err_r(err_pipe[0]), err_w(err_pipe[1]);

  std::vector<char*> env;
  for (char** e = environ; e && *e; ++e) {
    // Node.js takes extra command-line options from NODE_OPTIONS and module folders from
    // NODE_PATH; neither may influence this run.
    if (is_name(*e, "NODE_OPTIONS") || is_name(*e, "NODE_PATH")) continue;
    env.push_back(*e);
  }
  env.push_back(nullptr);
  std::string program = node.string();
  std::string flag = "--version";
  char* argv[] = {program.data(), flag.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The actions run in this order: the pipe ends must be copied to 1 and 2 before everything from
  // 3 up is closed. The copies do not inherit close-on-exec.
  posix_spawn_file_actions_adddup2(&actions, out_w.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, err_w.get(), 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // Its own process group, so that a time-out ends whatever it started;
  // default signal handling and an empty mask, whatever this process uses.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // Group 0 means a new group numbered like the child, which the negative pid in kill_and_reap
  // relies on.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // While this process holds a write end, the pipes never report end of file and the loop below
  // would run into the deadline.
  out_w.reset();
  err_w.reset();
  if (spawned != 0) return fail();

  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto left_ms = [&] {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Never negative, because poll takes a negative time-out as "wait for ever".
    return static_cast<int>(std::max<long long>(0, left.count()));
  };
  std::string out;
  bool out_open = true, err_open = true;
  char buf[4096];
  while (out_open || err_open) {
    // poll skips an entry whose descriptor is -1, so a closed output no longer wakes it.
    pollfd fds[2] = {{out_open ? out_r.get() : -1, POLLIN, 0}, {err_open ? err_r.get() : -1, POLLIN, 0}};
    const int ready = ::poll(fds, 2, left_ms());
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      kill_and_reap(pid);
      return fail();
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      // Error output is read as well, since a child facing a full pipe would block and never exit.
      // A hang-up without data also gets here, and read then returns 0.
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        (i == 0 ? out_open : err_open) = false;
        continue;
      }
      if (i == 0) {
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > kOutputCap) {
          kill_and_reap(pid);
          return fail();
        }
      }
    }
  }
  // Both outputs are closed; the process may still be running.
  int status = 0;
  while (true) {
    // A child can close its outputs and live on, so the wait must not block: it asks every 10 ms
    // until the deadline.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return fail();
    if (left_ms() == 0) {
      kill_and_reap(pid);
      return fail();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Death by a signal is not an exit, so it fails even if a good version was printed.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail();
  if (!node_version_ok(out)) return fail();
  return Done{};
}

}  // namespace qm::assistants
