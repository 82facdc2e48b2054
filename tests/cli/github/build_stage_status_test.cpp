#include "cli/github/build_stage_status.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "data/data_event_status.hpp"
#include "data/enum_names.hpp"

namespace ostrevane::cli::github {
namespace {

using data::DataEventStatus;

constexpr std::array kStatuses{GitHubWorkflowStatus::requested, GitHubWorkflowStatus::in_progress,
                               GitHubWorkflowStatus::queued,    GitHubWorkflowStatus::completed,
                               GitHubWorkflowStatus::pending,   GitHubWorkflowStatus::waiting};

TEST(BuildStageStatus, TheConclusionAloneDecidesWhateverTheStatus) {
  struct Case {
    std::optional<GitHubConclusion> conclusion;
    DataEventStatus gitHub;
    DataEventStatus derived;
  };
  const Case cases[] = {
      {std::nullopt, DataEventStatus::running, DataEventStatus::unknown},
      {GitHubConclusion::success, DataEventStatus::successful, DataEventStatus::successful},
      {GitHubConclusion::startup_failure, DataEventStatus::failed, DataEventStatus::failed},
      {GitHubConclusion::failure, DataEventStatus::failed, DataEventStatus::failed},
      {GitHubConclusion::neutral, DataEventStatus::cancelled, DataEventStatus::cancelled},
      {GitHubConclusion::cancelled, DataEventStatus::cancelled, DataEventStatus::cancelled},
      {GitHubConclusion::timed_out, DataEventStatus::cancelled, DataEventStatus::cancelled},
      {GitHubConclusion::action_required, DataEventStatus::cancelled, DataEventStatus::cancelled},
      {GitHubConclusion::stale, DataEventStatus::cancelled, DataEventStatus::cancelled},
      {GitHubConclusion::skipped, DataEventStatus::cancelled, DataEventStatus::cancelled},
  };
  for (const Case& c : cases) {
    for (const GitHubWorkflowStatus status : kStatuses) {
      SCOPED_TRACE(::testing::Message()
                   << "conclusion " << (c.conclusion ? static_cast<int>(*c.conclusion) : -1)
                   << ", status " << static_cast<int>(status));
      EXPECT_EQ(data::nameOf(gitHubBuildStageStatus(status, c.conclusion)), data::nameOf(c.gitHub));
      EXPECT_EQ(data::nameOf(deriveBuildStageStatus(status, c.conclusion)),
                data::nameOf(c.derived));
    }
  }
}

}  // namespace
}  // namespace ostrevane::cli::github
