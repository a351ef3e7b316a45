// Figures for the native ledger write: ledger_write of a 15 MB text into a
// real temporary folder (lock, temporary file, flush, re-read, fingerprint,
// rename). Prints timings; never fails on a time.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ledger/ledger_commands.h"
#include "ledger/ledger_file.h"
#include "ledger/link_record.h"

namespace {

// Answers each question as a user who cancels would, so a command that asks something never waits
// for a person during a run.
class NoDialogs : public qm::DialogService {
 public:
  std::optional<std::string> pick_open_file(const std::string&, const qm::FileFilter&) override { return {}; }
  std::optional<std::string> pick_save_file(const std::string&, const qm::FileFilter&, const std::string&) override {
    return {};
  }
  bool confirm(const std::string&, const std::string&, const std::string&, const std::string&) override { return false; }
  void message(const std::string&, const std::string&) override {}
};

// Gives the commands the passed folder as app data and the silent dialogs above, which keeps the
// run apart from the user's own app data.
class BenchContext : public qm::CommandContext {
 public:
  explicit BenchContext(std::filesystem::path dir) : dir_(std::move(dir)) {}
  std::optional<std::filesystem::path> app_data_dir() override { return dir_; }
  qm::DialogService& dialogs() override { return dialogs_; }

 private:
  std::filesystem::path dir_;
  NoDialogs dialogs_;
};

// Builds a text of exactly `size` bytes by filling the gap between a 29-byte head and a 21-byte
// tail. `size` must be at least 50, because the subtraction is unsigned and would wrap below that.
std::string text_of_size(std::size_t size, char fill) {
  std::string head = "record,id,date,type,amount,\r\n";
  std::string tail = "\r\nend,quillmoor.v1,\r\n";
  std::string text = head;
  text.append(size - head.size() - tail.size(), fill);
  text += tail;
  return text;
}

}  // namespace

int main() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "qm-ledger-bench-XXXXXX").string();
  // mkdtemp writes the final name over the X's in `tmpl` itself, so `dir` can only be taken from
  // it afterwards.
  if (!::mkdtemp(tmpl.data())) return 1;
  const std::filesystem::path dir = tmpl;
  const std::string csv = (dir / "Bench.csv").string();
  BenchContext ctx(dir / "app");

  std::string current = text_of_size(qm::ledger::kLedgerSizeLimit, 'a');
  { std::ofstream(csv, std::ios::binary) << current; }
  if (!qm::ledger::write_ledger_link(ctx, csv).ok()) return 1;

  std::vector<double> times;
  const int runs = 7;
  // Eight writes for seven samples, as i runs from 0 to 7 and round 0 is not kept.
  for (int i = 0; i <= runs; ++i) {
    // The fill letter moves from 'b' in round 0 to 'i' in round 7, so no round writes the text
    // that is already there.
    std::string next = text_of_size(qm::ledger::kLedgerSizeLimit, static_cast<char>('b' + i % 20));
    // Worked out before the clock starts, so this hashing is not part of the figure.
    const std::string expected = qm::ledger::ledger_fingerprint(current);
    auto start = std::chrono::steady_clock::now();
    auto result = qm::ledger::ledger_write(ctx, expected, next);
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!result.ok) {
      std::fprintf(stderr, "ledger_write failed: %s\n", result.error.c_str());
      return 1;
    }
    if (i > 0) times.push_back(ms);  // the first run warms the page cache
    // The next round's fingerprint has to be that of the text just written.
    current = std::move(next);
  }
  std::sort(times.begin(), times.end());
  // With seven sorted times, index 7 / 2 = 3 is the middle one.
  std::printf("native ledger_write of 15 MB: median %.1f ms, best %.1f ms (%d runs)\n", times[times.size() / 2],
              times.front(), runs);

  auto start = std::chrono::steady_clock::now();
  auto read = qm::ledger::ledger_read(ctx);
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // A failed read only marks the printed line; the exit status stays 0.
  std::printf("native ledger_read of 15 MB (with the JSON result): %.1f ms%s\n", ms, read.ok ? "" : " (failed)");
  std::filesystem::remove_all(dir);
  return 0;
}
