#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <tuple>

#include "core/project_descriptor.hpp"
#include "port/module_id.hpp"
#include "util/json_record.hpp"

namespace ostrevane::core {

// Anything that names a module of a project.
class WithModuleDescriptor : public WithProjectDescriptor {
 public:
  virtual const port::ModuleId& moduleId() const noexcept = 0;

 protected:
  WithModuleDescriptor() = default;
  WithModuleDescriptor(const WithModuleDescriptor&) = default;
  WithModuleDescriptor& operator=(const WithModuleDescriptor&) = default;
};

// A module (in CI, the workflow or pipeline) of a project: a plain record of validated
// identifiers. It is never equal to a descriptor of another depth.
class ModuleDescriptor final : public WithModuleDescriptor {
 public:
  ModuleDescriptor(port::OrgId orgId, port::ProjectId projectId, port::ModuleId moduleId)
      : m_orgId(std::move(orgId)),
        m_projectId(std::move(projectId)),
        m_moduleId(std::move(moduleId)) {}
  ModuleDescriptor(const ProjectDescriptor& project, port::ModuleId moduleId)
      : ModuleDescriptor(project.orgId(), project.projectId(), std::move(moduleId)) {}

  const port::OrgId& orgId() const noexcept override { return m_orgId; }
  const port::ProjectId& projectId() const noexcept override { return m_projectId; }
  const port::ModuleId& moduleId() const noexcept override { return m_moduleId; }

  // "ModuleDescriptor(orgId=..., projectId=..., moduleId=...)".
  std::string toString() const;

  // The JSON members, in declaration order. (Served like every declared record; the
  // adapter table lists no entry for it, which C++ lookup by static type cannot observe.)
  static constexpr auto jsonMembers() {
    return std::tuple{util::member("orgId", &ModuleDescriptor::orgId),
                      util::member("projectId", &ModuleDescriptor::projectId),
                      util::member("moduleId", &ModuleDescriptor::moduleId)};
  }

  bool operator==(const ModuleDescriptor& other) const {
    return m_orgId == other.m_orgId && m_projectId == other.m_projectId &&
           m_moduleId == other.m_moduleId;
  }

 private:
  port::OrgId m_orgId;
  port::ProjectId m_projectId;
  port::ModuleId m_moduleId;
};

}  // namespace ostrevane::core

template <>
struct std::hash<ostrevane::core::ModuleDescriptor> {
  std::size_t operator()(const ostrevane::core::ModuleDescriptor& descriptor) const noexcept;
};
