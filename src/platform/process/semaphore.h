#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A counting semaphore whose deadline wait is on the monotonic clock.
// libstdc++'s condition_variable waits on steady_clock deadlines through
// pthread_cond_clockwait(CLOCK_MONOTONIC), so wall-clock jumps never move it.
class Semaphore {
 public:
  explicit Semaphore(int count = 0) : count_(count) {}

  void signal() {
    {
      std::lock_guard lock(mutex_);
      ++count_;
    }
    ready_.notify_one();
  }

  // True when signalled before the deadline.
  bool waitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_until(lock, deadline, [this] { return count_ > 0; })) return false;
    --count_;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  int count_;
};
