#pragma once
// The desktop's own services: opening an address in the program the user
// set up for it, and starting this program again.
#include <string>

#include "base/result.h"

namespace qm::platform {

// The program's file, remembered on the first call (make it before an update
// can replace the file); empty when it cannot be found.
const std::string& program_path();

// Opens the address in the default handler of its scheme (on the main
// thread); no command shell is involved.
Result<Done> open_in_default_handler(const std::string& url);

// Replaces this process by a new run of `path`, after flushing the standard
// streams. Returns only when that failed.
void exec_program(const std::string& path);

}  // namespace qm::platform
