#include "shell/task_runtime.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace qm::shell {
namespace {

class TaskRuntime {
 public:
  TaskRuntime() {
    unsigned n = std::max(4u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i) std::thread([this] { run(); }).detach();
  }

  void push(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(task));
    }
    cv_.notify_one();
  }

 private:
  void run() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return !queue_.empty(); });
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      try {
        task();
      } catch (...) {
        // A task answers its own call; nothing may escape into the worker.
        std::fputs("A native task ended with an unexpected error.\n", stderr);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace

void spawn_task(std::function<void()> task) {
  // Lives until the process ends: workers may still be blocked in a dialog
  // when the window closes.
  static TaskRuntime* runtime = new TaskRuntime();
  runtime->push(std::move(task));
}

}  // namespace qm::shell
