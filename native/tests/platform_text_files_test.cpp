// The page's text files: whole UTF-8 reads, and writes that replace a file
// whole, keep its mode and lose nothing on failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/text_files.h"
#include "temp_dir.h"

namespace {

// Reads in binary mode so that the comparison sees the exact bytes. A file that cannot be opened
// gives an empty string.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TextFiles, ReplacingKeepsTheModeAndLeavesNoTemporaryFile) {
  qm::testing::TempDir dir;
  const auto path = dir.path() / "notes.txt";
  { std::ofstream(path) << "old"; }
  ::chmod(path.c_str(), 0640);
  auto written = qm::platform::write_text_file(path.string(), "new text");
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(slurp(path), "new text");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  int entries = 0;
  // Counts all names in the folder, so a leftover temporary file would make it 2.
  for (auto& _ : std::filesystem::directory_iterator(dir.path())) (void)_, ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(TextFiles, ANewFileTakesTheProcessCreationMaskWhichStaysSet) {
  // 0666 less the mask 027 gives the 0640 expected below. The mask must be set before the write,
  // since it applies when a file is created.
  const mode_t before = ::umask(027);
  qm::testing::TempDir dir;
  const auto path = dir.path() / "new.txt";
  auto written = qm::platform::write_text_file(path.string(), "first");
  ASSERT_TRUE(written.ok()) << written.error();
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The mask is left as it was set.
  EXPECT_EQ(::umask(before), 027u);
}

TEST(TextFiles, WritingThroughALinkChangesTheFileAndKeepsTheLink) {
  qm::testing::TempDir dir;
  const auto real = dir.path() / "real.txt";
  const auto link = dir.path() / "link.txt";
  { std::ofstream(real) << "old"; }
  std::filesystem::create_symlink(real, link);
  // A rename onto the link's own name would put a regular file in its place and leave real.txt
  // with "old". The write therefore has to end up at the link's target.
  auto written = qm::platform::write_text_file(link.string(), "via link");
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(slurp(real), "via link");
}

TEST(TextFiles, FailuresAreSentencesAndLoseNothing) {
  qm::testing::TempDir dir;
  auto missing = qm::platform::read_text_file((dir.path() / "missing.txt").string());
  EXPECT_FALSE(missing);
  // The sentences are compared word for word, so a change of wording has to be made here too.
  EXPECT_EQ(missing.error(), "Could not read the file. Check that it exists and that you may open it.");
  EXPECT_FALSE(qm::platform::read_text_file(dir.path().string()));  // a folder
  // In Latin-1 the byte E9 is a whole letter, but in UTF-8 it opens a three-byte sequence, which
  // is cut short here.
  const auto bad = dir.path() / "latin1.txt";
  { std::ofstream(bad, std::ios::binary) << "caf\xe9"; }
  auto latin1 = qm::platform::read_text_file(bad.string());
  EXPECT_FALSE(latin1);
  EXPECT_EQ(latin1.error(), "The file is not UTF-8 text.");
  auto no_folder = qm::platform::write_text_file((dir.path() / "no-such-folder" / "x.txt").string(), "x");
  EXPECT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error(), "Could not save the file. Check the folder, its permissions and available space.");
  EXPECT_FALSE(qm::platform::write_text_file(dir.path().string(), "x"));  // a folder is never replaced
  EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
}

}  // namespace
