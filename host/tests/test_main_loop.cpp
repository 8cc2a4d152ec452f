// post_to_main for the unit tests: a queue that the test thread drains.
#include "tests/test_main_loop.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "core/main_loop.h"

namespace kest {

namespace {

// Tasks from any thread wait in one queue under a mutex, and run_main_until runs them on its
// caller, oldest first, until its condition holds.
std::mutex queue_mutex;
std::condition_variable queue_filled;
std::deque<std::function<void()>> queue;

}  // namespace

void post_to_main(std::function<void()> task) {
  {
    std::lock_guard lock(queue_mutex);
    queue.push_back(std::move(task));
  }
  queue_filled.notify_all();
}

namespace test {

bool run_main_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    std::function<void()> task;
    {
      std::unique_lock lock(queue_mutex);
      // The predicate also catches a task posted before the wait began; false means the deadline
      // passed with the queue still empty.
      if (!queue_filled.wait_until(lock, deadline, [] { return !queue.empty(); })) return false;
      task = std::move(queue.front());
      queue.pop_front();
    }
    // Run after the lock is released: a task that posts another would otherwise deadlock on
    // queue_mutex.
    task();
  }
  return true;
}

}  // namespace test

}  // namespace kest
