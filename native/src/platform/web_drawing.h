#pragma once
// How the web view draws. The engine draws through GL by default; on a
// software rasterizer that path compiles dozens of shaders at a first start
// and draws no faster than the engine's own CPU path, so there the CPU path
// is chosen, and the compositor's remaining shaders are compiled cheaply.
// A real GPU keeps the GL path and the driver's defaults.
#include <string>
#include <string_view>

namespace qm::platform {

// The GL ES renderer name of the driver the web processes will get (a
// surfaceless EGL display, else the default one); empty when no context can be
// made. Touches no GTK and no environment, so it may run beside gtk_init.
std::string probe_gl_renderer();

// True when the machine has no GPU device node (no DRM device under
// `dev_root`/dri, no NVIDIA device): every GL driver then rasterizes in
// software, and the probe, which costs a GL context, can be skipped.
bool no_gpu_device(const std::string& dev_root = "/dev");

// The renderer name that stands for "software" when there is no GPU device.
inline constexpr std::string_view kNoGpuRenderer = "software rasterizer (no GPU device)";

// True for the renderer names of software rasterizers.
bool is_software_renderer(std::string_view renderer);

// When `renderer` is a software rasterizer, asks the web processes for CPU
// drawing and the rasterizer for quick shader compilation; each variable the
// user's environment already sets is kept. Main thread, before the web
// context exists.
void choose_web_drawing(std::string_view renderer);

}  // namespace qm::platform
