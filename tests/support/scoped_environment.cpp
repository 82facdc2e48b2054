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
  if (const char* old = ::getenv(m_name.c_str())) {
    m_old = old;
  }
  setOrRemove(m_name, value);
}

ScopedVariable::~ScopedVariable() { setOrRemove(m_name, m_old); }

}  // namespace ostrevane::testing
