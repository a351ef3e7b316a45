// The menu bar's model and accelerators, and the setup hook's order.
#include <gtest/gtest.h>

#include <set>

#include "shell/menu_model.h"
#include "shell/setup.h"
#include "shell/startup.h"
#include "update/updater_config.h"

using namespace qm::shell;
using Kind = MenuEntry::Kind;

namespace {

std::string describe(const MenuEntry& e) {
  switch (e.kind) {
    case Kind::Separator:
      return "---";
    case Kind::Predefined:
      return "[" + e.label + "]";
    case Kind::Custom:
      return e.id + "|" + e.label + "|" + e.accelerator;
  }
  return "";
}

TEST(MenuBar, SixSubmenusWithTheirEntriesInOrder) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"File",
       {"menu-new-transaction|New Transaction|CmdOrCtrl+N", "---", "menu-export|Export Data...|CmdOrCtrl+E",
        "menu-import|Import Data...|CmdOrCtrl+I", "---", "menu-preferences|Preferences...|CmdOrCtrl+,"}},
      {"Edit", {"[Undo]", "[Redo]", "---", "[Cut]", "[Copy]", "[Paste]", "[Select All]"}},
      {"View",
       {"menu-navigate-dashboard|Overview|CmdOrCtrl+1", "menu-navigate-transactions|Transactions|CmdOrCtrl+2",
        "menu-navigate-recurring|Recurring Transactions|CmdOrCtrl+3",
        "menu-navigate-insights|Spending Graph|CmdOrCtrl+4"}},
      {"Transaction",
       {"menu-add-income|Add Income|CmdOrCtrl+Shift+I", "menu-add-expense|Add Expense|CmdOrCtrl+Shift+E", "---",
        "menu-manage-categories|Manage Categories...|"}},
      {"Window", {"[Minimize]", "[Zoom]", "---", "[Close Window]"}},
      {"Help", {"menu-about|About Quillmoor|"}},
  };
  auto bar = app_menu_model();
  ASSERT_EQ(bar.size(), expected.size());
  std::set<std::string> ids;
  for (std::size_t i = 0; i < bar.size(); ++i) {
    EXPECT_EQ(bar[i].label, expected[i].first);
    std::vector<std::string> got;
    for (const auto& e : bar[i].entries) {
      got.push_back(describe(e));
      if (e.kind == Kind::Custom) EXPECT_TRUE(ids.insert(e.id).second) << e.id;
    }
    EXPECT_EQ(got, expected[i].second) << bar[i].label;
  }
  EXPECT_EQ(menu_build_order().front().label, "Edit");
  EXPECT_EQ(find_custom_item(bar, "menu-add-expense")->accelerator, "CmdOrCtrl+Shift+E");
  EXPECT_EQ(find_custom_item(bar, "menu-nope"), nullptr);
  // Labels use three full stops, never the ellipsis character.
  for (const auto& s : bar)
    for (const auto& e : s.entries) EXPECT_EQ(e.label.find("\xE2\x80\xA6"), std::string::npos);
}

TEST(MenuBar, AcceleratorsInGtkForm) {
  const std::pair<const char*, const char*> ok[] = {
      {"CmdOrCtrl+N", "<Control>n"},          {"CmdOrCtrl+,", "<Control>comma"},
      {"CmdOrCtrl+4", "<Control>4"},          {"CmdOrCtrl+Shift+I", "<Control><Shift>i"},
      {"Ctrl+Alt+F5", "<Control><Alt>F5"},    {"CmdOrCtrl++", "<Control>plus"},
  };
  for (const auto& [in, out] : ok) EXPECT_EQ(gtk_accelerator(in).value_or("<none>"), out) << in;
  for (const char* bad : {"", "CmdOrCtrl+", "Hyper+N", "CmdOrCtrl+NN", "CmdOrCtrl+é"}) {
    EXPECT_FALSE(gtk_accelerator(bad).has_value()) << bad;
  }
  for (const auto& s : app_menu_model())
    for (const auto& e : s.entries)
      if (!e.accelerator.empty()) EXPECT_TRUE(gtk_accelerator(e.accelerator)) << e.accelerator;
}

// Records what the hook asks of the application, and can fail a step.
class FakeApp : public AppHandle, public std::enable_shared_from_this<FakeApp> {
 public:
  std::vector<std::string> steps;
  std::optional<std::string> fail_updater, fail_menu, fail_emit;
  std::function<void(const std::string&)> handler;
  std::vector<std::pair<std::string, nlohmann::json>> emitted;

  std::optional<std::string> register_updater(const qm::update::UpdaterRegistration& r) override {
    steps.push_back("updater " + r.endpoint);
    return fail_updater;
  }
  std::optional<std::string> set_app_menu(const std::vector<Submenu>& bar) override {
    steps.push_back("menu " + std::to_string(bar.size()));
    return fail_menu;
  }
  void register_menu_handler(std::function<void(const std::string&)> h) override {
    steps.push_back("handler");
    handler = std::move(h);
  }
  std::optional<std::string> emit_event(const std::string& event, const nlohmann::json& payload) override {
    emitted.emplace_back(event, payload);
    return fail_emit;
  }
  std::shared_ptr<AppHandle> clone_app_handle() override { return shared_from_this(); }
};

TEST(SetupHook, RegistersTheUpdaterThenTheMenuThenTheHandler) {
  auto app = std::make_shared<FakeApp>();
  ASSERT_EQ(setup_application(*app, qm::config::updater_settings()), std::nullopt);
  EXPECT_EQ(app->steps, (std::vector<std::string>{"updater https://app.quillmoor.com/releases/latest.json", "menu 6",
                                                  "handler"}));
  app->handler("menu-navigate-transactions");
  ASSERT_EQ(app->emitted.size(), 1u);
  EXPECT_EQ(app->emitted[0].first, "menu-event");
  EXPECT_EQ(app->emitted[0].second, "menu-navigate-transactions");
}

TEST(SetupHook, AFailedStepStopsTheHook) {
  auto app = std::make_shared<FakeApp>();
  app->fail_updater = "no updater";
  EXPECT_EQ(setup_application(*app, qm::config::updater_settings()), "no updater");
  EXPECT_EQ(app->steps.size(), 1u);  // the menu bar is never built

  auto app2 = std::make_shared<FakeApp>();
  app2->fail_menu = "no menu";
  EXPECT_EQ(setup_application(*app2, qm::config::updater_settings()), "no menu");
  EXPECT_FALSE(app2->handler);

  auto app3 = std::make_shared<FakeApp>();
  auto bad = qm::config::updater_settings();
  bad.endpoints = {"http://app.quillmoor.com/releases/latest.json"};
  EXPECT_EQ(setup_application(*app3, bad), "The configured updater endpoint must use a secure protocol like `https`.");
  EXPECT_TRUE(app3->steps.empty());
}

TEST(SetupHook, AnEventThatCannotBeSentIsReportedAndDropped) {
  auto app = std::make_shared<FakeApp>();
  app->fail_emit = "the page is gone";
  ::testing::internal::CaptureStderr();
  forward_menu_event(*app, "menu-about");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to emit menu event: the page is gone\n");
  EXPECT_EQ(app->emitted.size(), 1u);
}

TEST(UpdaterSettings, TheBuiltInKeyAndFeedAreValid) {
  auto parsed = qm::update::parse_updater_settings(qm::config::updater_settings());
  ASSERT_TRUE(std::holds_alternative<qm::update::UpdaterRegistration>(parsed)) << std::get<std::string>(parsed);
  const auto& r = std::get<qm::update::UpdaterRegistration>(parsed);
  EXPECT_EQ(r.pubkey.key_id_hex, "F68284D1F1BE75DF");
  EXPECT_TRUE(r.require_signed_version);
  EXPECT_EQ(r.install_mode, "passive");
  EXPECT_EQ(qm::config::updater_settings().pubkey.size(), 152u);
}

TEST(UpdaterSettings, BadSettingsAreRefused) {
  auto with = [](std::vector<std::string> endpoints, std::string key) {
    auto s = qm::config::updater_settings();
    s.endpoints = std::move(endpoints);
    if (!key.empty()) s.pubkey = std::move(key);
    auto r = qm::update::parse_updater_settings(s);
    return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : std::string("ok");
  };
  EXPECT_EQ(with({}, ""), "Updater does not have any endpoints set.");
  EXPECT_EQ(with({"ftp://x/releases/latest.json"}, ""),
            "The configured updater endpoint must use a secure protocol like `https`.");
  EXPECT_EQ(with({"https://app.quillmoor.com/releases/latest.json"}, "not base64!"),
            "The updater public key is not valid Base64.");
  // "untrusted comment: minisign public key 0000000000000000\nRWQ=\n": a key line too short.
  EXPECT_EQ(with({"https://a.example/releases/latest.json"},
                 "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMDAwMDAwMDAwMDAwMDAwMApSV1E9Cg=="),
            "The updater public key is not an Ed25519 minisign key.");
}

TEST(ContextThread, RunsOnANamedThreadWithAnEightMebibyteStack) {
  std::string error;
  bool failed = true;
  std::size_t stack = 0;
  auto ctx = build_context_on_thread(8u * 1024 * 1024, "qm-context",
                                     [&] {
                                       pthread_attr_t attr;
                                       pthread_getattr_np(pthread_self(), &attr);
                                       pthread_attr_getstacksize(&attr, &stack);
                                       pthread_attr_destroy(&attr);
                                       return qm::config::generate_app_context();
                                     },
                                     error, failed);
  ASSERT_TRUE(ctx.has_value());
  EXPECT_FALSE(failed);
  EXPECT_GE(stack, 8u * 1024 * 1024);
  EXPECT_EQ(ctx->window.width, 1330);
  EXPECT_EQ(ctx->window.min_height, 540);
  EXPECT_EQ(ctx->permissions->size(), 107u);

  auto none = build_context_on_thread(8u * 1024 * 1024, "qm-context",
                                      []() -> qm::config::AppContext { throw std::runtime_error("bad"); }, error,
                                      failed);
  EXPECT_FALSE(none.has_value());
  EXPECT_TRUE(failed);
}

TEST(Startup, TheBuilderRegistersFourServicesInOrder) {
  AppBuilder b = make_app_builder();
  EXPECT_EQ(b.services, (std::vector<std::string>{"dialog", "fs", "process", "opener"}));
  EXPECT_TRUE(b.opener_link_script);
  EXPECT_TRUE(b.command_handler);
  EXPECT_TRUE(b.setup_hook);
}

}  // namespace
