#pragma once
// The fixed sentences of the linked-ledger commands. The page shows them
// unchanged; the system error behind a failure is never passed on.

namespace qm::ledger::msg {

inline constexpr const char* kAccess = "Could not access the linked CSV. Check the folder and its permissions.";
inline constexpr const char* kNotCsvPath = "Select a .csv file.";
inline constexpr const char* kNotRegular = "Select a regular CSV file up to 15 MB.";
inline constexpr const char* kTooLarge = "The CSV exceeds 15 MB.";
inline constexpr const char* kNotFullLedger = "Expected a full Quillmoor CSV up to 15 MB.";
inline constexpr const char* kLocked = "Cannot lock this folder. Check write access or wait for the other editor.";
inline constexpr const char* kChanged = "The CSV changed. Check it again before saving.";
inline constexpr const char* kNameTaken = "Choose a new name or open the existing file.";

}  // namespace qm::ledger::msg
