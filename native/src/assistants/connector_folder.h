#pragma once
// A client's connector folder: app data / "assistants" / folder id, exactly
// two levels below the app data folder (the server finds the link record
// there), holding the server script, the grant and the saved summary.
#include <filesystem>
#include <string_view>

namespace qm::assistants {

inline constexpr std::string_view kAssistantsFolder = "assistants";
inline constexpr std::string_view kScriptName = "quillmoor-mcp.cjs";
inline constexpr std::string_view kGrantName = "access.json";
inline constexpr std::string_view kSummaryName = "summary.json";

std::filesystem::path connector_dir(const std::filesystem::path& app_data, std::string_view folder_id);

}  // namespace qm::assistants
