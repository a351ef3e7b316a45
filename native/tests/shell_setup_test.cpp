// The setup hook's order: the updater, then the menu bar, then the handler
// that forwards menu choices to the page.
#include <gtest/gtest.h>

#include "shell/setup.h"

using namespace qm::shell;

namespace {

// Records what the hook asks of the application, and can fail a step.
class FakeApp : public AppHandle, public std::enable_shared_from_this<FakeApp> {
 public:
  // Each step is recorded before its scripted failure is returned, so a failed step still shows up
  // here.
  std::vector<std::string> steps;
  // A set value is the error text that step returns; an empty one lets it succeed.
  std::optional<std::string> fail_updater, fail_menu, fail_emit;
  std::function<void(const std::string&)> handler;
  std::vector<std::pair<std::string, nlohmann::json>> emitted;

  qm::Result<qm::Done> register_updater(const qm::update::UpdaterRegistration& r) override {
    steps.push_back("updater " + r.endpoint);
    return done_unless(fail_updater);
  }
  qm::Result<qm::Done> set_app_menu(const std::vector<Submenu>& bar) override {
    steps.push_back("menu " + std::to_string(bar.size()));
    return done_unless(fail_menu);
  }
  void register_menu_handler(std::function<void(const std::string&)> h) override {
    steps.push_back("handler");
    handler = std::move(h);
  }
  qm::Result<qm::Done> emit_event(const std::string& event, const nlohmann::json& payload) override {
    emitted.emplace_back(event, payload);
    return done_unless(fail_emit);
  }
  // Works only when a shared_ptr already owns the object, otherwise shared_from_this throws. That
  // is why the tests create the app with make_shared.
  std::shared_ptr<AppHandle> clone_app_handle() override { return shared_from_this(); }

 private:
  static qm::Result<qm::Done> done_unless(const std::optional<std::string>& failure) {
    if (failure) return qm::Result<qm::Done>::fail(*failure);
    return qm::Done{};
  }
};

// The exact list checks order and completeness together; "menu 6" carries the number of submenus.
// Calling the stored handler then plays the part of a menu choice, whose id becomes the event's
// payload.
TEST(SetupHook, RegistersTheUpdaterThenTheMenuThenTheHandler) {
  auto app = std::make_shared<FakeApp>();
  ASSERT_TRUE(setup_application(*app, qm::config::updater_settings()).ok());
  EXPECT_EQ(app->steps, (std::vector<std::string>{"updater https://app.quillmoor.com/releases/latest.json", "menu 6",
                                                  "handler"}));
  app->handler("menu-navigate-transactions");
  ASSERT_EQ(app->emitted.size(), 1u);
  EXPECT_EQ(app->emitted[0].first, "menu-event");
  EXPECT_EQ(app->emitted[0].second, "menu-navigate-transactions");
}

// Three runs fail at successively different points, each with a fresh app so that no recorded step
// carries over.
TEST(SetupHook, AFailedStepStopsTheHook) {
  auto app = std::make_shared<FakeApp>();
  app->fail_updater = "no updater";
  EXPECT_EQ(setup_application(*app, qm::config::updater_settings()).error(), "no updater");
  EXPECT_EQ(app->steps.size(), 1u);  // the menu bar is never built

  auto app2 = std::make_shared<FakeApp>();
  app2->fail_menu = "no menu";
  EXPECT_EQ(setup_application(*app2, qm::config::updater_settings()).error(), "no menu");
  // An empty std::function tests false, so this shows that the handler was never registered.
  EXPECT_FALSE(app2->handler);

  auto app3 = std::make_shared<FakeApp>();
  auto bad = qm::config::updater_settings();
  // Plain http is turned down by a check that runs before the application is asked for anything,
  // hence no recorded steps.
  bad.endpoints = {"http://app.quillmoor.com/releases/latest.json"};
  EXPECT_EQ(setup_application(*app3, bad).error(), "The configured updater endpoint must use a secure protocol like `https`.");
  EXPECT_TRUE(app3->steps.empty());
}

// The failure goes to standard error and not to the caller. One recorded event means a single
// attempt, with no retry.
TEST(SetupHook, AnEventThatCannotBeSentIsReportedAndDropped) {
  auto app = std::make_shared<FakeApp>();
  app->fail_emit = "the page is gone";
  ::testing::internal::CaptureStderr();
  forward_menu_event(*app, "menu-about");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to emit menu event: the page is gone\n");
  EXPECT_EQ(app->emitted.size(), 1u);
}

}  // namespace
