/*
 * Composes GitHub's JSON replies as text and decodes them into records. A caller passes the
 * members it wants changed to a text builder, which splices them in at the end of a complete
 * object, and hands the result to the matching read function, which decodes it through
 * util::CoreJson. Step texts have no read function of their own here; they can be placed in a
 * job's steps array. No state is shared, so the functions can be called in any order.
 */
#pragma once

// GitHub reply texts for tests of what is made from the reply records: a complete record of
// each kind, with members changed by appending them (the readers take a key's last value).

#include <string>

#include "cli/github/get_commit.hpp"
#include "cli/github/github_workflow_job.hpp"
#include "cli/github/github_workflow_run.hpp"
#include "util/json_codec.hpp"

namespace ostrevane::cli::github::testing {

// `object` with `members` (",k:v" pairs without the leading comma) added before its closing
// brace; an empty `members` leaves it as it is.
inline std::string withMembers(const std::string& object, const std::string& members) {
  if (members.empty()) {
    return object;
  }
  // The last character is cut off unseen, so `object` must end in its closing brace with nothing
  // after it. It also needs a member already, or the added comma would directly follow the opening
  // brace. For example, {"a":1} with "b":2 becomes {"a":1,"b":2}.
  return object.substr(0, object.size() - 1) + "," + members + "}";
}

// An appended member replaces a whole top-level value, not a part of it: to change the owner's
// login, a test has to write the entire repository object again. The start and update times lie
// 274 seconds apart, and the event tests rely on that difference.
inline std::string runJson(const std::string& members = "") {
  return withMembers(
      R"({"id":4711,"workflow_id":7,"name":".github/workflows/build.yml","event":"push",)"
      R"("head_branch":"main","head_sha":"abc123","run_number":9,"run_attempt":3,)"
      R"("html_url":"https://github.example/acme/shop/actions/runs/4711",)"
      R"("url":"https://api.github.example/repos/acme/shop/actions/runs/4711",)"
      R"("run_started_at":"2024-05-06T07:08:10Z","updated_at":"2024-05-06T07:12:44Z",)"
      R"("status":"completed","conclusion":"success",)"
      R"("triggering_actor":{"login":"hubot",)"
      R"("avatar_url":"https://avatars.github.example/u/2?v=4"},)"
      R"("repository":{"name":"shop","owner":{"login":"acme","type":"Organization"},)"
      R"("html_url":"https://github.example/acme/shop",)"
      R"("commits_url":"https://api.github.example/repos/acme/shop/commits{/sha}"}})",
      members);
}

// The run_id, head_sha and head_branch agree with runJson, so both texts describe the same run.
// The job has no steps until a "steps" member is appended.
inline std::string jobJson(const std::string& members = "") {
  return withMembers(
      R"({"id":399,"name":"build","workflow_name":".github/workflows/build.yml","run_id":4711,)"
      R"("head_sha":"abc123","head_branch":"main",)"
      R"("url":"https://api.github.example/repos/acme/shop/actions/jobs/399",)"
      R"("html_url":"https://github.example/acme/shop/actions/runs/4711/job/399",)"
      R"("started_at":"2024-05-06T07:08:12Z","completed_at":"2024-05-06T07:10:40Z",)"
      R"("status":"completed","conclusion":"success","steps":[]})",
      members);
}

// The number goes into the name as well, so 2 gives "step 2" with number 2. There is no started_at
// or completed_at unless `members` brings them.
inline std::string stepJson(int number, const std::string& members = "") {
  return withMembers(R"({"name":"step )" + std::to_string(number) +
                         R"(","status":"completed","conclusion":"success","number":)" +
                         std::to_string(number) + "}",
                     members);
}

inline std::string commitJson(const std::string& members = "") {
  return withMembers(
      R"({"html_url":"https://github.example/acme/shop/commit/abc123",)"
      R"("url":"https://api.github.example/repos/acme/shop/commits/abc123","sha":"abc123",)"
      R"("author":{"login":"monalisa","avatar_url":"https://avatars.github.example/u/1"},)"
      R"("committer":{"login":"web-flow","avatar_url":"https://avatars.github.example/u/9?v=4",)"
      R"("html_url":"https://github.example/web-flow","email":"noreply@github.example"},)"
      R"("commit":{"message":"Fix the parser","author":{"name":"Mona Lisa",)"
      R"("email":"mona@example.com","date":"2024-05-06T07:07:50Z"},)"
      R"("committer":{"name":"GitHub","email":"noreply@github.example",)"
      R"("date":"2024-05-06T07:07:58Z"}},"files":[]})",
      members);
}

inline GitHubWorkflowRun readRun(const std::string& json) {
  return util::CoreJson.asA<GitHubWorkflowRun>(json);
}

inline GitHubWorkflowJob readJob(const std::string& json) {
  return util::CoreJson.asA<GitHubWorkflowJob>(json);
}

inline GitHubCommit readCommit(const std::string& json) {
  return util::CoreJson.asA<GitHubCommit>(json);
}

}  // namespace ostrevane::cli::github::testing
