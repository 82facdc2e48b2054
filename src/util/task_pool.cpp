#include "util/task_pool.hpp"

#include <system_error>
#include <utility>

namespace ostrevane::util {

TaskPool::TaskPool(std::size_t threads) : m_size(threads == 0 ? 1 : threads) {}

TaskPool::~TaskPool() {
  std::vector<std::thread> threads;
  {
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
    threads.swap(m_threads);
  }
  m_ready.notify_all();
  for (std::thread& thread : threads) {
    thread.join();
  }
}

void TaskPool::post(std::function<void()> task) {
  {
    const std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    if (m_threads.size() < m_size && !m_stopping) {
      // One more thread per task until the pool is full: a few tasks get a few threads.
      try {
        m_threads.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        if (m_threads.empty()) {
          m_tasks.pop_back();
          throw;
        }
      }
    }
  }
  m_ready.notify_one();
}

void TaskPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(m_mutex);
      m_ready.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
      if (m_tasks.empty()) {
        return;
      }
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    task();
  }
}

}  // namespace ostrevane::util
