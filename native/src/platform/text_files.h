#pragma once
// Reading and replacing whole UTF-8 text files for the page.
#include <optional>
#include <string>

namespace qm::platform {

// The file's text; nullopt with `error` set to a sentence on failure.
// Only regular files are read; text that is not UTF-8 is refused.
std::optional<std::string> read_text_file(const std::string& path, std::string& error);

// Replaces (or creates) the file: the text goes to a temporary file in the
// same folder, is flushed, takes the old file's mode, and is renamed over the
// target, so a crash never leaves a truncated file. A link is followed to the
// file it names. False with `error` set to a sentence on failure.
bool write_text_file(const std::string& path, const std::string& text, std::string& error);

}  // namespace qm::platform
