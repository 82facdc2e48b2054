#include "cli/github/github_client.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "adapter/http_client.hpp"
#include "cli/github/get_commit.hpp"
#include "cli/github/get_workflow_jobs_for_attempt.hpp"
#include "cli/github/get_workflow_run.hpp"
#include "cli/github/github_reply_json.hpp"
#include "cli/github/github_token.hpp"
#include "support/loopback_server.hpp"
#include "support/temp_dir.hpp"
#include "text/error_kinds.hpp"
#include "util/json_exception.hpp"

namespace ostrevane::cli::github {
namespace {

using ostrevane::testing::LoopbackServer;
using ostrevane::testing::RecordedRequest;
using ostrevane::testing::ScriptedReply;

const std::string kToken = "ghs_16C7e42F292c6912E7710c838347Ae178B4a";

std::string fixtureText(const std::string& name) {
  return ostrevane::testing::readFile(ostrevane::testing::fixture("github/" + name));
}

// One attempt a call: the tests that do not say otherwise are about one reply.
const GitHubClientOptions kOneAttempt{.attempts = 1};

// A GitHub client with the token above against `base`, keeping its verbose and notice lines.
struct Api {
  explicit Api(const std::string& base, adapter::HttpClientOptions options = {},
               GitHubClientOptions github = kOneAttempt)
      : http(options),
        client(
            GitHubToken::of(kToken), port::Uri::of(base), http,
            [this](std::string_view line) { verbose.emplace_back(line); }, github,
            [this](std::string_view line) { notices.emplace_back(line); }) {}

  adapter::HttpClient http;
  std::vector<std::string> verbose;
  std::vector<std::string> notices;
  GitHubClient client;
};

template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

std::set<std::string> headerNames(const RecordedRequest& request) {
  std::set<std::string> names;
  for (const auto& [name, value] : request.headers) {
    names.insert(name);
  }
  return names;
}

void expectGitHubHeaders(const RecordedRequest& request, int port) {
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.version, "HTTP/1.1");
  EXPECT_EQ(request.header("Authorization"), "token " + kToken);
  EXPECT_EQ(request.header("Accept"), "application/vnd.github.v3+json");
  EXPECT_EQ(request.header("Host"), "127.0.0.1:" + std::to_string(port));
  // Nothing else besides what the HTTP client itself sends.
  EXPECT_EQ(headerNames(request),
            (std::set<std::string>{"Accept", "Authorization", "Host", "User-Agent"}));
  EXPECT_TRUE(request.body.empty());
}

TEST(GitHubCalls, ReadTheRunWithTheTwoHeadersAndNoQuery) {
  LoopbackServer server;
  server.enqueue({.body = fixtureText("workflow_run.json")});
  Api api(server.baseUrl());

  const auto result = getWorkflowRun(api.client, "acme/shop", 42);

  ASSERT_TRUE(result.isSuccess()) << result.toString();
  const GitHubWorkflowRun& run = result.value();
  EXPECT_EQ(run.id, 42);
  EXPECT_EQ(run.name, "Build & test");
  EXPECT_EQ(run.run_attempt, 2);
  EXPECT_EQ(run.head_sha, "6dcb09b5b57875f334f61aebed695e2e4193db5e");
  EXPECT_EQ(run.triggering_actor.login, "hubot");
  EXPECT_EQ(run.repository.owner.login, "acme");
  EXPECT_EQ(run.repository.name, "shop");
  EXPECT_EQ(run.status, GitHubWorkflowStatus::completed);
  EXPECT_EQ(run.conclusion, GitHubConclusion::success);
  EXPECT_EQ(run.run_started_at.toString(), "2024-05-06T05:08:10.123Z");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/repos/acme/shop/actions/runs/42");
  expectGitHubHeaders(requests[0], server.port());
  EXPECT_TRUE(api.verbose.empty());
}

TEST(GitHubCalls, ReadTheCommitWithFilesOfEveryStatus) {
  LoopbackServer server;
  server.enqueue({.body = fixtureText("commit.json")});
  Api api(server.baseUrl());

  const auto result = getCommit(api.client, "acme/shop", port::CommitSHA::of("abc123"));

  ASSERT_TRUE(result.isSuccess()) << result.toString();
  const GitHubCommit& commit = result.value();
  EXPECT_EQ(commit.sha.value(), "6dcb09b5b57875f334f61aebed695e2e4193db5e");
  EXPECT_EQ(commit.committer.login, "web-flow");
  EXPECT_EQ(commit.commit.committer.date->toString(), "2024-05-06T07:07:58Z");
  EXPECT_EQ(commit.commit.message, "Speed up the report parser\n\nRead attributes once.");
  std::vector<CommitFileStatus> statuses;
  for (const auto& file : commit.files) {
    statuses.push_back(file.status);
  }
  using enum CommitFileStatus;
  EXPECT_EQ(statuses, (std::vector{added, modified, removed, renamed, copied, changed, unchanged}));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/repos/acme/shop/commits/abc123");
  expectGitHubHeaders(requests[0], server.port());
}

TEST(GitHubCalls, ReadEveryPageOfJobsOnTheApisOwnHost) {
  LoopbackServer server;
  const std::string page2 =
      server.baseUrl() +
      "/repositories/1296269/actions/runs/42/attempts/2/jobs?per_page=100&page=2";
  server.enqueue(
      {.body = fixtureText("workflow_jobs_page_1.json"),
       .headers = {{"Link", "<" + page2 + ">; rel=\"next\", <" + page2 + ">; rel=\"last\""}}});
  server.enqueue({.body = fixtureText("workflow_jobs_page_2.json"),
                  .headers = {{"Link", "<" + server.baseUrl() +
                                           "/repositories/1296269/actions/runs/42/attempts/2/"
                                           "jobs?per_page=100&page=1>; rel=\"prev\""}}});
  Api api(server.baseUrl());

  const auto result = getWorkflowJobsForAttempt(api.client, "acme/shop", 42, 2);

  ASSERT_TRUE(result.isSuccess()) << result.toString();
  const auto& jobs = result.value().jobs;
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0].name, "build");
  EXPECT_EQ(jobs[1].name, "test (linux, 12)");
  EXPECT_EQ(jobs[2].name, "deploy");
  // The null among the first job's steps is left out.
  ASSERT_EQ(jobs[0].steps.size(), 3u);
  EXPECT_EQ(jobs[0].steps[2].name, "Build");
  EXPECT_EQ(jobs[1].conclusion, std::nullopt);
  EXPECT_EQ(jobs[1].steps[2].started_at, std::nullopt);
  EXPECT_EQ(jobs[2].run_attempt, std::nullopt);
  EXPECT_TRUE(jobs[2].steps.empty());

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/repos/acme/shop/actions/runs/42/attempts/2/jobs?per_page=100");
  EXPECT_EQ(requests[1].target,
            "/repositories/1296269/actions/runs/42/attempts/2/jobs?per_page=100&page=2");
  for (const auto& request : requests) {
    expectGitHubHeaders(request, server.port());
  }
  EXPECT_TRUE(api.verbose.empty());
}

struct ForeignNext {
  const char* name;
  // The "next" address; "{other}" stands for another server's base, "{port}" for the API's port.
  std::string address;
  std::string verbose;
};

void PrintTo(const ForeignNext& c, std::ostream* os) { *os << c.name; }

class JobsPaging : public ::testing::TestWithParam<ForeignNext> {};

std::string expand(std::string text, const std::string& key, const std::string& value) {
  for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) {
    text.replace(at, key.size(), value);
  }
  return text;
}

TEST_P(JobsPaging, StopsWithoutSendingAnythingWhenTheNextPageIsElsewhere) {
  LoopbackServer server;
  LoopbackServer other;
  const std::string next = expand(expand(GetParam().address, "{other}", other.baseUrl()), "{port}",
                                  std::to_string(server.port()));
  server.enqueue({.body = fixtureText("workflow_jobs_page_1.json"),
                  .headers = {{"Link", "<" + next + ">; rel=\"next\""}}});
  Api api(server.baseUrl());

  const auto result = getWorkflowJobsForAttempt(api.client, "acme/shop", 42, 2);

  ASSERT_TRUE(result.isSuccess()) << result.toString();
  EXPECT_EQ(result.value().jobs.size(), 2u);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(other.requests().empty()) << "the token went to another host";
  EXPECT_EQ(api.verbose, std::vector<std::string>{GetParam().verbose});
}

const std::string kElsewhere =
    "GitHub workflow jobs: the next page is not on the API's host, so 2 jobs of 1 page are read";

INSTANTIATE_TEST_SUITE_P(
    Origins, JobsPaging,
    ::testing::Values(
        ForeignNext{"AnotherPort", "{other}/repositories/1/jobs?page=2", kElsewhere},
        ForeignNext{"AnotherHostName", "http://localhost:{port}/repositories/1/jobs?page=2",
                    kElsewhere},
        ForeignNext{"AnotherScheme", "https://127.0.0.1:{port}/repositories/1/jobs?page=2",
                    kElsewhere},
        ForeignNext{"Relative", "/repositories/1/jobs?page=2", kElsewhere},
        ForeignNext{"NotAUri", "http://127.0.0.1:x/jobs?page=2",
                    "GitHub workflow jobs: the next page's address is not a URI, so 2 jobs of 1 "
                    "page are read"}),
    caseName<ForeignNext>);

// Job <number>: named "job <number>", with that number as its id.
std::string numberedJob(int number) {
  return testing::jobJson(R"("name":"job )" + std::to_string(number) + R"(","id":)" +
                          std::to_string(number));
}

// A page of `count` jobs numbered <first> onwards, announcing `total` jobs in all.
std::string jobsPage(int first, int count, int total) {
  std::string jobs;
  for (int i = first; i < first + count; ++i) {
    jobs += (jobs.empty() ? "" : ",") + numberedJob(i);
  }
  return R"({"total_count":)" + std::to_string(total) + R"(,"jobs":[)" + jobs + "]}";
}

TEST(GitHubCalls, StopPagingAtTheBound) {
  LoopbackServer server;
  // Every page names a further one.
  for (int page = 1; page <= GetWorkflowJobsForAttempt::kMaxPages; ++page) {
    server.enqueue({.body = jobsPage(page, 1, 150),
                    .headers = {{"Link", "<" + server.baseUrl() + "/repositories/1/jobs?page=" +
                                             std::to_string(page + 1) + ">; rel=next"}}});
  }
  Api api(server.baseUrl());

  const auto result = getWorkflowJobsForAttempt(api.client, "acme/shop", 42, 2);

  ASSERT_TRUE(result.isSuccess());
  EXPECT_EQ(result.value().jobs.size(), 100u);
  EXPECT_EQ(server.requests().size(), std::size_t{GetWorkflowJobsForAttempt::kMaxPages});
  EXPECT_EQ(api.verbose, std::vector<std::string>{"GitHub workflow jobs: the reply names more "
                                                  "pages than 100, so 100 jobs of 100 pages are "
                                                  "read"});
  EXPECT_EQ(api.notices, std::vector<std::string>{"GitHub workflow jobs: 100 of the run's 150 "
                                                  "jobs are read (100 pages)"});
}

struct LoopCase {
  const char* name;
  // The "next" address of every page after the first; "{base}" stands for the API's base.
  std::string next;
  // The body of every page after the first.
  std::string body;
  std::size_t requests;
  std::size_t jobs;
  std::string verbose;
  // Empty for none.
  std::string notice;
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class JobsPagingLoop : public ::testing::TestWithParam<LoopCase> {};

// Each page and each job is read once: a "next" address that names a page already read, a page
// without jobs, or a page of jobs all read before ends the paging, a job read before is not in
// the result again, and a read short of the announced total is said in a notice line.
TEST_P(JobsPagingLoop, ReadsEachPageOnce) {
  const LoopCase& c = GetParam();
  LoopbackServer server;
  const std::string first = server.baseUrl() + "/repos/acme/shop/actions/runs/42/attempts/2/jobs";
  server.enqueue({.body = jobsPage(1, 2, 6),
                  .headers = {{"Link", "<" + server.baseUrl() + "/jobs?page=2>; rel=next"}}});
  server.setDefaultReply({.body = c.body,
                          .headers = {{"Link", "<" + expand(c.next, "{base}", server.baseUrl()) +
                                                   ">; rel=\"next\""}}});
  Api api(server.baseUrl());

  const auto result = getWorkflowJobsForAttempt(api.client, "acme/shop", 42, 2);

  ASSERT_TRUE(result.isSuccess()) << result.toString();
  EXPECT_EQ(result.value().jobs.size(), c.jobs);
  EXPECT_EQ(server.requests().size(), c.requests);
  EXPECT_EQ(api.verbose, std::vector<std::string>{c.verbose});
  EXPECT_EQ(api.notices,
            c.notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.notice});
}

// Two jobs without an id, one with a null id and one without the member, announcing six jobs.
std::string jobsWithoutAnId() {
  const std::string id = R"("id":399,)";
  std::string null = testing::jobJson(R"("name":"anonymous 1")");
  null.replace(null.find(id), id.size(), R"("id":null,)");
  std::string absent = testing::jobJson(R"("name":"anonymous 2")");
  absent.erase(absent.find(id), id.size());
  return R"({"total_count":6,"jobs":[)" + null + "," + absent + "]}";
}

INSTANTIATE_TEST_SUITE_P(
    Links, JobsPagingLoop,
    ::testing::Values(
        LoopCase{"NextNamesItself", "{base}/jobs?page=2", jobsPage(3, 2, 6), 2, 4,
                 "GitHub workflow jobs: the next page's address names a page already read, so 4 "
                 "jobs of 2 pages are read",
                 "GitHub workflow jobs: 4 of the run's 6 jobs are read (2 pages)"},
        LoopCase{"NextNamesTheFirstPage",
                 "{base}/repos/acme/shop/actions/runs/42/attempts/2/jobs?per_page=100",
                 jobsPage(3, 2, 6), 2, 4,
                 "GitHub workflow jobs: the next page's address names a page already read, so 4 "
                 "jobs of 2 pages are read",
                 "GitHub workflow jobs: 4 of the run's 6 jobs are read (2 pages)"},
        LoopCase{"AnEmptyPage", "{base}/jobs?page=3", R"({"total_count":6,"jobs":[]})", 2, 2,
                 "GitHub workflow jobs: a page holds no jobs, so 2 jobs of 2 pages are read",
                 "GitHub workflow jobs: 2 of the run's 6 jobs are read (2 pages)"},
        // The first page again under an address that names it otherwise.
        LoopCase{"APageOfJobsAllReadBefore", "{base}/jobs?page=3", jobsPage(1, 2, 6), 2, 2,
                 "GitHub workflow jobs: a page brings no job not read before, so 2 jobs of 2 "
                 "pages are read",
                 "GitHub workflow jobs: 2 of the run's 6 jobs are read (2 pages)"},
        // Jobs 2 and 3, then the same again on the third page.
        LoopCase{"PagesThatOverlap", "{base}/jobs?page=3", jobsPage(2, 2, 6), 3, 3,
                 "GitHub workflow jobs: a page brings no job not read before, so 3 jobs of 3 "
                 "pages are read",
                 "GitHub workflow jobs: 3 of the run's 6 jobs are read (3 pages)"},
        // Jobs that cannot be told apart are all kept, and a page of them is new: the other
        // stops end the paging.
        LoopCase{"JobsWithoutAnId", "{base}/jobs?page=3", jobsWithoutAnId(), 3, 6,
                 "GitHub workflow jobs: the next page's address names a page already read, so 6 "
                 "jobs of 3 pages are read",
                 ""}),
    caseName<LoopCase>);

struct FailureCase {
  const char* name;
  int status;
  std::string body;
  // Runs one call against the client.
  std::string (*call)(GitHubClient&);
  std::string expected;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

template <class R>
std::string textOf(const GitHubResult<R>& result) {
  return result.toString();
}

std::string runCall(GitHubClient& client) {
  return textOf(getWorkflowRun(client, "acme/shop", 42));
}
std::string jobsCall(GitHubClient& client) {
  return textOf(getWorkflowJobsForAttempt(client, "acme/shop", 42, 2));
}
std::string commitCall(GitHubClient& client) {
  return textOf(getCommit(client, "acme/shop", port::CommitSHA::of("abc123")));
}

class RemoteFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RemoteFailures, CarryMethodPathStatusAndBody) {
  const FailureCase& c = GetParam();
  LoopbackServer server;
  server.enqueue({.status = c.status,
                  .body = c.body,
                  .headers = {{"Location", "https://api.github.com/repositories/1296269"}}});
  Api api(server.baseUrl() + "/api/v3");

  EXPECT_EQ(c.call(api.client), c.expected);
  // Redirects are not followed.
  EXPECT_EQ(server.requests().size(), 1u);
}

const std::string kNotFound =
    R"({"message":"Not Found","documentation_url":"https://docs.github.com/rest/actions/)"
    R"(workflow-runs#get-a-workflow-run","status":"404"})";
const std::string kInvalid =
    R"({"message":"Validation Failed","errors":[{"resource":"WorkflowRun","field":"attempt",)"
    R"("code":"invalid"}],"documentation_url":"https://docs.github.com/rest/actions/)"
    R"(workflow-jobs#list-jobs-for-a-workflow-run-attempt","status":"422"})";
const std::string kMoved =
    R"({"message":"Moved Permanently","url":"https://api.github.com/repositories/1296269/)"
    R"(actions/runs/42","documentation_url":"https://docs.github.com/rest/guides/)"
    R"(best-practices-for-using-the-rest-api#follow-redirects"})";

INSTANTIATE_TEST_SUITE_P(
    Statuses, RemoteFailures,
    ::testing::Values(
        FailureCase{"RunNotFound", 404, kNotFound, runCall,
                    "Failure(reason=RemoteFailure(method=GET, uri=/repos/acme/shop/actions/runs/"
                    "42, status=404 , message=" +
                        kNotFound + "))"},
        FailureCase{"JobsInvalid", 422, kInvalid, jobsCall,
                    "Failure(reason=RemoteFailure(method=GET, uri=/repos/acme/shop/actions/runs/"
                    "42/attempts/2/jobs?per_page=100, status=422 , message=" +
                        kInvalid + "))"},
        FailureCase{"CommitNotFound", 404, kNotFound, commitCall,
                    "Failure(reason=RemoteFailure(method=GET, uri=/repos/acme/shop/commits/"
                    "abc123, status=404 , message=" +
                        kNotFound + "))"},
        FailureCase{"RunMoved", 301, kMoved, runCall,
                    "Failure(reason=RemoteFailure(method=GET, uri=/repos/acme/shop/actions/runs/"
                    "42, status=301 , message=" +
                        kMoved + "))"},
        FailureCase{"EmptyBody", 500, "", runCall,
                    "Failure(reason=RemoteFailure(method=GET, uri=/repos/acme/shop/actions/runs/"
                    "42, status=500 , message=))"}),
    caseName<FailureCase>);

TEST(GitHubCalls, AFailedLaterPageIsTheResultAndNamesThatPagesPath) {
  LoopbackServer server;
  server.enqueue({.body = fixtureText("workflow_jobs_page_1.json"),
                  .headers = {{"Link", "<" + server.baseUrl() +
                                           "/repositories/1/jobs?page=2>; rel=\"next\""}}});
  server.enqueue({.status = 502, .body = "upstream"});
  Api api(server.baseUrl());

  EXPECT_EQ(jobsCall(api.client),
            "Failure(reason=RemoteFailure(method=GET, uri=/repositories/1/jobs?page=2, "
            "status=502 , message=upstream))");
}

struct BaseCase {
  const char* name;
  std::string base;
  GitHubRequest request;
  std::string expected;
};

void PrintTo(const BaseCase& c, std::ostream* os) { *os << c.name; }

class BaseJoin : public ::testing::TestWithParam<BaseCase> {};

TEST_P(BaseJoin, PutsTheCallUnderTheBase) {
  adapter::HttpClient http;
  const GitHubClient client(GitHubToken::of(kToken), port::Uri::of(GetParam().base), http);
  EXPECT_EQ(client.resolve(GetParam().request), GetParam().expected);
}

const GitHubRequest kRunRequest = GetWorkflowRun("acme/shop", 42).toRequest();

INSTANTIATE_TEST_SUITE_P(
    Bases, BaseJoin,
    ::testing::Values(
        BaseCase{"Root", "https://api.github.com", kRunRequest,
                 "https://api.github.com/repos/acme/shop/actions/runs/42"},
        BaseCase{"RootSlash", "https://api.github.com/", kRunRequest,
                 "https://api.github.com/repos/acme/shop/actions/runs/42"},
        BaseCase{"BasePath", "https://ghe.example:8443/api/v3", kRunRequest,
                 "https://ghe.example:8443/api/v3/repos/acme/shop/actions/runs/42"},
        BaseCase{"BasePathSlash", "https://ghe.example/api/v3/", kRunRequest,
                 "https://ghe.example/api/v3/repos/acme/shop/actions/runs/42"},
        BaseCase{"OnlyOneSlashRemovedEachSide",
                 "https://ghe.example/api//",
                 {"GET", "//x", ""},
                 "https://ghe.example/api///x"},
        BaseCase{
            "BlankPath", "https://ghe.example/api/", {"GET", " ", ""}, "https://ghe.example/api/"},
        BaseCase{"BaseQueryFirst", "https://ghe.example/api?tenant=a",
                 GetWorkflowJobsForAttempt("acme/shop", 42, 2).toRequest(),
                 "https://ghe.example/api/repos/acme/shop/actions/runs/42/attempts/2/jobs?"
                 "tenant=a&per_page=100"},
        BaseCase{"BaseQueryAlone", "https://ghe.example/api?tenant=a", kRunRequest,
                 "https://ghe.example/api/repos/acme/shop/actions/runs/42?tenant=a"},
        BaseCase{"NoUserInformationOrFragment", "https://user:pw@ghe.example/api#top", kRunRequest,
                 "https://ghe.example/api/repos/acme/shop/actions/runs/42"},
        BaseCase{"TextInsertedAsItIs", "https://api.github.com",
                 GetCommit("a b/c?d", port::CommitSHA::of("e#f")).toRequest(),
                 "https://api.github.com/repos/a b/c?d/commits/e#f"}),
    caseName<BaseCase>);

TEST(GitHubCalls, SendUnderTheBasePath) {
  LoopbackServer server;
  server.enqueue({.body = fixtureText("workflow_run.json")});
  Api api(server.baseUrl() + "/api/v3/");

  ASSERT_TRUE(getWorkflowRun(api.client, "acme/shop", 42).isSuccess());
  EXPECT_EQ(server.requests().at(0).target, "/api/v3/repos/acme/shop/actions/runs/42");
}

std::string thrownBy(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "<nothing thrown>";
}

// `object` with `members` added before its closing brace (a later key wins over an earlier one).
std::string with(std::string object, const std::string& members) {
  return object.insert(object.rfind('}'), "," + members);
}

TEST(GitHubCalls, ASuccessfulReplyThatDoesNotDecodeIsThrown) {
  LoopbackServer server;
  Api api(server.baseUrl());

  server.enqueue({.body = ""});
  EXPECT_EQ(thrownBy([&] { jobsCall(api.client); }),
            "The following properties were null: jobs (at path $)");

  // GitHub's reply when the commit's e-mail belongs to no account.
  server.enqueue({.body = with(fixtureText("commit.json"), R"("author": null)")});
  EXPECT_EQ(thrownBy([&] { commitCall(api.client); }),
            "The following properties were null: author (at path $)");
  server.enqueue({.status = 203, .body = with(fixtureText("commit.json"), R"("committer": null)")});
  EXPECT_EQ(thrownBy([&] { commitCall(api.client); }),
            "The following properties were null: committer (at path $)");

  server.enqueue({.body = "null"});
  EXPECT_THROW(runCall(api.client), util::JsonNullValueException);
  server.enqueue({.body = " "});
  EXPECT_THROW(runCall(api.client), util::JsonEncodingException);
  server.enqueue({.body = R"({"jobs":[]} {})"});
  EXPECT_THROW(jobsCall(api.client), util::JsonException);
}

TEST(GitHubCalls, ARefusedConnectionIsA503Failure) {
  std::string base;
  {
    LoopbackServer closed;
    base = closed.baseUrl();
  }
  Api api(base);
  const auto result = getWorkflowRun(api.client, "acme/shop", 42);
  ASSERT_TRUE(result.isFailure());
  EXPECT_EQ(result.failure().status.code, 503);
  EXPECT_EQ(result.failure().message, "");
  const std::string prefix =
      "Failure(reason=RemoteFailure(method=GET, uri=/repos/acme/shop/actions/runs/42, "
      "status=503 Client Error: Connection Refused";
  EXPECT_EQ(result.toString().rfind(prefix, 0), 0u) << result.toString();
  EXPECT_EQ(result.toString().find(kToken), std::string::npos);
}

TEST(GitHubCalls, AStalledServerIsA504Failure) {
  LoopbackServer server;
  server.enqueue({.delay = std::chrono::seconds(10)});
  Api api(server.baseUrl(), {.connectTimeout = std::chrono::seconds(5),
                             .totalTimeout = std::chrono::milliseconds(300)});
  const auto result = getWorkflowJobsForAttempt(api.client, "acme/shop", 42, 2);
  ASSERT_TRUE(result.isFailure());
  EXPECT_EQ(result.failure().status.code, 504);
  EXPECT_EQ(result.failure().status.reason.rfind("Client Error: Client Timeout", 0), 0u);
  EXPECT_EQ(result.failure().uri, "/repos/acme/shop/actions/runs/42/attempts/2/jobs?per_page=100");
  EXPECT_EQ(result.failure().message, "");
}

TEST(GitHubCalls, OtherTransportErrorsAreThrown) {
  LoopbackServer plain;
  // TLS to a plain HTTP server: the handshake fails.
  Api api("https://127.0.0.1:" + std::to_string(plain.port()));
  try {
    runCall(api.client);
    FAIL() << "no error";
  } catch (const adapter::HttpTransportError& error) {
    EXPECT_EQ(std::string(error.what()).find(kToken), std::string::npos);
  }
}

// Small waits, so that a retry costs milliseconds.
const GitHubClientOptions kQuickRetries{.firstWait = std::chrono::milliseconds(5),
                                        .maxRetryAfter = std::chrono::seconds(1)};

struct RetryCase {
  const char* name;
  // The first reply, then one of 200 with the run.
  ScriptedReply first;
  // Whether it is tried again.
  bool retried;
  // The start of the verbose line's text after "GitHub API: GET /repos/acme/shop/actions/runs/42 ",
  // when tried again.
  std::string verbose{};
};

void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

class Retries : public ::testing::TestWithParam<RetryCase> {};

TEST_P(Retries, TryTransientFaultsAgainAndNothingElse) {
  const RetryCase& c = GetParam();
  LoopbackServer server;
  server.enqueue(c.first);
  server.enqueue({.body = fixtureText("workflow_run.json")});
  Api api(server.baseUrl(), {}, kQuickRetries);

  const auto result = getWorkflowRun(api.client, "acme/shop", 42);

  EXPECT_EQ(result.isSuccess(), c.retried) << result.toString();
  EXPECT_EQ(server.requests().size(), c.retried ? 2u : 1u);
  if (c.retried) {
    ASSERT_EQ(api.verbose.size(), 1u);
    EXPECT_EQ(
        api.verbose[0].rfind("GitHub API: GET /repos/acme/shop/actions/runs/42 " + c.verbose, 0),
        0u)
        << api.verbose[0];
  } else {
    EXPECT_TRUE(api.verbose.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, Retries,
    ::testing::Values(
        RetryCase{"InternalError", {.status = 500}, true, "answered 500; attempt 2 of 3 in 5 ms"},
        RetryCase{"BadGateway", {.status = 502}, true, "answered 502; attempt 2 of 3 in 5 ms"},
        RetryCase{"Unavailable", {.status = 503}, true, "answered 503; attempt 2 of 3 in 5 ms"},
        RetryCase{"GatewayTimeout", {.status = 504}, true, "answered 504; attempt 2 of 3 in 5 ms"},
        RetryCase{"TooManyRequests",
                  {.status = 429, .headers = {{"Retry-After", "0"}}},
                  true,
                  "answered 429; attempt 2 of 3 in 0 s"},
        RetryCase{"RateLimitSpent",
                  {.status = 403, .headers = {{"X-RateLimit-Remaining", "0"}}},
                  true,
                  "answered 403; attempt 2 of 3 in 5 ms"},
        RetryCase{"DroppedConnection",
                  {.closeWithoutReply = true},
                  true,
                  "got no whole reply (HTTP GET http://127.0.0.1:"},
        RetryCase{
            "Forbidden", {.status = 403, .headers = {{"X-RateLimit-Remaining", "4999"}}}, false},
        RetryCase{"NotFound", {.status = 404}, false},
        RetryCase{"NotImplemented", {.status = 501}, false},
        // Asks for more than the client waits: the reply is the result.
        RetryCase{"RetryAfterTooLong", {.status = 503, .headers = {{"Retry-After", "2"}}}, false},
        RetryCase{"RetryAfterOfTwentyDigits",
                  {.status = 503, .headers = {{"Retry-After", "12345678901234567890"}}},
                  false},
        // Long, but no wait: the count is what matters, not its digits.
        RetryCase{"RetryAfterOfTwentyZeros",
                  {.status = 503, .headers = {{"Retry-After", "00000000000000000000"}}},
                  true,
                  "answered 503; attempt 2 of 3 in 0 s"}),
    caseName<RetryCase>);

TEST(GitHubRetries, GiveUpAfterTheLastAttemptWithItsReplyNamingThePage) {
  LoopbackServer server;
  server.enqueue({.body = fixtureText("workflow_jobs_page_1.json"),
                  .headers = {{"Link", "<" + server.baseUrl() +
                                           "/repositories/1/jobs?page=2>; rel=\"next\""}}});
  server.enqueue({.status = 503, .body = "one"});
  server.enqueue({.status = 503, .body = "two"});
  server.enqueue({.status = 502, .body = "three"});
  Api api(server.baseUrl(), {}, kQuickRetries);

  EXPECT_EQ(jobsCall(api.client),
            "Failure(reason=RemoteFailure(method=GET, uri=/repositories/1/jobs?page=2, "
            "status=502 , message=three))");
  EXPECT_EQ(server.requests().size(), 4u);
  // Each wait twice the one before.
  EXPECT_EQ(api.verbose, (std::vector<std::string>{
                             "GitHub API: GET /repositories/1/jobs?page=2 answered 503; attempt 2 "
                             "of 3 in 5 ms",
                             "GitHub API: GET /repositories/1/jobs?page=2 answered 503; attempt 3 "
                             "of 3 in 10 ms"}));
}

TEST(GitHubRetries, AConnectionDroppedEveryTimeIsThrownAfterTheLastAttempt) {
  LoopbackServer server;
  server.setDefaultReply({.closeWithoutReply = true});
  Api api(server.baseUrl(), {}, kQuickRetries);

  EXPECT_THROW(runCall(api.client), adapter::HttpConnectionLostError);
  EXPECT_GE(server.requests().size(), 3u);
  EXPECT_EQ(api.verbose.size(), 2u);
}

// Within a deadline, a stalled call ends at the deadline, its retries included.
TEST(GitHubRetries, StopAtTheDeadline) {
  LoopbackServer server;
  server.setDefaultReply({.delay = std::chrono::seconds(30)});
  Api api(server.baseUrl(), {.stallSpeed = 0}, kQuickRetries);
  const auto start = std::chrono::steady_clock::now();

  const GitHubClient::Deadline deadline(api.client, std::chrono::milliseconds(400));
  const auto result = getWorkflowRun(api.client, "acme/shop", 42);

  ASSERT_TRUE(result.isFailure());
  EXPECT_EQ(result.failure().status.code, 504);
  // Generous: without the deadline the client waits ten minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// A wait that would end at or past the deadline is not waited: the reply in hand is the result
// at once, and no further attempt is sent with the deadline all but spent.
struct DeadlineCase {
  const char* name;
  // Every reply.
  ScriptedReply reply;
  GitHubClientOptions options;
};

void PrintTo(const DeadlineCase& c, std::ostream* os) { *os << c.name; }

class WaitsAtTheDeadline : public ::testing::TestWithParam<DeadlineCase> {};

TEST_P(WaitsAtTheDeadline, AreNotWaited) {
  const DeadlineCase& c = GetParam();
  LoopbackServer server;
  server.setDefaultReply(c.reply);
  Api api(server.baseUrl(), {}, c.options);

  const GitHubClient::Deadline deadline(api.client, std::chrono::milliseconds(400));
  const auto result = getWorkflowRun(api.client, "acme/shop", 42);

  ASSERT_TRUE(result.isFailure());
  EXPECT_EQ(result.failure().status.code, c.reply.status) << result.toString();
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(api.verbose.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Waits, WaitsAtTheDeadline,
    ::testing::Values(
        DeadlineCase{
            "RetryAfter", {.status = 503, .headers = {{"Retry-After", "1"}}}, kQuickRetries},
        DeadlineCase{"TooManyRequestsRetryAfter",
                     {.status = 429, .headers = {{"Retry-After", "1"}}},
                     kQuickRetries},
        DeadlineCase{"TheClientsOwnWait", {.status = 503}, {.firstWait = std::chrono::seconds(1)}}),
    caseName<DeadlineCase>);

// A transport failure names the request's path and query after the HTTP client's text, which
// names the origin only: never the API base's user information or the token.
struct TransportCase {
  const char* name;
  // The API base; "{port}" stands for the server's port.
  std::string base;
  std::string (*call)(GitHubClient&);
  // Whether the first page of jobs is read and names a second one, at which the fault is.
  bool laterPage;
  std::string target;
  // Whether the connection ends without a reply (rather than a TLS handshake failing).
  bool lost;
};

void PrintTo(const TransportCase& c, std::ostream* os) { *os << c.name; }

class TransportFailures : public ::testing::TestWithParam<TransportCase> {};

TEST_P(TransportFailures, NameTheRequestAndNoSecret) {
  const TransportCase& c = GetParam();
  LoopbackServer server;
  if (c.laterPage) {
    server.enqueue({.body = fixtureText("workflow_jobs_page_1.json"),
                    .headers = {{"Link", "<" + server.baseUrl() +
                                             "/repositories/1/jobs?page=2>; rel=\"next\""}}});
  }
  server.setDefaultReply({.closeWithoutReply = true});
  const std::string port = std::to_string(server.port());
  const std::string base = expand(c.base, "{port}", port);
  Api api(base, {}, kQuickRetries);

  std::string message;
  bool lost = false;
  try {
    c.call(api.client);
  } catch (const adapter::HttpConnectionLostError& error) {
    lost = true;
    message = error.what();
  } catch (const adapter::HttpTransportError& error) {
    message = error.what();
  }

  EXPECT_EQ(lost, c.lost);
  const std::string origin = base.substr(0, base.find(':')) + "://127.0.0.1:" + port;
  EXPECT_EQ(message.rfind("HTTP GET " + origin + " failed: ", 0), 0u) << message;
  EXPECT_TRUE(message.ends_with(" (GET " + c.target + ")")) << message;
  EXPECT_EQ(message.find("pa55word"), std::string::npos) << message;
  EXPECT_EQ(message.find(kToken), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TransportFailures,
    ::testing::Values(TransportCase{"TheRunDropped", "http://127.0.0.1:{port}", runCall, false,
                                    "/repos/acme/shop/actions/runs/42", true},
                      TransportCase{"TheCommitDropped", "http://127.0.0.1:{port}", commitCall,
                                    false, "/repos/acme/shop/commits/abc123", true},
                      TransportCase{"ALaterPageDropped", "http://127.0.0.1:{port}", jobsCall, true,
                                    "/repositories/1/jobs?page=2", true},
                      TransportCase{"ALaterPageDroppedUnderUserInformation",
                                    "http://ci-user:pa55word@127.0.0.1:{port}", jobsCall, true,
                                    "/repositories/1/jobs?page=2", true},
                      TransportCase{"TheRunUnderABasePathDropped",
                                    "http://ci-user:pa55word@127.0.0.1:{port}/api/v3", runCall,
                                    false, "/api/v3/repos/acme/shop/actions/runs/42", true},
                      TransportCase{"TheRunOverTlsToAPlainServer", "https://127.0.0.1:{port}",
                                    runCall, false, "/repos/acme/shop/actions/runs/42", false},
                      TransportCase{"TheCommitOverTlsToAPlainServer", "https://127.0.0.1:{port}",
                                    commitCall, false, "/repos/acme/shop/commits/abc123", false},
                      TransportCase{"TheJobsOverTlsUnderUserInformation",
                                    "https://ci-user:pa55word@127.0.0.1:{port}", jobsCall, false,
                                    "/repos/acme/shop/actions/runs/42/attempts/2/jobs?per_page=100",
                                    false}),
    caseName<TransportCase>);

// A page of jobs over the HTTP client's own bound of 1 MiB is read; a reply over the GitHub
// bound fails naming the request.
TEST(GitHubCalls, TakeRepliesOfGitHubsSize) {
  std::string jobs;
  for (int i = 0; i < 3000; ++i) {
    jobs += (i == 0 ? "" : ",") + numberedJob(i);
  }
  const std::string page = R"({"total_count":3000,"jobs":[)" + jobs + "]}";
  ASSERT_GT(page.size(), 1024u * 1024u);
  LoopbackServer server;
  server.enqueue({.body = page});
  server.enqueue({.body = page});
  Api api(server.baseUrl());
  const auto result = getWorkflowJobsForAttempt(api.client, "acme/shop", 42, 2);
  ASSERT_TRUE(result.isSuccess());
  EXPECT_EQ(result.value().jobs.size(), 3000u);

  Api small(server.baseUrl(), {}, {.attempts = 1, .maxBodySize = 1000});
  EXPECT_EQ(thrownBy([&] { jobsCall(small.client); }),
            "HTTP GET http://127.0.0.1:" + std::to_string(server.port()) +
                " failed: the reply body is longer than the limit of 1000 bytes (GET "
                "/repos/acme/shop/actions/runs/42/attempts/2/jobs?per_page=100)");
}

TEST(GitHubClient, SendsWithinTheApiOnly) {
  LoopbackServer server;
  LoopbackServer other;
  Api api(server.baseUrl());
  EXPECT_THROW(api.client.sendWithinApi(other.baseUrl() + "/x"), std::invalid_argument);
  EXPECT_TRUE(other.requests().empty());
  EXPECT_TRUE(api.client.isOnApiOrigin(
      port::Uri::of("HTTP://127.0.0.1:" + std::to_string(server.port()) + "/y")));
  EXPECT_EQ(api.client.sendWithinApi(server.baseUrl() + "/x?a=1").status, 200);
  EXPECT_EQ(server.requests().at(0).target, "/x?a=1");
  expectGitHubHeaders(server.requests().at(0), server.port());

  adapter::HttpClient http;
  const GitHubClient github(GitHubToken::of(kToken), port::Uri::of("https://api.github.com"), http);
  EXPECT_TRUE(github.isOnApiOrigin(port::Uri::of("https://API.github.com:443/repositories/1")));
  EXPECT_FALSE(github.isOnApiOrigin(port::Uri::of("https://api.github.com:8443/repositories/1")));
  EXPECT_FALSE(github.isOnApiOrigin(port::Uri::of("http://api.github.com/repositories/1")));
  EXPECT_FALSE(github.isOnApiOrigin(port::Uri::of("https://api.github.com.evil.example/")));
}

TEST(GitHubRequests, HaveTheirPathsTextFormsAndEquality) {
  EXPECT_EQ(GetWorkflowRun("acme/shop", 42).toRequest(),
            (GitHubRequest{"GET", "/repos/acme/shop/actions/runs/42", ""}));
  EXPECT_EQ(
      GetWorkflowJobsForAttempt("acme/shop", 42, 2).toRequest(),
      (GitHubRequest{"GET", "/repos/acme/shop/actions/runs/42/attempts/2/jobs", "per_page=100"}));
  EXPECT_EQ(GetCommit("acme/shop", port::CommitSHA::of("abc123")).toRequest(),
            (GitHubRequest{"GET", "/repos/acme/shop/commits/abc123", ""}));
  EXPECT_EQ(GetWorkflowRun("acme/shop", -1).toRequest().path, "/repos/acme/shop/actions/runs/-1");

  EXPECT_EQ(GetWorkflowRun("acme/shop", 42).toString(),
            "GetWorkflowRun(repoPath=acme/shop, workflowRunId=42)");
  EXPECT_EQ(GetWorkflowJobsForAttempt("acme/shop", 42, 2).toString(),
            "GetWorkflowJobsForAttempt(repoPath=acme/shop, workflowRunId=42, attempt=2)");
  EXPECT_EQ(GetCommit("acme/shop", port::CommitSHA::of("abc123")).toString(),
            "GetCommit(repoPath=acme/shop, commitSHA=abc123)");

  EXPECT_EQ(GetWorkflowRun("a/b", 1), GetWorkflowRun("a/b", 1));
  EXPECT_FALSE(GetWorkflowRun("a/b", 1) == GetWorkflowRun("a/b", 2));
  EXPECT_EQ(std::hash<GetCommit>{}(GetCommit("a/b", port::CommitSHA::of("c"))),
            std::hash<GetCommit>{}(GetCommit("a/b", port::CommitSHA::of("c"))));
}

template <typename T>
concept Printable = requires(std::ostream& os, const T& value) {
  os << value;
};
template <typename T>
concept HasTextForm = requires(const T& value) {
  value.toString();
};
template <typename T>
concept HasValue = requires(const T& value) {
  value.value();
};

TEST(GitHubToken, IsASecretWithoutTextForm) {
  static_assert(!Printable<GitHubToken> && !HasTextForm<GitHubToken> && !HasValue<GitHubToken>);
  static_assert(
      !std::is_convertible_v<const GitHubToken&, const port::Value<GitHubToken, std::string>&>);
  static_assert(!Printable<GitHubClient> && !HasTextForm<GitHubClient>);
  EXPECT_EQ(GitHubToken::of(" t ").revealForHeader(), " t ");
  EXPECT_EQ(GitHubToken::of("t"), GitHubToken::of("t"));

  for (const std::string blank : {"", " \t", "\xC2\xA0"}) {
    try {
      GitHubToken::of(blank);
      ADD_FAILURE() << "accepted a blank token";
    } catch (const InvalidArgument& error) {
      EXPECT_EQ(std::string(error.what()),
                "ostrevane.cli.github.GitHubToken: ostrevane.port.ValidationException invalid "
                "value; expected non-blank value");
    }
  }
}

}  // namespace
}  // namespace ostrevane::cli::github
