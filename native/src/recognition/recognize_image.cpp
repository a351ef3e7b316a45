/*
 * Declines every call with one fixed sentence, reading neither argument.
 */
#include "recognition/recognize_image.h"

namespace qm::recognition {

CommandResult recognize_image(const std::string&, bool) {
  return CommandResult::failure(kUseBundledScanner);
}

}  // namespace qm::recognition
