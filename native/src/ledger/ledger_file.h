#pragma once
// The rules by which the linked CSV is checked, read, fingerprinted and
// written back. The CSV is never parsed here: only its path, its size, its
// encoding and the framing of a text to be written are checked.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace qm::ledger {

inline constexpr std::size_t kLedgerSizeLimit = 15u * 1024u * 1024u;   // 15,728,640 bytes
inline constexpr std::size_t kLedgerReadLimit = kLedgerSizeLimit + 1;  // one byte over, to notice growth
inline constexpr std::string_view kHeaderPrefix = "record,id,date,type,amount,";
inline constexpr std::string_view kEndRecordMark = "\r\nend,quillmoor.v1,";

// The CSV's file name, in the case the path gives it, or a sentence: an
// absolute path whose last part, ASCII letters lower-cased, ends in ".csv",
// short enough that its lock file's name still fits the file system.
Result<std::string> check_csv_path(const std::string& path);

// The whole file as stored (a leading byte-order mark stays), or a sentence.
// Links, folders, FIFOs, sockets and devices are refused; the bytes must be
// strict UTF-8 and at most 15 MB.
Result<std::string> read_ledger_csv(const std::string& path);

// SHA-256 of the exact bytes, as 64 lower-case hexadecimal digits.
std::string ledger_fingerprint(std::string_view text);

// The lock file name beside a CSV named `file_name`.
std::string lock_file_name(const std::string& file_name);

// Writes `text` as the CSV's new content. With `expected`, the CSV must exist
// and still have that fingerprint, and is replaced; without it a new file is
// created and an existing one is never replaced.
Result<Done> write_ledger_csv(const std::string& path, const std::string& text,
                               const std::optional<std::string>& expected);

}  // namespace qm::ledger
