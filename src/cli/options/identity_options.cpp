#include "cli/options/identity_options.hpp"

#include "cli/options/options.hpp"

namespace ostrevane::cli::options {

IdentityOptions::IdentityOptions(parser::Command& command, IdentitySource source)
    : m_org(command, Options::organisation(source)),
      m_project(command, Options::project(source)),
      m_module(command, Options::module(source)),
      m_build(command, Options::build(source)),
      m_sha(command, Options::sha(source)),
      m_ref(command, Options::ref(source)) {}

core::BuildDescriptor IdentityOptions::build() const {
  return core::BuildDescriptor(m_org.value(), m_project.value(), m_module.value(), m_build.value());
}

}  // namespace ostrevane::cli::options
