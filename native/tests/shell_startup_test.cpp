// Start-up: the generated context on its own thread, and the builder.
#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

#include "shell/startup.h"

using namespace qm::shell;

namespace {

TEST(ContextThread, RunsOnANamedThreadWithAnEightMebibyteStack) {
  // Written on the new thread and read here after the call has handed back its result.
  std::size_t stack = 0;
  auto ctx = build_context_on_thread(8u * 1024 * 1024, "qm-context",
                                     [&] {
                                       pthread_attr_t attr;
                                       // Asks for the running thread's actual attributes, so the
                                       // size is measured from inside the thread. The attribute
                                       // object must be destroyed afterwards.
                                       pthread_getattr_np(pthread_self(), &attr);
                                       pthread_attr_getstacksize(&attr, &stack);
                                       pthread_attr_destroy(&attr);
                                       return qm::config::generate_app_context();
                                     });
  ASSERT_TRUE(ctx.ok()) << ctx.error();
  // At least 8388608 bytes; the system may provide more than was requested.
  EXPECT_GE(stack, 8u * 1024 * 1024);
  EXPECT_EQ(ctx->window.width, 1330);
  EXPECT_EQ(ctx->window.min_height, 540);
  EXPECT_EQ(ctx->permissions->size(), 107u);

  // An exception must not leave the thread's function, as that would end the process. It becomes a
  // failed result whose fixed sentence drops the original "bad".
  auto none = build_context_on_thread(8u * 1024 * 1024, "qm-context",
                                      []() -> qm::config::AppContext { throw std::runtime_error("bad"); });
  EXPECT_FALSE(none.ok());
  EXPECT_EQ(none.error(), "Creating the generated application context failed with a fatal error.");
}

// The list is compared whole, so adding, dropping or reordering a service fails here.
TEST(Startup, TheBuilderRegistersFourServicesInOrder) {
  AppBuilder b = make_app_builder();
  EXPECT_EQ(b.services, (std::vector<std::string>{"dialog", "fs", "process", "opener"}));
  EXPECT_TRUE(b.opener_link_script);
  EXPECT_TRUE(b.command_handler);
  EXPECT_TRUE(b.setup_hook);
}

}  // namespace
