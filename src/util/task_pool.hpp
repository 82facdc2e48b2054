#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ostrevane::util {

// A fixed set of threads that run the tasks posted to it, oldest first. The threads start
// with the first task, so a pool that is never used costs nothing; they finish the tasks
// already posted and stop when the pool is destroyed. A task must not throw.
class TaskPool {
 public:
  explicit TaskPool(std::size_t threads);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // May be called from any thread, the pool's own included. Throws std::system_error when no
  // thread can be started.
  void post(std::function<void()> task);

 private:
  void work();

  std::size_t m_size;
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<std::function<void()>> m_tasks;
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
};

}  // namespace ostrevane::util
