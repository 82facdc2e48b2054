/*
 * Registers the six identity options on a command and joins four of their settled values into a
 * build descriptor. The members' declaration order, not this initialiser list, decides the order
 * of registration.
 */
#include "cli/options/identity_options.hpp"

#include "cli/options/options.hpp"

namespace ostrevane::cli::options {

IdentityOptions::IdentityOptions(parser::Command& command)
    : m_org(command, Options::organisation()),
      m_project(command, Options::project()),
      m_module(command, Options::module()),
      m_build(command, Options::build()),
      m_sha(command, Options::sha()),
      m_ref(command, Options::ref()) {}

core::BuildDescriptor IdentityOptions::build() const {
  return core::BuildDescriptor(m_org.value(), m_project.value(), m_module.value(), m_build.value());
}

}  // namespace ostrevane::cli::options
