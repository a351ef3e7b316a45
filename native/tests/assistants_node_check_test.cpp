// Finding Node.js in the fixed places and reading its version, with fake
// node programs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <thread>

#include "assistants/connector_messages.h"
#include "assistants/node_check.h"
#include "assistants_test_support.h"

namespace qm::assistants {
namespace {

using namespace qm::testing;

TEST(NodeVersion, ReadingRules) {
  // Only the text between the v and the first dot has to be a number, and it must be at least 22:
  // "v22.0.0-nightly" passes because "22" is read, while "v22-nightly" fails because "22-nightly"
  // is not a number. Surrounding white space is dropped first, including the Unicode no-break
  // space and line separator, but none may follow the v. One plus sign and leading zeros are
  // accepted. 4294967296 is 2^32, one more than an unsigned 32-bit number can hold, so it is
  // refused rather than wrapped to 0.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"v22.0.0", true},          {"v22.11.0", true},   {"v100.2.3", true},      {"v22", true},
      {"  v22.1.0\r\n", true},    {"v022.1.0", true},   {"v+22.1.0", true},      {"v22.0.0-nightly", true},
      {"\xC2\xA0v24.0.0\xE2\x80\xA8", true},
      {"v21.7.3", false},         {"22.1.0", false},    {"V22.1.0", false},      {"v22-nightly", false},
      {"v4294967296.0.0", false}, {"v", false},         {"v.1", false},          {"v++22.1", false},
      {"v-22.1", false},          {"", false},          {"v22\xFF", false},      {"v 22.1.0", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(node_version_ok(text), ok) << "[" << text << "]";
}

TEST(NodeVersion, FakeNodePrograms) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string body;
    bool ok;
  };
  // "fails" prints a good version, so the exit status must count as well as the text. "huge" also
  // starts with a good version and is refused for the amount it writes. In "reads", the shell's
  // read fails at end of input and the else branch answers; with an input left open the program
  // would wait instead.
  const std::vector<Case> cases = {
      {"good", "echo v22.1.0", true},
      {"new", "printf ' v23.4.0 \\r\\n'; echo noise >&2", true},
      {"old", "echo v20.11.1", false},
      {"garbage", "echo hello", false},
      {"fails", "echo v22.1.0; exit 1", false},
      {"huge", "yes v22.1.0 | head -c 5000000", false},
      {"noisy", "head -c 3000000 /dev/zero >&2; echo v22.1.0", true},  // stderr drained, not kept
      {"reads", "if read line; then echo v1; else echo v22.0.0; fi", true},  // input ends at once
  };
  for (const auto& c : cases) {
    auto node = fake_program(dir.path() / c.name, c.body);
    auto r = check_node_version(node);
    EXPECT_EQ(r.ok(), c.ok) << c.name;
    // Each way of failing gives the same message, so a caller cannot tell an old Node.js from a
    // broken one.
    if (!r) EXPECT_EQ(r.error(), msg::kUpdateNode);
  }
  EXPECT_FALSE(check_node_version(dir.path() / "missing").ok());
}

TEST(NodeVersion, TheEnvironmentLosesNodeOptionsAndNodePathAndNoDescriptorLeaks) {
  TempDir dir;
  // A descriptor of this process that is not marked close-on-exec.
  const int open_fd = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(open_fd, 0);
  // The copy gets a fixed number so that the script below can look for it by name, and dup2 leaves
  // close-on-exec off on the copy even if the source had it.
  ASSERT_EQ(::dup2(open_fd, 37), 37);
  ::setenv("NODE_OPTIONS", "--require /tmp/evil.js", 1);
  ::setenv("NODE_PATH", "/tmp/evil", 1);
  ::setenv("QM_KEPT", "yes", 1);
  // The version is printed only if each test before it holds, so a single ok() covers them all.
  // ${NODE_OPTIONS+x} gives x even for a variable set to nothing, so the variables must be gone,
  // not just emptied. QM_KEPT shows that the rest of the environment is passed on.
  auto node = fake_program(dir.path() / "node",
                           "[ -z \"${NODE_OPTIONS+x}\" ] && [ -z \"${NODE_PATH+x}\" ] && [ \"$QM_KEPT\" = yes ] && "
                           "[ ! -e /proc/$$/fd/37 ] && echo v22.0.0");
  EXPECT_TRUE(check_node_version(node).ok());
  ::unsetenv("NODE_OPTIONS");
  ::unsetenv("NODE_PATH");
  ::unsetenv("QM_KEPT");
  ::close(37);
  ::close(open_fd);
}

TEST(NodeVersion, AHangingNodeIsKilledAtTheTimeLimit) {
  TempDir dir;
  const fs::path marker = dir.path() / "still-running";
  // The child leaves a grandchild behind; both go when the limit passes.
  auto node = fake_program(dir.path() / "node", "(sleep 12; touch " + marker.string() + ") & sleep 30");
  const auto start = std::chrono::steady_clock::now();
  auto r = check_node_version(node);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.error(), msg::kUpdateNode);
  EXPECT_GE(took, kNodeVersionTimeLimit);
  // The grandchild would create the marker 12 seconds after the start, so the time limit plus this
  // wait has to go past 12 seconds for the next check to mean anything. Keep the three numbers in
  // step when the limit changes.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_FALSE(fs::exists(marker));
}

TEST(FindNode, OnlyTheFixedPlacesInOrder) {
  EXPECT_EQ(kNodeLocations, (std::vector<fs::path>{"/usr/local/bin/node", "/usr/bin/node", "/snap/bin/node"}));
  TempDir dir;
  fs::create_directories(dir.path() / "a");
  fs::create_directories(dir.path() / "folder/node");
  auto second = fake_program(dir.path() / "b", "echo v22.0.0");
  auto third = fake_program(dir.path() / "c", "echo v22.0.0");
  fs::create_symlink(third, dir.path() / "link");
  // The first path does not exist and the second is a folder, so both are passed over. The two
  // programs after them are equally good, and the earlier one wins.
  EXPECT_EQ(find_node({dir.path() / "a/node", dir.path() / "folder/node", second, third}), second);
  // The path comes back as the link itself, not as the program it points to.
  EXPECT_EQ(find_node({dir.path() / "link", second}), dir.path() / "link");  // links are followed
  EXPECT_EQ(find_node({dir.path() / "a/node"}), std::nullopt);
  // The search path is never looked at.
  ::setenv("PATH", (dir.path().string() + ":/usr/bin").c_str(), 1);
  EXPECT_EQ(find_node({dir.path() / "x/node"}), std::nullopt);
}

}  // namespace
}  // namespace qm::assistants
