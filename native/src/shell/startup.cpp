#include "shell/startup.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include "ledger/write_drain.h"
#include "platform/desktop.h"
#include "platform/test_hook.h"
#include "platform/window.h"
#include "shell/exit_signals.h"
#include "shell/running_app.h"

namespace qm::shell {
namespace {

constexpr std::size_t kContextStack = 8u * 1024u * 1024u;
constexpr const char* kContextThreadName = "qm-context";

struct ThreadJob {
  const std::function<config::AppContext()>* body;
  std::optional<config::AppContext> result;
  bool failed = false;
};

void* thread_main(void* arg) {
  auto* job = static_cast<ThreadJob*>(arg);
  try {
    job->result = (*job->body)();
  } catch (...) {
    job->failed = true;
  }
  return nullptr;
}

}  // namespace

AppBuilder make_app_builder() {
  AppBuilder b;
  b.command_handler = [](CommandCall call) { return dispatch_command(std::move(call)); };
  b.services = {"dialog", "fs", "process", "opener"};
  b.opener_link_script = true;
  b.setup_hook = [](AppHandle& app) {
    auto settings = config::updater_settings();
    // Only the window-test build sets these.
    const auto& test = platform::updater_test_settings();
    if (!test.endpoint.empty()) settings.endpoints = {test.endpoint};
    if (!test.pubkey.empty()) settings.pubkey = test.pubkey;
    return setup_application(app, settings);
  };
  return b;
}

Result<config::AppContext> build_context_on_thread(std::size_t stack_size, const char* name,
                                                   const std::function<config::AppContext()>& body) {
  using R = Result<config::AppContext>;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, stack_size);
  ThreadJob job{&body, std::nullopt, false};
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attr, thread_main, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    return R::fail("unable to create thread with " + std::to_string(stack_size / (1024u * 1024u)) +
                   "MiB stack: " + std::strerror(rc));
  }
  pthread_setname_np(thread, name);
  pthread_join(thread, nullptr);
  if (job.failed || !job.result) return R::fail("Creating the generated application context failed with a fatal error.");
  return std::move(*job.result);
}

int run_application() {
  AppBuilder builder = make_app_builder();

  auto context = build_context_on_thread(kContextStack, kContextThreadName, config::generate_app_context);
  if (!context) {
    std::fprintf(stderr, "%s\n", context.error().c_str());
    return 101;
  }

  // The running program lives until the process ends: workers may still hold it.
  static std::shared_ptr<RunningApp> app;
  app = std::make_shared<RunningApp>(builder, *context);
  auto outcome = platform::run_window(app->window_spec(), [](platform::Window& window) { return app->set_up(window); });
  if (outcome.setup_error) {
    std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n",
                 outcome.setup_error->c_str());
    return 101;
  }
  if (outcome.run_error) {
    std::fprintf(stderr, "error while running the application: %s\n", outcome.run_error->c_str());
    return 101;
  }
  // The loop ended (the window closed, or a restart): let ledger writes in
  // flight end, and the web view's storage take the page's last changes.
  ledger::drain_ledger_writes(std::chrono::seconds(2));
  platform::wait_for_page_storage(std::chrono::seconds(2));
  return 0;
}

namespace {
std::atomic<bool> restart_pending{false};
}  // namespace

void restart_after_quit() { restart_pending = true; }

int start_program() {
  // A signal closes the window like its close button: the loop ends and the
  // steps after it (the drain of ledger writes) run before the process ends.
  install_exit_signals([](int) { platform::request_window_close(); });
  try {
    int status = run_application();
    if (status == 0 && restart_pending) {
      // The loop has ended the ordinary way (writes drained, storage kept):
      // start the program's file, as remembered at start-up, in this process.
      const std::string& exe = platform::program_path();
      if (!exe.empty()) platform::exec_program(exe);
      std::fprintf(stderr, "%s\n", kRestartFailed);
      return 101;
    }
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error while running the application: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "error while running the application: unexpected failure\n");
  }
  return 101;
}

}  // namespace qm::shell
