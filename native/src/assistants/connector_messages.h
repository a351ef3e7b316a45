#pragma once
// The fixed sentences of the assistant connector. The page shows them
// unchanged; the system error behind a failure is never passed on.

namespace qm::assistants::msg {

inline constexpr const char* kUnsafe =
    "Could not safely read this client\u2019s settings. Check the file or use manual setup.";
inline constexpr const char* kChanged = "The client settings changed. Close its settings window and try again.";
inline constexpr const char* kNotSaved = "Could not save the connector. Check folder permissions and available space.";
inline constexpr const char* kCustomized =
    "An existing Quillmoor entry was customized. Its settings were left untouched.";
inline constexpr const char* kShorterPath = "Use a shorter file path.";
inline constexpr const char* kInstallNode = "Install Node.js 22 or later, then refresh.";
inline constexpr const char* kUpdateNode = "Update Node.js to version 22 or later, then refresh apps.";
inline constexpr const char* kCheckLinkedCsv = "Check the linked Quillmoor CSV before connecting.";
inline constexpr const char* kInvalidSummary = "Choose a valid monthly summary.";
inline constexpr const char* kRefresh = "Refresh this setup to use the current connector.";

}  // namespace qm::assistants::msg
