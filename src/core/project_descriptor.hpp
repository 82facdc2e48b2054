#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <tuple>

#include "port/org_id.hpp"
#include "port/project_id.hpp"
#include "util/json_record.hpp"

// The descriptors live in core, not port, because their JSON adapters need util.
namespace ostrevane::core {

// Anything that names a project of an organisation.
class WithProjectDescriptor {
 public:
  virtual ~WithProjectDescriptor() = default;
  virtual const port::OrgId& orgId() const noexcept = 0;
  virtual const port::ProjectId& projectId() const noexcept = 0;

 protected:
  WithProjectDescriptor() = default;
  WithProjectDescriptor(const WithProjectDescriptor&) = default;
  WithProjectDescriptor& operator=(const WithProjectDescriptor&) = default;
};

// A project of an organisation: a plain record of validated identifiers.
class ProjectDescriptor final : public WithProjectDescriptor {
 public:
  ProjectDescriptor(port::OrgId orgId, port::ProjectId projectId)
      : m_orgId(std::move(orgId)), m_projectId(std::move(projectId)) {}

  const port::OrgId& orgId() const noexcept override { return m_orgId; }
  const port::ProjectId& projectId() const noexcept override { return m_projectId; }

  // "ProjectDescriptor(orgId=..., projectId=...)".
  std::string toString() const;

  // The JSON members, in declaration order.
  static constexpr auto jsonMembers() {
    return std::tuple{util::member("orgId", &ProjectDescriptor::orgId),
                      util::member("projectId", &ProjectDescriptor::projectId)};
  }

  bool operator==(const ProjectDescriptor& other) const {
    return m_orgId == other.m_orgId && m_projectId == other.m_projectId;
  }

 private:
  port::OrgId m_orgId;
  port::ProjectId m_projectId;
};

}  // namespace ostrevane::core

template <>
struct std::hash<ostrevane::core::ProjectDescriptor> {
  std::size_t operator()(const ostrevane::core::ProjectDescriptor& descriptor) const noexcept;
};
