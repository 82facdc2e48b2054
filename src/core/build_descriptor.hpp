/*
 * Gives a build one value holding its full path of identifiers, and an interface that lets code
 * read that path without knowing the concrete type. The interface extends the one for modules, so
 * a build can stand wherever only a module's identifiers are read. Accessors, JSON members and
 * equality cover the same four identifiers, so a new one has to be added to each of them.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <tuple>

#include "core/module_descriptor.hpp"
#include "port/build_id.hpp"
#include "util/json_record.hpp"

namespace ostrevane::core {

// Anything that names one build of a module.
class WithBuildDescriptor : public WithModuleDescriptor {
 public:
  virtual const port::BuildId& buildId() const noexcept = 0;

 protected:
  // Copying is protected because an assignment through a reference to this interface would
  // otherwise compile and copy none of the identifiers, which live in the derived class.
  WithBuildDescriptor() = default;
  WithBuildDescriptor(const WithBuildDescriptor&) = default;
  WithBuildDescriptor& operator=(const WithBuildDescriptor&) = default;
};

// What an upload is filed under: organisation, project, module and build. A plain record
// of validated identifiers, without checks of its own.
class BuildDescriptor final : public WithBuildDescriptor {
 public:
  BuildDescriptor(port::OrgId orgId, port::ProjectId projectId, port::ModuleId moduleId,
                  port::BuildId buildId)
      : m_orgId(std::move(orgId)),
        m_projectId(std::move(projectId)),
        m_moduleId(std::move(moduleId)),
        m_buildId(std::move(buildId)) {}
  // Copies the module's three identifiers, leaving the module unchanged.
  BuildDescriptor(const ModuleDescriptor& module, port::BuildId buildId)
      : BuildDescriptor(module.orgId(), module.projectId(), module.moduleId(), std::move(buildId)) {
  }

  const port::OrgId& orgId() const noexcept override { return m_orgId; }
  const port::ProjectId& projectId() const noexcept override { return m_projectId; }
  const port::ModuleId& moduleId() const noexcept override { return m_moduleId; }
  const port::BuildId& buildId() const noexcept override { return m_buildId; }

  // "BuildDescriptor(orgId=..., projectId=..., moduleId=..., buildId=...)".
  std::string toString() const;

  // The JSON members, in declaration order.
  static constexpr auto jsonMembers() {
    return std::tuple{util::member("orgId", &BuildDescriptor::orgId),
                      util::member("projectId", &BuildDescriptor::projectId),
                      util::member("moduleId", &BuildDescriptor::moduleId),
                      util::member("buildId", &BuildDescriptor::buildId)};
  }

  // Written out by member: a defaulted comparison would also compare the base class, and
  // WithBuildDescriptor declares no operator==.
  bool operator==(const BuildDescriptor& other) const {
    return m_orgId == other.m_orgId && m_projectId == other.m_projectId &&
           m_moduleId == other.m_moduleId && m_buildId == other.m_buildId;
  }

 private:
  port::OrgId m_orgId;
  port::ProjectId m_projectId;
  port::ModuleId m_moduleId;
  port::BuildId m_buildId;
};

}  // namespace ostrevane::core

template <>
struct std::hash<ostrevane::core::BuildDescriptor> {
  // Has to agree with operator==: unordered containers need equal descriptors to give equal
  // hashes.
  std::size_t operator()(const ostrevane::core::BuildDescriptor& descriptor) const noexcept;
};
