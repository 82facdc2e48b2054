/*
 * Checks how a workflow run's identifiers are derived from its decoded reply. The tests append
 * members to the run text, decode it with readRun and compare what the accessors return or throw.
 * The derivations build on one another, the build on the module and the module on the project, so
 * an empty owner login surfaces as the same error from all three.
 */
#include "cli/github/github_workflow_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "cli/github/github_reply_json.hpp"
#include "text/error_kinds.hpp"

namespace ostrevane::cli::github {
namespace {

using testing::readRun;
using testing::runJson;

TEST(GitHubWorkflowRunIdentity, DerivesTheCoordinatesFromTheRunsFields) {
  // The repository and sha keep runJson's defaults. So does html_url, which still ends in 4711;
  // the expected 1_1 below therefore shows that the build id is made from id and run_attempt.
  const GitHubWorkflowRun run =
      readRun(runJson(R"("id":1,"run_attempt":1,"head_branch":"feature/a/b","name":"CI")"));

  EXPECT_EQ(run.repoPath(), "acme/shop");
  EXPECT_EQ(run.project().orgId().value(), "acme");
  EXPECT_EQ(run.project().projectId().value(), "shop");
  EXPECT_EQ(run.module(), core::ModuleDescriptor(run.project(), port::ModuleId::of("CI")));
  EXPECT_EQ(run.build(), core::BuildDescriptor(run.module(), port::BuildId::of("1_1")));
  EXPECT_EQ(run.ref().value(), "refs/heads/feature/a/b");
  EXPECT_EQ(run.sha().value(), "abc123");
}

TEST(GitHubWorkflowRunIdentity, TakesTheModuleFromTheWorkflowName) {
  // Surrounding blanks are trimmed, a workflow path loses its directory and its extension in
  // either letter case, and a name with nothing left becomes "-". The names are pasted into the
  // JSON unescaped, so the backslash and t of the fourth one are decoded as a tab.
  const std::pair<const char*, const char*> cases[] = {
      {".github/workflows/build.yml", "build"},
      {" .github/workflows/Release.YAML ", "Release"},
      {" Build & test ", "Build & test"},
      {" \\t", "-"},
      {"", "-"},
  };
  for (const auto& [name, module] : cases) {
    EXPECT_EQ(
        readRun(runJson(std::string(R"("name":")") + name + "\"")).module().moduleId().value(),
        module)
        << name;
  }
  // 9007199254740993 is 2^53 + 1, which a double cannot hold; an id read through floating point
  // would end in 992.
  EXPECT_EQ(readRun(runJson(R"("id":9007199254740993,"run_attempt":12)")).build().buildId().value(),
            "9007199254740993_12");
}

TEST(GitHubWorkflowRunIdentity, AnEmptyLoginOrNameOrShaFailsThroughItsFactory) {
  const GitHubWorkflowRun noOwner = readRun(runJson(
      R"("repository":{"name":"shop","owner":{"login":"","type":"User"},)"
      R"("html_url":"https://github.example/x","commits_url":"https://github.example/y"})"));
  // repoPath joins the two names without checking them; the empty login is rejected only when the
  // org id is made.
  EXPECT_EQ(noOwner.repoPath(), "/shop");
  // The unary plus turns each lambda into a function pointer, which gives the braced list a single
  // element type.
  for (const auto& derive : {+[](const GitHubWorkflowRun& r) { r.project(); },
                             +[](const GitHubWorkflowRun& r) { r.module(); },
                             +[](const GitHubWorkflowRun& r) { r.build(); }}) {
    try {
      derive(noOwner);
      ADD_FAILURE() << "no error";
    } catch (const InvalidArgument& error) {
      // Searching backwards from position 0 can match only at the start, so this checks the prefix
      // and leaves the rest of the message open.
      EXPECT_EQ(std::string(error.what()).rfind("ostrevane.port.OrgId: ", 0), 0u) << error.what();
    }
  }

  const GitHubWorkflowRun noName = readRun(runJson(
      R"("repository":{"name":"","owner":{"login":"acme","type":"User"},)"
      R"("html_url":"https://github.example/x","commits_url":"https://github.example/y"})"));
  EXPECT_EQ(noName.repoPath(), "acme/");
  try {
    noName.build();
    ADD_FAILURE() << "no error";
  } catch (const InvalidArgument& error) {
    // The owner is valid here, so the org id is accepted and build() fails one part later, at the
    // project id.
    EXPECT_EQ(std::string(error.what()).rfind("ostrevane.port.ProjectId: ", 0), 0u) << error.what();
  }

  try {
    readRun(runJson(R"("head_sha":"")")).sha();
    ADD_FAILURE() << "no error";
  } catch (const InvalidArgument& error) {
    EXPECT_EQ(std::string(error.what()).rfind("ostrevane.port.CommitSHA: ", 0), 0u) << error.what();
  }
}

}  // namespace
}  // namespace ostrevane::cli::github
