#pragma once

#include <map>
#include <memory>

#include "cli/io/terminal.hpp"

namespace ostrevane::cli::parser {

// Base of whatever a call stores as its context object (the run context, the in-line
// context); readers test the type they expect with dynamic_cast.
class ContextObject {
 public:
  virtual ~ContextObject() = default;
};

// The data that every command context of one call shares: the one context-object slot
// and the terminal of the call. One per call, created by the runner.
class CallContext {
 public:
  explicit CallContext(io::Terminal& terminal) : m_terminal(&terminal) {}

  io::Terminal& terminal() const { return *m_terminal; }

  // The context object; null until a command stores one.
  const std::shared_ptr<ContextObject>& object() const { return m_object; }
  void setObject(std::shared_ptr<ContextObject> object) { m_object = std::move(object); }

  // The context object when it is a T, else null.
  template <class T>
  std::shared_ptr<T> objectAs() const {
    return std::dynamic_pointer_cast<T>(m_object);
  }

  // A value kept for the rest of the call under `key` (null until one is stored), for what
  // is computed once per call although options are settled again before the after-hooks.
  std::shared_ptr<const void>& kept(const void* key) { return m_kept[key]; }

 private:
  io::Terminal* m_terminal;
  std::shared_ptr<ContextObject> m_object;
  std::map<const void*, std::shared_ptr<const void>> m_kept;
};

}  // namespace ostrevane::cli::parser
