// A fixed set of threads taking tasks from one queue.
#include "core/task_pool.h"

#include <algorithm>

namespace kest {

TaskPool::TaskPool(unsigned threads) {
  for (unsigned i = 0; i < std::max(1u, threads); ++i) threads_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void TaskPool::run(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void TaskPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

TaskPool& TaskPool::shared() {
  // Blocking work (file I/O, PDF writing) waits on disks, not on cores: a few more
  // threads than cores keeps a slow disk from stalling every other call.
  static TaskPool pool(std::max(4u, std::thread::hardware_concurrency()));
  return pool;
}

}  // namespace kest
