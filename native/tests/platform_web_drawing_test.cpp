#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include "platform/web_drawing.h"
#include "temp_dir.h"

namespace qm::platform {
namespace {

TEST(WebDrawing, TellsSoftwareRasterizersFromGpus) {
  for (const char* software : {"llvmpipe (LLVM 19.1.7, 256 bits)", "softpipe", "Software Rasterizer",
                               "zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))",
                               "D3D12 (Microsoft Basic Render Driver)", "SWRAST"}) {
    EXPECT_TRUE(is_software_renderer(software)) << software;
  }
  for (const char* gpu : {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)",
                          "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce RTX 3060/PCIe/SSE2", ""}) {
    EXPECT_FALSE(is_software_renderer(gpu)) << gpu;
  }
}

// What a software rasterizer gets; a GPU gets none of it.
constexpr std::pair<const char*, const char*> kSoftwareSettings[] = {
    {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}, {"GALLIVM_PERF", "nopt"}, {"LP_NATIVE_VECTOR_WIDTH", "128"}};

void clear_settings() {
  for (const auto& [name, value] : kSoftwareSettings) unsetenv(name);
}

TEST(WebDrawing, SetsSoftwareDrawingOnlyForSoftwareRasterizers) {
  clear_settings();
  choose_web_drawing("Mesa Intel(R) UHD Graphics 620 (KBL GT2)");
  for (const auto& [name, value] : kSoftwareSettings) EXPECT_EQ(std::getenv(name), nullptr) << name;
  choose_web_drawing("llvmpipe (LLVM 19.1.7, 256 bits)");
  for (const auto& [name, value] : kSoftwareSettings) {
    ASSERT_NE(std::getenv(name), nullptr) << name;
    EXPECT_STREQ(std::getenv(name), value) << name;
  }
  clear_settings();
}

TEST(WebDrawing, KeepsEachValueTheUserSet) {
  // One variable set by the user at a time: it stays, the others are filled in.
  for (const auto& [chosen, ours] : kSoftwareSettings) {
    clear_settings();
    setenv(chosen, "users-own", 1);
    choose_web_drawing("llvmpipe (LLVM 19.1.7, 256 bits)");
    for (const auto& [name, value] : kSoftwareSettings) {
      ASSERT_NE(std::getenv(name), nullptr) << name;
      EXPECT_STREQ(std::getenv(name), name == chosen ? "users-own" : value) << name;
    }
  }
  clear_settings();
}

TEST(WebDrawing, NoGpuDeviceOnlyWithoutDeviceNodes) {
  qm::testing::TempDir dev;
  const std::string root = dev.path().string();
  EXPECT_TRUE(no_gpu_device(root));  // no dri folder at all
  std::filesystem::create_directories(dev.path() / "dri" / "by-path");
  EXPECT_TRUE(no_gpu_device(root));  // a dri folder without device nodes
  for (const char* node : {"dri/renderD128", "dri/card0", "nvidia0", "nvidiactl"}) {
    std::ofstream(dev.path() / node).put('\n');
    EXPECT_FALSE(no_gpu_device(root)) << node;
    std::filesystem::remove(dev.path() / node);
  }
  EXPECT_TRUE(is_software_renderer(kNoGpuRenderer));
}

TEST(WebDrawing, ProbeNamesARendererOrNothing) {
  // Whatever this machine has: the probe must return, and a name it gives is text.
  const std::string name = probe_gl_renderer();
  EXPECT_EQ(name.find('\0'), std::string::npos);
}

}  // namespace
}  // namespace qm::platform
