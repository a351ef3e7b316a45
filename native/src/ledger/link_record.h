#pragma once
// The link record "linked-ledger.json" in the app data folder: one JSON
// string holding the linked CSV's absolute path, and nothing else.
#include <filesystem>
#include <string>

#include "base/result.h"
#include "command/command_context.h"

namespace qm::ledger {

inline constexpr const char* kLinkRecordName = "linked-ledger.json";
inline constexpr std::size_t kLinkRecordLimit = 16384;

// The record's path; creates the app data folder when it is missing.
Result<std::filesystem::path> ledger_link_path(CommandContext& ctx);

// The linked CSV's path as the record holds it, checked as a CSV path.
Result<std::string> read_ledger_link(CommandContext& ctx);

// Removes the record; a record that is not there counts as removed.
Result<Done> unlink_ledger(CommandContext& ctx);

// The exact bytes stored for a path: a JSON string without white space,
// with only quotes, backslashes and control characters escaped.
Result<std::string> link_record_text(const std::string& csv_path);

// Replaces the record by one naming `csv_path`, through a flushed temporary
// file and one rename; an earlier record stays when anything fails.
Result<Done> write_ledger_link(CommandContext& ctx, const std::string& csv_path);

}  // namespace qm::ledger
