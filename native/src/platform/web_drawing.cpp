#include "platform/web_drawing.h"
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace qm::platform {
namespace {

// What a software rasterizer gets, each only where the user's environment
// has not set it already:
//   - the engine's CPU drawing path for page content (no GL shaders for it);
//   - the rasterizer's shader compiler without its optimisation passes: the
//     compositor's shaders (blur, rounded clips) are compiled at a first start
//     before the first frame is drawn, and unoptimised they compile in about
//     half the time; compositing the page's few layers is no slower for it;
//   - 128-bit shader code, which compiles faster again than the 256-bit
//     default and draws the same pixels.
constexpr std::array<std::pair<const char*, const char*>, 3> kSoftwareDrawing = {{
    {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"},
    {"GALLIVM_PERF", "nopt"},
    {"LP_NATIVE_VECTOR_WIDTH", "128"},
}};

std::string renderer_of(EGLDisplay display) {
  if (display == EGL_NO_DISPLAY) return {};
  EGLint major = 0;
  EGLint minor = 0;
  if (eglInitialize(display, &major, &minor) != EGL_TRUE) return {};
  std::string name;
  const EGLint config_attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
  const EGLint context_attrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (eglBindAPI(EGL_OPENGL_ES_API) == EGL_TRUE && eglChooseConfig(display, config_attrs, &config, 1, &count) == EGL_TRUE &&
      count > 0) {
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attrs);
    if (context != EGL_NO_CONTEXT) {
      // Surfaceless current context (EGL_KHR_surfaceless_context, which every
      // driver the engine runs on offers).
      if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE) {
        const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (text != nullptr) name = text;
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      }
      eglDestroyContext(display, context);
    }
  }
  eglTerminate(display);
  return name;
}

}  // namespace

std::string probe_gl_renderer() {
  std::string name = renderer_of(eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr));
  if (name.empty()) name = renderer_of(eglGetDisplay(EGL_DEFAULT_DISPLAY));
  eglReleaseThread();
  return name;
}

bool no_gpu_device(const std::string& dev_root) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (const char* nvidia : {"nvidia0", "nvidiactl"}) {
    if (fs::exists(fs::path(dev_root) / nvidia, error)) return false;
  }
  fs::directory_iterator entries(fs::path(dev_root) / "dri", error);
  if (error) return true;
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("renderD") || name.starts_with("card")) return false;
  }
  return true;
}

bool is_software_renderer(std::string_view renderer) {
  std::string lower(renderer);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::array<std::string_view, 5> kSoftware = {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                                                "basic render driver"};
  return std::any_of(kSoftware.begin(), kSoftware.end(),
                     [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

void choose_web_drawing(std::string_view renderer) {
  if (!is_software_renderer(renderer)) return;
  for (const auto& [name, value] : kSoftwareDrawing) setenv(name, value, 0);
}

}  // namespace qm::platform
