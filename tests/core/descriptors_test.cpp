#include <gtest/gtest.h>

#include <concepts>
#include <functional>

#include "core/build_descriptor.hpp"
#include "core/commit_pusher.hpp"
#include "core/commit_user.hpp"

namespace ostrevane::core {
namespace {

using port::BuildId;
using port::ModuleId;
using port::OrgId;
using port::ProjectId;

TEST(Descriptors, EqualWhenAllIdentifiersAgreeAndHashAlike) {
  const BuildDescriptor a(OrgId::of("o"), ProjectId::of("p"), ModuleId::of("m"), BuildId::of("1"));
  const BuildDescriptor b(
      ModuleDescriptor(ProjectDescriptor(OrgId::of("o"), ProjectId::of("p")), ModuleId::of("m")),
      BuildId::of("1"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<BuildDescriptor>{}(a), std::hash<BuildDescriptor>{}(b));
  EXPECT_NE(
      a, BuildDescriptor(OrgId::of("o"), ProjectId::of("p"), ModuleId::of("m"), BuildId::of("2")));
  EXPECT_NE(
      a, BuildDescriptor(OrgId::of("o"), ProjectId::of("m"), ModuleId::of("p"), BuildId::of("1")));

  const ModuleDescriptor module(OrgId::of("o"), ProjectId::of("p"), ModuleId::of("m"));
  EXPECT_EQ(module, ModuleDescriptor(ProjectDescriptor(OrgId::of("o"), ProjectId::of("p")),
                                     ModuleId::of("m")));
  EXPECT_EQ(std::hash<ModuleDescriptor>{}(module),
            std::hash<ModuleDescriptor>{}(
                ModuleDescriptor(OrgId::of("o"), ProjectId::of("p"), ModuleId::of("m"))));
}

TEST(Descriptors, DepthsNeverCompareAndNestAsInterfaces) {
  // Descriptors of different depths are different types with no equality between them.
  static_assert(!std::equality_comparable_with<BuildDescriptor, ModuleDescriptor>);
  static_assert(!std::equality_comparable_with<ModuleDescriptor, ProjectDescriptor>);
  static_assert(std::derived_from<BuildDescriptor, WithModuleDescriptor>);
  static_assert(std::derived_from<BuildDescriptor, WithProjectDescriptor>);
  static_assert(!std::derived_from<ModuleDescriptor, WithBuildDescriptor>);

  const BuildDescriptor build(OrgId::of("o"), ProjectId::of("p"), ModuleId::of("m"),
                              BuildId::of("1"));
  const WithModuleDescriptor& asModule = build;
  EXPECT_EQ(asModule.moduleId().value(), "m");
  EXPECT_EQ(asModule.orgId().value(), "o");
}

TEST(CommitPeople, CompareOverAllFields) {
  const CommitUser user(std::nullopt, "Ada", "ada@example.com");
  EXPECT_EQ(user, CommitUser(std::nullopt, "Ada", "ada@example.com"));
  EXPECT_NE(user, CommitUser("ada", "Ada", "ada@example.com"));
  EXPECT_EQ(std::hash<CommitUser>{}(user),
            std::hash<CommitUser>{}(CommitUser(std::nullopt, "Ada", "ada@example.com")));

  const CommitPusher pusher("ada", "Ada", std::nullopt, port::Uri::of("https://github.com/ada"),
                            std::nullopt);
  EXPECT_EQ(pusher, CommitPusher("ada", "Ada", std::nullopt,
                                 port::Uri::of("https://github.com/ada"), std::nullopt));
  EXPECT_NE(pusher, CommitPusher("ada", "Ada", std::nullopt, std::nullopt,
                                 port::Uri::of("https://github.com/ada")));
  EXPECT_EQ(
      std::hash<CommitPusher>{}(pusher),
      std::hash<CommitPusher>{}(CommitPusher(
          "ada", "Ada", std::nullopt, port::Uri::of("https://github.com/ada"), std::nullopt)));
}

}  // namespace
}  // namespace ostrevane::core
