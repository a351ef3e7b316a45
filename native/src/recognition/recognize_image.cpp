#include "recognition/recognize_image.h"

namespace qm::recognition {

CommandResult recognize_image(const std::string&, bool) {
  return CommandResult::failure("Use the bundled scanner on this system.");
}

}  // namespace qm::recognition
