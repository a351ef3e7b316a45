#include <gtest/gtest.h>
#include <cstdlib>
#include "platform/web_drawing.h"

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

TEST(WebDrawing, ChoosesCpuDrawingOnlyForSoftwareAndKeepsTheUsersChoice) {
  unsetenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING");
  choose_web_drawing("Mesa Intel(R) UHD Graphics 620 (KBL GT2)");
  EXPECT_EQ(std::getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING"), nullptr);
  choose_web_drawing("llvmpipe (LLVM 19.1.7, 256 bits)");
  ASSERT_NE(std::getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING"), nullptr);
  EXPECT_STREQ(std::getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING"), "1");

  setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0", 1);
  choose_web_drawing("llvmpipe (LLVM 19.1.7, 256 bits)");
  EXPECT_STREQ(std::getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING"), "0");
  unsetenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING");
}

TEST(WebDrawing, ProbeNamesARendererOrNothing) {
  // Whatever this machine has: the probe must return, and a name it gives is text.
  const std::string name = probe_gl_renderer();
  EXPECT_EQ(name.find('\0'), std::string::npos);
}

}  // namespace
}  // namespace qm::platform
