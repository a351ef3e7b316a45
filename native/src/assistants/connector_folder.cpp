/*
 * Only joins path parts; it neither creates the folder nor checks it.
 */
#include "assistants/connector_folder.h"

namespace qm::assistants {

std::filesystem::path connector_dir(const std::filesystem::path& app_data, std::string_view folder_id) {
  return app_data / kAssistantsFolder / folder_id;
}

}  // namespace qm::assistants
