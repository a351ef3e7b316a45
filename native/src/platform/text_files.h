#pragma once
// Reading and replacing whole UTF-8 text files for the page.
#include <string>

#include "base/result.h"

namespace qm::platform {

// The file's text, or a sentence. Only regular files are read (a link is
// followed to the file it names); text that is not UTF-8, or holds a NUL
// byte, is refused.
Result<std::string> read_text_file(const std::string& path);

// Replaces (or creates) the file: the text goes to a temporary file in the
// same folder, is flushed, takes the old file's mode, and is renamed over the
// target, so a crash never leaves a truncated file. A link is followed to the
// file it names. A new file takes the mode an ordinary save gives.
Result<Done> write_text_file(const std::string& path, const std::string& text);

}  // namespace qm::platform
