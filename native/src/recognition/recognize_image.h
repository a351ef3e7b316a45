#pragma once
#include <string>

#include "command/command_result.h"

namespace qm::recognition {

inline constexpr const char* kUseBundledScanner = "Use the bundled scanner on this system.";

// Text recognition runs inside the page on this system; the native command
// only declines, after its arguments were read.
CommandResult recognize_image(const std::string& image, bool barcode);

}  // namespace qm::recognition
