/*
 * Changes process-wide state in constructors and restores it in destructors, so nested scopes
 * unwind in reverse order.
 */
#include "support/scoped_environment.hpp"

#include <stdlib.h>

#include <utility>

namespace ostrevane::testing {

namespace {

void setOrRemove(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace

ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string>& value)
    : m_name(std::move(name)) {
  // The old value is copied before the change, because setenv may invalidate the pointer from
  // getenv. A variable that was unset leaves m_old empty and is removed again, not set to "".
  if (const char* old = ::getenv(m_name.c_str())) {
    m_old = old;
  }
  setOrRemove(m_name, value);
}

ScopedVariable::~ScopedVariable() { setOrRemove(m_name, m_old); }

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::filesystem::path& directory)
    : m_previous(std::filesystem::current_path()) {
  std::filesystem::current_path(directory);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
  std::error_code ignored;  // a destructor cannot throw; the next test starts from there anyway
  std::filesystem::current_path(m_previous, ignored);
}

}  // namespace ostrevane::testing
