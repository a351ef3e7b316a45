#pragma once
// The shared multi-threaded task runtime on which native commands run. It is
// created on first use; tasks are never awaited or cancelled by their caller.
#include <functional>

namespace qm::shell {

void spawn_task(std::function<void()> task);

}  // namespace qm::shell
