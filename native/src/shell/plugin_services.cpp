/*
 * Carries out a permitted "plugin:" command through a chain of string comparisons, each branch
 * ending in a CommandResult. Arguments read through the ArgReader are used only after its failure
 * check. The dialog and text-file branches meet in ChosenPaths: a path picked in a dialog is
 * admitted there, and a later read or write is refused unless its path was. Updater commands go to
 * a helper that sends install progress through the same emit function as page events.
 */
#include "shell/plugin_services.h"

#include <atomic>
#include <memory>

#include "config/app_config.h"
#include "config/permissions.h"
#include "platform/text_files.h"
#include "shell/command_args.h"

namespace qm::shell {

const char* const kOpenerRefused = "This address cannot be opened from Quillmoor.";

void ChosenPaths::admit(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  paths_.insert(path);
}

// Compares the exact string, with no normalising: once "/home/a/x.csv" is admitted,
// "/home/a/./x.csv" is still refused. The lock matters because plugin commands run on several
// workers at once.
bool ChosenPaths::allowed(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return paths_.count(path) != 0;
}

std::string unavailable_command(std::string_view command) {
  return "Command " + std::string(command) + " is not available in this program.";
}

namespace {

// Malformed parts are skipped, not reported. {"name": "Data", "extensions": ["csv", 7]} yields a
// filter for csv alone, while an entry left without a string extension is dropped whole. A missing
// name stays empty.
std::vector<FileFilter> read_filters(const nlohmann::json& options) {
  std::vector<FileFilter> out;
  auto it = options.find("filters");
  if (it == options.end() || !it->is_array()) return out;
  for (const auto& f : *it) {
    if (!f.is_object()) continue;
    FileFilter filter;
    if (auto n = f.find("name"); n != f.end() && n->is_string()) filter.name = n->get<std::string>();
    if (auto e = f.find("extensions"); e != f.end() && e->is_array()) {
      for (const auto& x : *e) {
        if (x.is_string()) filter.extensions.push_back(x.get<std::string>());
      }
    }
    if (!filter.extensions.empty()) out.push_back(std::move(filter));
  }
  return out;
}

std::string string_member(const nlohmann::json& obj, const char* key) {
  if (!obj.is_object()) return "";
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : "";
}

// Atomic because two workers may answer a listen call at the same time; ids start at 1 and are not
// reused after an unlisten.
std::atomic<long long> next_event_id{1};

constexpr long long kDefaultCheckLimitMs = 30000;
constexpr long long kLongestLimitMs = 3600000;
constexpr long long kLargestId = 9007199254740991;  // the page's largest exact integer
constexpr std::size_t kProgressStep = 64u * 1024u;  // progress events at most this often

// The page's update record; the feed is moved into it, not copied.
nlohmann::json release_json(update::CheckedRelease& c) {
  nlohmann::json out = {{"rid", c.rid},
                        {"currentVersion", c.info.current_version},
                        {"version", c.info.version},
                        {"date", c.info.date.empty() ? nlohmann::json() : nlohmann::json(c.info.date)},
                        {"body", c.info.notes}};
  out["rawJson"] = std::move(c.info.raw);
  return out;
}

// The checked update is the page's resource: checking makes one, closing
// releases it, and the install reports its progress on the page's channel.
CommandResult run_updater_command(const std::string& command, ArgReader& reader, PluginEnv& env) {
  if (command == "plugin:updater|check") {
    auto limit = reader.optional_integer("timeout", 1, kLongestLimitMs);
    if (reader.failed()) return CommandResult::failure(reader.error());
    auto checked = env.updater->check(static_cast<long>(limit->value_or(kDefaultCheckLimitMs)));
    // An empty optional still counts as a successful check and reaches the page as null; only a
    // failed check becomes a failure.
    return to_command_result(std::move(checked), [](std::optional<update::CheckedRelease>&& c) {
      return c ? release_json(*c) : nlohmann::json();
    });
  }
  // Both remaining commands need the rid, so it is read once here; each checks the reader before
  // dereferencing it.
  auto rid = reader.integer("rid", 1, kLargestId);
  if (command == "plugin:resources|close") {
    if (reader.failed()) return CommandResult::failure(reader.error());
    env.updater->close(*rid);
    return CommandResult::success(nullptr);
  }
  auto channel = reader.optional_integer("onEvent", 0, kLargestId);
  if (reader.failed()) return CommandResult::failure(reader.error());
  update::InstallProgress progress;
  // Tests whether a channel was given, not its number, so channel 0 still gets its events as
  // "channel:0". Without one the progress callbacks stay unset. They hold env by reference and may
  // run only while the caller's env is alive.
  if (*channel) {
    auto send = [&env, name = "channel:" + std::to_string(**channel)](nlohmann::json message) {
      env.emit(name, message);
    };
    // Shared, because chunk and finished are separate closures that must see one count of
    // unreported bytes.
    auto pending = std::make_shared<std::size_t>(0);
    progress.started = [send](std::optional<std::uint64_t> length) {
      send({{"event", "Started"}, {"data", {{"contentLength", length ? nlohmann::json(*length) : nlohmann::json()}}}});
    };
    progress.chunk = [send, pending](std::size_t bytes) {
      *pending += bytes;
      // Chunks of 40000 and 30000 bytes give one event: the first stays below 65536, the second
      // brings the count to 70000, which is sent and reset. Whatever is left at the end goes out
      // just before Finished, so the reported lengths add up to the whole.
      if (*pending < kProgressStep) return;
      send({{"event", "Progress"}, {"data", {{"chunkLength", *pending}}}});
      *pending = 0;
    };
    progress.finished = [send, pending] {
      if (*pending > 0) send({{"event", "Progress"}, {"data", {{"chunkLength", *pending}}}});
      *pending = 0;
      send({{"event", "Finished"}});
    };
  }
  return to_command_result(env.updater->download_and_install(*rid, progress));
}

}  // namespace

CommandResult run_plugin_command(const std::string& command, const nlohmann::json& args, PluginEnv& env) {
  // "plugin:fs|read_text_file" gives "read_text_file". Without a '|', find returns npos, adding 1
  // wraps to 0, and the whole command is kept.
  const std::string name = command.substr(command.find('|') + 1);
  ArgReader reader(name, args);
  auto refused = [&] { return CommandResult::failure(reader.error()); };

  if (command == "plugin:dialog|open" || command == "plugin:dialog|save") {
    const nlohmann::json empty = nlohmann::json::object();
    // The contains test must come first, since the const operator[] may not be used on an absent
    // key. Both choices are const lvalues, so the reference binds without a copy.
    const nlohmann::json& options =
        args.is_object() && args.contains("options") && args["options"].is_object() ? args["options"] : empty;
    if (options.value("directory", false) == true) return CommandResult::failure("Choose a file, not a folder.");
    const auto filters = read_filters(options);
    const std::string title = string_member(options, "title");
    std::optional<std::string> path;
    if (command == "plugin:dialog|open") {
      path = env.dialogs->open_file(title, filters);
    } else {
      path = env.dialogs->save_file(title, filters, string_member(options, "defaultPath"));
    }
    // A cancelled dialog is a success with null, and admits nothing.
    if (!path) return CommandResult::success(nullptr);
    env.chosen->admit(*path);
    return CommandResult::success(*path);
  }

  if (command == "plugin:fs|read_text_file" || command == "plugin:fs|write_text_file") {
    auto path = reader.string("path");
    // Doubles as the choice between reading and writing: after the failure check, no value means
    // read. Testing for empty content instead would turn the writing of an empty text into a read.
    std::optional<std::string> text;
    if (command == "plugin:fs|write_text_file") text = reader.string("text");
    if (reader.failed()) return refused();
    if (!env.chosen->allowed(*path)) return CommandResult::failure("forbidden path: " + *path);
    if (!text) return to_command_result(platform::read_text_file(*path), [](const std::string& s) { return s; });
    return to_command_result(platform::write_text_file(*path, *text));
  }

  if (command == "plugin:opener|open_url") {
    auto url = reader.string("url");
    if (reader.failed()) return refused();
    if (!config::opener_scope_allows(*url)) return CommandResult::failure(kOpenerRefused);
    return to_command_result(env.open_url(*url));
  }

  if (command == "plugin:event|listen") {
    auto event = reader.string("event");
    if (reader.failed()) return refused();
    return CommandResult::success(next_event_id.fetch_add(1));
  }
  if (command == "plugin:event|unlisten") {
    auto event = reader.string("event");
    if (reader.failed()) return refused();
    return CommandResult::success(nullptr);
  }
  if (command == "plugin:event|emit") {
    auto event = reader.string("event");
    if (reader.failed()) return refused();
    env.emit(*event, args.is_object() && args.contains("payload") ? args["payload"] : nlohmann::json());
    return CommandResult::success(nullptr);
  }

  if (command == "plugin:process|restart") {
    return to_command_result(env.restart());
  }
  if (command == "plugin:updater|check" || command == "plugin:updater|download_and_install" ||
      command == "plugin:resources|close") {
    // Stays null until the setup step has registered an updater.
    if (!env.updater) return CommandResult::failure(unavailable_command(command));
    return run_updater_command(command, reader, env);
  }

  if (command == "plugin:app|version") return CommandResult::success(std::string(config::kVersion));
  if (command == "plugin:app|name") return CommandResult::success(std::string(config::kProductName));
  if (command == "plugin:app|identifier") return CommandResult::success(std::string(config::kIdentifier));

  return CommandResult::failure(unavailable_command(command));
}

}  // namespace qm::shell
