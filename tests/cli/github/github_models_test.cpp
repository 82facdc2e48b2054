/*
 * Checks how JSON text becomes the GitHub records of the command line, and which exact error a bad
 * input raises. A case pairs a JSON string with the text expected from it; `outcome<T>` decodes
 * through `util::CoreJson` and turns record or exception into one string, so a single
 * parameterised test serves all the record types. The sample strings build on one another: small
 * objects are spliced into larger ones, and `with` and `replaced` derive the variants. They are
 * initialised from top to bottom, so a constant must stay below those it is built from. A separate
 * test at the end covers equality and hashing.
 */
#include <gtest/gtest.h>

#include <exception>
#include <ostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "cli/github/get_commit.hpp"
#include "cli/github/get_workflow_jobs_for_attempt.hpp"
#include "cli/github/github_commit_user.hpp"
#include "cli/github/github_push_commit.hpp"
#include "cli/github/github_repository.hpp"
#include "cli/github/github_sender.hpp"
#include "cli/github/github_workflow_job.hpp"
#include "cli/github/github_workflow_run.hpp"
#include "support/temp_dir.hpp"
#include "util/json_codec.hpp"

namespace ostrevane::cli::github {
namespace {

// The text form of what CoreJson reads from `json` (an enumeration: its JSON text), or "!" and
// the message of the error it raises.
template <class T>
std::string outcome(const std::string& json) {
  // Turning the exception into a string lets a case state a failure in the same field as a
  // success. Something thrown that does not derive from std::exception is not caught here and
  // fails the test by itself.
  try {
    const T value = util::CoreJson.asA<T>(json);
    // This has to be `if constexpr`: the branch not chosen is never instantiated, so T needs to
    // support only one of the two text forms. An enumeration keeps its JSON quotes, which is why
    // the run action case expects "rerequested" with the quotes included.
    if constexpr (util::JsonEnumeration<T>) {
      return util::CoreJson.asFormatString(value);
    } else {
      return value.toString();
    }
  } catch (const std::exception& error) {
    return std::string("!") + error.what();
  }
}

// One row of a table. Its members are filled by position in the tables below, so their order here
// must match the order of the initialisers.
struct DecodeCase {
  // Becomes part of the test's name through `caseName`, so it must be unique within its table and
  // hold only letters, digits and underscores, as GoogleTest demands of parameter names.
  const char* name;
  // An instantiation of `outcome`. The plain function pointer hides the record type, so rows for
  // different types can share one table and one test body.
  std::string (*read)(const std::string&);
  std::string json;
  // The whole text form, "!" and the whole error message, or "~" and a part of the text form.
  std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup when it describes a parameter.
// Without it the report would show the raw bytes of the struct instead of the case name.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// Holds no state. Several tables are instantiated on this one fixture, and each needs its own
// prefix, such as GitHubSender or WorkflowJobs, to keep the full test names apart.
class Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, ReadsTheRecordOrFailsWithTheExactMessage) {
  const DecodeCase& c = GetParam();
  const std::string got = c.read(c.json);
  // `rfind` with start position 0 can match only at the very beginning, so this is a prefix test;
  // a "~" further inside the expected text has no special meaning. A leading "!" needs no branch
  // of its own because `outcome` puts the same mark before an error, and plain equality then
  // covers it.
  if (c.expected.rfind('~', 0) == 0) {
    // The marker is dropped before the search: "~(login=42," looks for "(login=42,". The
    // delimiters in such parts matter, since without the comma "(login=42" would also match a
    // login of 421. The streamed `got` shows the whole text when the part is not found.
    EXPECT_NE(got.find(c.expected.substr(1)), std::string::npos) << got;
  } else {
    EXPECT_EQ(got, c.expected);
  }
}

// Replaces the running index GoogleTest would otherwise append, so a failing row can be found and
// filtered by its name.
std::string caseName(const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; }

// `object` with `members` added before its closing brace (a later key wins over an earlier one).
std::string with(const std::string& object, const std::string& members) {
  // Cuts the last character and assumes it is the closing brace, so `object` must end in "}" with
  // no trailing blank or line break. It must also have a member already, or the result would start
  // with "{,". `members` comes without outer braces or a leading comma. Adding "id":9919 to
  // {"login":"acme"} gives {"login":"acme","id":9919}.
  return object.substr(0, object.size() - 1) + "," + members + "}";
}

// `json` with the first `from` replaced by `to`.
std::string replaced(std::string json, const std::string& from, const std::string& to) {
  // If `from` does not occur, `find` returns npos and `replace` throws std::out_of_range, so a
  // sample that has drifted away from its variant cannot go unnoticed. Use this rather than `with`
  // when a member must really be absent or null, because `with` leaves the earlier value in place
  // ahead of the new one.
  return json.replace(json.find(from), from.size(), to);
}

// Start of the message for missing required members. The cases append the member names, separated
// by commas, and then the path, so the order in which a record reports its members is part of what
// they check.
const std::string kNull = "The following properties were null: ";

// Carries just the two members a sender requires. The optional ones can therefore be added by
// `with` without first taking anything out.
const std::string kSender =
    R"({"login":"hubot","avatar_url":"https://avatars.githubusercontent.com/u/2?v=4"})";
// Absent optional members appear as null in the text form, the same as members that are explicitly
// null; the OptionalsNull row relies on this.
const std::string kSenderText =
    "GitHubSender(login=hubot, avatar_url=https://avatars.githubusercontent.com/u/2?v=4, "
    "url=null, html_url=null, email=null)";

// Repeated keys show that a null does not act the same on all members. `login` goes hubot, x, null
// and stays x, while `html_url` goes from an address to null and ends as null. A number is
// accepted as text, so 42 becomes "42", but an object is not. The nested `plan` value in Full must
// be skipped as a whole for the members around it to be read properly. The bad address fails on
// its port "x", and that message has no JSON path, unlike the type mismatch on `login`.
INSTANTIATE_TEST_SUITE_P(
    GitHubSender, Decoding,
    ::testing::Values(
        DecodeCase{"Minimal", outcome<GitHubSender>, kSender, kSenderText},
        DecodeCase{
            "Full", outcome<GitHubSender>,
            with(kSender, R"("id":2,"url":"https://api.github.com/users/hubot",)"
                          R"("html_url":"https://github.com/hubot","email":"hubot@example.com",)"
                          R"("plan":{"name":"pro","limits":[{"a":[1,[2,{"b":null}]]}]})"),
            "GitHubSender(login=hubot, avatar_url=https://avatars.githubusercontent.com/"
            "u/2?v=4, url=https://api.github.com/users/hubot, "
            "html_url=https://github.com/hubot, email=hubot@example.com)"},
        DecodeCase{"OptionalsNull", outcome<GitHubSender>,
                   with(kSender, R"("url":null,"html_url":null,"email":null)"), kSenderText},
        DecodeCase{"Empty", outcome<GitHubSender>, "{}",
                   "!" + kNull + "login, avatar_url (at path $)"},
        DecodeCase{"LaterNullLoginKeepsTheText", outcome<GitHubSender>,
                   with(kSender, R"("login":"x","login":null)"), "~(login=x,"},
        DecodeCase{"LaterNullUriClearsIt", outcome<GitHubSender>,
                   with(kSender, R"("html_url":"https://github.com/x","html_url":null)"),
                   kSenderText},
        DecodeCase{"NumberAsText", outcome<GitHubSender>, with(kSender, R"("login":42)"),
                   "~(login=42,"},
        DecodeCase{"BadUri", outcome<GitHubSender>, with(kSender, R"("avatar_url":"https://a:x/")"),
                   "!Invalid authority: a:x"},
        DecodeCase{"ObjectAsText", outcome<GitHubSender>, with(kSender, R"("login":{})"),
                   "!Expected a string but was BEGIN_OBJECT at path $.login"},
        DecodeCase{"NotAnObject", outcome<GitHubSender>, "[]",
                   "!Expected BEGIN_OBJECT but was BEGIN_ARRAY at path $"}),
    caseName);

const std::string kOwner = R"({"login":"acme","type":"Organization"})";
const std::string kOwnerText = "GitHubOwner(login=acme, type=Organization)";
// `commits_url` ends in the template part {/sha}. Braces are not legal in a URI, yet the expected
// text below has them unchanged, so this member must not be parsed as strictly as the sender's
// `avatar_url`.
const std::string kRepository =
    R"({"name":"shop","owner":)" + kOwner +
    R"(,"html_url":"https://github.com/acme/shop",)"
    R"("commits_url":"https://api.github.com/repos/acme/shop/commits{/sha}"})";
// `full_name` is null here because the sample above leaves it out; the FullName row adds it.
const std::string kRepositoryText =
    "GitHubRepository(name=shop, full_name=null, owner=" + kOwnerText +
    ", html_url=https://github.com/acme/shop, "
    "commits_url=https://api.github.com/repos/acme/shop/commits{/sha})";

// The added `id` is unknown to the record and must leave no trace in the text. The error for an
// empty object names `login` alone, which fixes it as the one required member.
INSTANTIATE_TEST_SUITE_P(GitHubOwner, Decoding,
                         ::testing::Values(DecodeCase{"Both", outcome<GitHubOwner>,
                                                      with(kOwner, R"("id":9919)"), kOwnerText},
                                           // Read by no flow: not required.
                                           DecodeCase{"WithoutType", outcome<GitHubOwner>,
                                                      R"({"login":"acme","type":null})",
                                                      "GitHubOwner(login=acme, type=null)"},
                                           DecodeCase{"Empty", outcome<GitHubOwner>, "{}",
                                                      "!" + kNull + "login (at path $)"}),
                         caseName);

// `name` and `owner` are the required members, as the error for an empty object shows. An address
// given as null and one left out both end as null. The FullName row compares only the start of the
// text, up to "owner=", and its extra `private` member has to be ignored.
INSTANTIATE_TEST_SUITE_P(
    GitHubRepository, Decoding,
    ::testing::Values(DecodeCase{"TemplatedCommitsUrlWithoutFullName", outcome<GitHubRepository>,
                                 kRepository, kRepositoryText},
                      DecodeCase{"FullName", outcome<GitHubRepository>,
                                 with(kRepository, R"("full_name":"acme/shop","private":true)"),
                                 "~(name=shop, full_name=acme/shop, owner="},
                      // The addresses and the owner's type are read by no flow.
                      DecodeCase{"WithoutAddresses", outcome<GitHubRepository>,
                                 R"({"name":"shop","owner":{"login":"acme"},"html_url":null})",
                                 "GitHubRepository(name=shop, full_name=null, "
                                 "owner=GitHubOwner(login=acme, type=null), html_url=null, "
                                 "commits_url=null)"},
                      DecodeCase{"Empty", outcome<GitHubRepository>, "{}",
                                 "!" + kNull + "name, owner (at path $)"}),
    caseName);

// Instants are normalised to UTC: 09:07:58.5 at +02:00 becomes 07:07:58.500Z, with the fraction
// written in three digits, whereas whole seconds elsewhere print without a fraction. A date
// without a time is refused, not taken as midnight, and that message names the text but no path.
// `name` is the one required member, so a user known by email alone is an error.
INSTANTIATE_TEST_SUITE_P(
    GitHubCommitUser, Decoding,
    ::testing::Values(
        DecodeCase{"NameOnly", outcome<GitHubCommitUser>, R"({"name":"Mona"})",
                   "GitHubCommitUser(username=null, name=Mona, email=null, date=null)"},
        DecodeCase{"OffsetFoldedIntoUtc", outcome<GitHubCommitUser>,
                   R"({"username":"mona","name":"Mona","email":"m@example.com",)"
                   R"("date":"2024-05-06T09:07:58.5+02:00"})",
                   "GitHubCommitUser(username=mona, name=Mona, email=m@example.com, "
                   "date=2024-05-06T07:07:58.500Z)"},
        DecodeCase{"WithoutName", outcome<GitHubCommitUser>, R"({"email":"m@example.com"})",
                   "!" + kNull + "name (at path $)"},
        DecodeCase{"DateAlone", outcome<GitHubCommitUser>, R"({"name":"Mona","date":"2024-05-06"})",
                   "!Text '2024-05-06' could not be parsed as an instant"}),
    caseName);

// The null inside `modified` is there to be dropped, leaving [b.txt, c.txt]. `removed` is empty
// but present, which satisfies the requirement that the list exist. `distinct` is a member the
// record does not know.
const std::string kPushCommit =
    R"({"id":"6dcb09b","message":"fix","timestamp":"2024-05-06T07:07:58Z",)"
    R"("author":{"name":"Mona"},"committer":{"name":"GitHub"},)"
    R"("added":["a.txt"],"removed":[],"modified":["b.txt",null,"c.txt"],"distinct":true})";

// An empty commit id gets past the JSON reader and is refused by the CommitSHA type, so the
// message comes from its length check and has no path. The appended "id":"" takes effect because
// the later text replaces the earlier one. Names of an action are matched with their case, so
// "Created" fails although "created" is listed. The path is a bare $ there, since the value is the
// whole document and not a member.
INSTANTIATE_TEST_SUITE_P(
    RegisteredOnly, Decoding,
    ::testing::Values(
        DecodeCase{"Organisation", outcome<GitHubOrganisation>, R"({"login":"acme","id":1})",
                   "GitHubOrganisation(login=acme)"},
        DecodeCase{"OrganisationEmpty", outcome<GitHubOrganisation>, "{}",
                   "!" + kNull + "login (at path $)"},
        DecodeCase{"PushCommit", outcome<GitHubPushCommit>, kPushCommit,
                   "GitHubPushCommit(id=6dcb09b, message=fix, timestamp=2024-05-06T07:07:58Z, "
                   "author=GitHubCommitUser(username=null, name=Mona, email=null, date=null), "
                   "committer=GitHubCommitUser(username=null, name=GitHub, email=null, "
                   "date=null), added=[a.txt], removed=[], modified=[b.txt, c.txt])"},
        DecodeCase{"PushCommitEmpty", outcome<GitHubPushCommit>, "{}",
                   "!" + kNull +
                       "id, message, timestamp, author, committer, added, removed, modified "
                       "(at path $)"},
        DecodeCase{"PushCommitEmptyId", outcome<GitHubPushCommit>, with(kPushCommit, R"("id":"")"),
                   R"(!ostrevane.port.CommitSHA: ostrevane.core.InvalidArgument Validation )"
                   R"(failed for: MinLength(""))"},
        DecodeCase{"RunAction", outcome<GitHubWorkflowRunAction>, R"("rerequested")",
                   R"("rerequested")"},
        DecodeCase{"RunActionOutsideItsNames", outcome<GitHubWorkflowRunAction>, R"("Created")",
                   "!Expected one of [created, completed, requested, rerequested, in_progress] "
                   "but was Created at path $"}),
    caseName);

// Ends without a `conclusion` so that a row can test true absence. `with` can only add members, so
// the complete sample is derived from this one and not the other way round.
const std::string kRunWithoutConclusion =
    R"({"id":42,"workflow_id":159038,"name":"Build","event":"push","head_branch":"main",)"
    R"("triggering_actor":)" +
    kSender +
    R"(,"head_sha":"6dcb09b","html_url":"https://github.com/acme/shop/actions/runs/42",)"
    R"("url":"https://api.github.com/repos/acme/shop/actions/runs/42","run_number":562,)"
    R"("run_attempt":2,"run_started_at":"2024-05-06T07:08:10Z",)"
    R"("updated_at":"2024-05-06T07:12:44Z","status":"completed","repository":)" +
    kRepository + "}";
// `conclusion` lands after `repository` in the JSON, yet the text form prints it before. The text
// follows the record's own order and not that of the input.
const std::string kRun = with(kRunWithoutConclusion, R"("conclusion":"success")");
// Reuses the sender and repository texts, so a change in how either one prints shows up here too.
// The UnreadMembersNullOrAbsent row edits this text in step with its JSON.
const std::string kRunText =
    "GitHubWorkflowRun(id=42, workflow_id=159038, name=Build, event=push, head_branch=main, "
    "triggering_actor=" +
    kSenderText +
    ", head_sha=6dcb09b, html_url=https://github.com/acme/shop/actions/runs/42, "
    "url=https://api.github.com/repos/acme/shop/actions/runs/42, run_number=562, run_attempt=2, "
    "run_started_at=2024-05-06T07:08:10Z, updated_at=2024-05-06T07:12:44Z, status=completed, "
    "conclusion=success, repository=" +
    kRepositoryText + ")";
// The message lists the names in a fixed order and the whole string is compared, so reordering the
// names breaks the cases as surely as adding or removing one.
const std::string kStatusNames = "[requested, in_progress, queued, completed, pending, waiting]";
const std::string kConclusionNames =
    "[startup_failure, success, failure, neutral, cancelled, timed_out, action_required, stale, "
    "skipped]";

// RunAttemptNull has to edit the member in place: appending a null would keep the 2, as
// LaterNullRunAttemptKeepsTheNumber shows. `conclusion` differs, since a later null clears it.
// Renaming `run_number` to `run_count` makes the one absent and the other an unknown member.
// Integers may come as strings, so "43" gives 43, but 1.5 is refused. A second `triggering_actor`
// replaces the first without merging, hence the error for {}. The number 1 as a conclusion is
// compared as text and matches no name. Instants need seconds, so 07:12Z fails.
INSTANTIATE_TEST_SUITE_P(
    GitHubWorkflowRun, Decoding,
    ::testing::Values(
        DecodeCase{"Whole", outcome<GitHubWorkflowRun>, kRun, kRunText},
        DecodeCase{"Empty", outcome<GitHubWorkflowRun>, "{}",
                   "!" + kNull +
                       "id, name, head_branch, triggering_actor, head_sha, html_url, url, "
                       "run_attempt, run_started_at, updated_at, status, repository (at path $)"},
        // Read by no flow: null or absent is no error.
        DecodeCase{
            "UnreadMembersNullOrAbsent", outcome<GitHubWorkflowRun>,
            replaced(replaced(replaced(kRun, R"("workflow_id":159038)", R"("workflow_id":null)"),
                              R"("event":"push",)", ""),
                     R"("run_number":562)", R"("run_count":562)"),
            replaced(replaced(replaced(kRunText, "workflow_id=159038", "workflow_id=null"),
                              "event=push", "event=null"),
                     "run_number=562", "run_number=null")},
        DecodeCase{"ConclusionMissing", outcome<GitHubWorkflowRun>, kRunWithoutConclusion,
                   "~status=completed, conclusion=null, repository="},
        DecodeCase{"ConclusionNull", outcome<GitHubWorkflowRun>, with(kRun, R"("conclusion":null)"),
                   "~conclusion=null,"},
        DecodeCase{"RunAttemptNull", outcome<GitHubWorkflowRun>,
                   replaced(kRun, R"("run_attempt":2)", R"("run_attempt":null)"),
                   "!" + kNull + "run_attempt (at path $)"},
        DecodeCase{"LaterNullRunAttemptKeepsTheNumber", outcome<GitHubWorkflowRun>,
                   with(kRun, R"("run_attempt":null)"), "~, run_attempt=2,"},
        DecodeCase{"TriggeringActorEmpty", outcome<GitHubWorkflowRun>,
                   with(kRun, R"("triggering_actor":{})"),
                   "!" + kNull + "login, avatar_url (at path $.triggering_actor)"},
        DecodeCase{"StatusCapitalised", outcome<GitHubWorkflowRun>,
                   with(kRun, R"("status":"Completed")"),
                   "!Expected one of " + kStatusNames + " but was Completed at path $.status"},
        DecodeCase{"ConclusionAsNumber", outcome<GitHubWorkflowRun>,
                   with(kRun, R"("conclusion":1)"),
                   "!Expected one of " + kConclusionNames + " but was 1 at path $.conclusion"},
        DecodeCase{"IntegersFromStrings", outcome<GitHubWorkflowRun>,
                   with(kRun, R"("id":"43","run_attempt":"3")"), "~(id=43,"},
        DecodeCase{"IntegerWithFraction", outcome<GitHubWorkflowRun>, with(kRun, R"("id":1.5)"),
                   "!Expected a long but was 1.5 at path $.id"},
        DecodeCase{"SecondNameWins", outcome<GitHubWorkflowRun>, with(kRun, R"("name":"Deploy")"),
                   "~, name=Deploy,"},
        DecodeCase{"LaterNullNameKeepsTheText", outcome<GitHubWorkflowRun>,
                   with(kRun, R"("name":null)"), "~, name=Build,"},
        DecodeCase{"LaterNullConclusionClearsIt", outcome<GitHubWorkflowRun>,
                   with(kRun, R"("conclusion":"failure","conclusion":null)"), "~conclusion=null,"},
        DecodeCase{"OffsetFoldedIntoUtc", outcome<GitHubWorkflowRun>,
                   with(kRun, R"("run_started_at":"2024-05-06T09:08:10.123+02:00")"),
                   "~run_started_at=2024-05-06T07:08:10.123Z,"},
        DecodeCase{"InstantWithoutSeconds", outcome<GitHubWorkflowRun>,
                   with(kRun, R"("updated_at":"2024-05-06T07:12Z")"),
                   "!Text '2024-05-06T07:12Z' could not be parsed as an instant"},
        DecodeCase{"UnknownMembersSkipped", outcome<GitHubWorkflowRun>,
                   with(kRun, R"("pull_requests":[{"id":1,"head":{"ref":"x","repo":{"id":2}}}],)"
                              R"("head_commit":{"author":{"name":"a"}},"actor":null)"),
                   kRunText},
        DecodeCase{"Fixture", outcome<GitHubWorkflowRun>,
                   testing::readFile(testing::fixture("github/workflow_run.json")),
                   "~run_started_at=2024-05-06T05:08:10.123Z, updated_at=2024-05-06T07:12:44Z, "
                   "status=completed, conclusion=success, repository=GitHubRepository("
                   "name=shop, full_name=acme/shop, owner=GitHubOwner(login=acme, "
                   "type=Organization), html_url=https://github.com/acme/shop, "
                   "commits_url=https://api.github.com/repos/acme/shop/commits{/sha}))"}),
    caseName);

// Used alone and also spliced into the job samples, some of which hold it twice. It has to stay a
// complete object with no trailing text, since `with` is applied to it as well.
const std::string kStep =
    R"({"name":"Build","status":"completed","conclusion":"success","number":3,)"
    R"("started_at":"2024-05-06T07:08:20Z","completed_at":"2024-05-06T07:10:39Z"})";
const std::string kStepText =
    "GitHubWorkflowJobStep(name=Build, status=completed, conclusion=success, number=3, "
    "started_at=2024-05-06T07:08:20Z, completed_at=2024-05-06T07:10:39Z)";

// The step number is a 32-bit integer: 2147483648 is one above the largest value, 2147483647, and
// is refused, not wrapped. WithoutNumber also omits the conclusion and both times, but the error
// names `number` alone, so those three are optional. A queued step with a conclusion of success is
// accepted, because the two members are not checked against each other.
INSTANTIATE_TEST_SUITE_P(
    GitHubWorkflowJobStep, Decoding,
    ::testing::Values(DecodeCase{"Whole", outcome<GitHubWorkflowJobStep>, kStep, kStepText},
                      DecodeCase{"TimesNull", outcome<GitHubWorkflowJobStep>,
                                 with(kStep, R"("started_at":null,"completed_at":null)"),
                                 "~number=3, started_at=null, completed_at=null)"},
                      DecodeCase{"WithoutNumber", outcome<GitHubWorkflowJobStep>,
                                 R"({"name":"Build","status":"queued"})",
                                 "!" + kNull + "number (at path $)"},
                      DecodeCase{"NumberBeyond32Bits", outcome<GitHubWorkflowJobStep>,
                                 with(kStep, R"("number":2147483648)"),
                                 "!Expected an int but was 2147483648 at path $.number"},
                      DecodeCase{"StatusAndConclusionNotChecked", outcome<GitHubWorkflowJobStep>,
                                 with(kStep, R"("status":"queued")"),
                                 "~status=queued, conclusion=success,"},
                      DecodeCase{"Empty", outcome<GitHubWorkflowJobStep>, "{}",
                                 "!" + kNull + "name, status, number (at path $)"}),
    caseName);

// Leaves out `steps`, which lets rows test a missing list and supply lists of their own without a
// duplicate key.
const std::string kJobWithoutSteps =
    R"({"id":399444496,"name":"build","workflow_name":"Build","run_id":42,"run_attempt":2,)"
    R"("head_sha":"6dcb09b","head_branch":"main",)"
    R"("url":"https://api.github.com/repos/acme/shop/actions/jobs/399444496",)"
    R"("html_url":"https://github.com/acme/shop/actions/runs/42/job/399444496",)"
    R"("started_at":"2024-05-06T07:08:12Z","completed_at":"2024-05-06T07:10:40Z",)"
    R"("status":"completed","conclusion":"success"})";
// The array brackets are written here because `kStep` is a bare object; the jobs table reuses this
// string in the same way inside its own array.
const std::string kJob = with(kJobWithoutSteps, R"("steps":[)" + kStep + "]");
const std::string kJobText =
    "GitHubWorkflowJob(id=399444496, name=build, workflow_name=Build, run_id=42, run_attempt=2, "
    "head_sha=6dcb09b, head_branch=main, "
    "url=https://api.github.com/repos/acme/shop/actions/jobs/399444496, "
    "html_url=https://github.com/acme/shop/actions/runs/42/job/399444496, "
    "started_at=2024-05-06T07:08:12Z, completed_at=2024-05-06T07:10:40Z, status=completed, "
    "conclusion=success, steps=[" +
    kStepText + "])";

// Unlike a run, a job may lack `run_attempt`, and null and absent give the same result. The row
// that removes it takes the comma along, or the JSON would be malformed. A later null does clear
// `steps`, so StepsNull fails although the sample already had a list, while an empty list is
// accepted. Null entries are dropped: [null, step, null] yields one step. The id 2147483648 is
// accepted here, so it needs more than the 32 bits of a step number. `completed_at` and
// `conclusion` are null for a job in progress.
INSTANTIATE_TEST_SUITE_P(
    GitHubWorkflowJob, Decoding,
    ::testing::Values(
        DecodeCase{"Whole", outcome<GitHubWorkflowJob>, kJob, kJobText},
        DecodeCase{"RunAttemptNull", outcome<GitHubWorkflowJob>,
                   replaced(kJob, R"("run_attempt":2)", R"("run_attempt":null)"),
                   "~run_id=42, run_attempt=null,"},
        DecodeCase{"RunAttemptMissing", outcome<GitHubWorkflowJob>,
                   replaced(kJob, R"("run_attempt":2,)", ""), "~run_id=42, run_attempt=null,"},
        DecodeCase{"OnlyANullRunAttempt", outcome<GitHubWorkflowJob>, R"({"run_attempt":null})",
                   "!" + kNull +
                       "name, workflow_name, url, html_url, started_at, status, steps (at path $)"},
        // GitHub's schema allows a null head branch; no flow reads it, nor the other three.
        DecodeCase{"UnreadMembersNullOrAbsent", outcome<GitHubWorkflowJob>,
                   replaced(replaced(replaced(replaced(kJob, R"("head_branch":"main")",
                                                       R"("head_branch":null)"),
                                              R"("head_sha":"6dcb09b",)", ""),
                                     R"("run_id":42)", R"("run_id":null)"),
                            R"("id":399444496,)", ""),
                   "~(id=null, name=build, workflow_name=Build, run_id=null, run_attempt=2, "
                   "head_sha=null, head_branch=null, url="},
        DecodeCase{"NoSteps", outcome<GitHubWorkflowJob>, with(kJobWithoutSteps, R"("steps":[])"),
                   "~conclusion=success, steps=[])"},
        DecodeCase{"StepsMissing", outcome<GitHubWorkflowJob>, kJobWithoutSteps,
                   "!" + kNull + "steps (at path $)"},
        DecodeCase{"StepsNull", outcome<GitHubWorkflowJob>, with(kJob, R"("steps":null)"),
                   "!" + kNull + "steps (at path $)"},
        DecodeCase{"NullStepSkipped", outcome<GitHubWorkflowJob>,
                   with(kJobWithoutSteps, R"("steps":[null,)" + kStep + ",null]"),
                   "~steps=[" + kStepText + "])"},
        DecodeCase{"IdBeyond32Bits", outcome<GitHubWorkflowJob>, with(kJob, R"("id":2147483648)"),
                   "~(id=2147483648,"},
        DecodeCase{"CompletedAtAndConclusionNull", outcome<GitHubWorkflowJob>,
                   with(kJob, R"("completed_at":null,"conclusion":null,"status":"in_progress")"),
                   "~completed_at=null, status=in_progress, conclusion=null,"},
        DecodeCase{"UnknownNestedMembersSkipped", outcome<GitHubWorkflowJob>,
                   with(kJob, R"("labels":["x",{"y":[[],{}]}],"runner_id":null)"), kJobText}),
    caseName);

// The index in a path depends on when the error arises. A wrong value is reported while its member
// is being read, so the third step gives steps[2].conclusion. Missing members are known only after
// the object has closed, when the path already counts that element, so the same third step gives
// steps[3] and an incomplete first job gives jobs[1]. The enclosing job is still open at that
// point and stays jobs[0]. `total_count` is not part of the record, and a null job is dropped like
// a null step.
INSTANTIATE_TEST_SUITE_P(
    WorkflowJobs, Decoding,
    ::testing::Values(
        DecodeCase{"EmptyObject", outcome<WorkflowJobs>, "{}", "!" + kNull + "jobs (at path $)"},
        DecodeCase{"NoJobs", outcome<WorkflowJobs>, R"({"total_count":0,"jobs":[]})",
                   "WorkflowJobs(jobs=[])"},
        DecodeCase{"NullJobSkipped", outcome<WorkflowJobs>, R"({"jobs":[null,)" + kJob + "]}",
                   "WorkflowJobs(jobs=[" + kJobText + "])"},
        DecodeCase{"FirstJobIncomplete", outcome<WorkflowJobs>, R"({"jobs":[{"id":1}]})",
                   "!" + kNull +
                       "name, workflow_name, url, html_url, started_at, status, steps (at path "
                       "$.jobs[1])"},
        DecodeCase{"ThirdStepOfFirstJobWithoutNumber", outcome<WorkflowJobs>,
                   R"({"jobs":[)" +
                       with(kJobWithoutSteps, R"("steps":[)" + kStep + "," + kStep +
                                                  R"(,{"name":"x","status":"queued"}])") +
                       "]}",
                   "!" + kNull + "number (at path $.jobs[0].steps[3])"},
        DecodeCase{"ThirdStepOfFirstJobWithABadConclusion", outcome<WorkflowJobs>,
                   R"({"jobs":[)" +
                       with(kJobWithoutSteps, R"("steps":[)" + kStep + "," + kStep + "," +
                                                  with(kStep, R"("conclusion":"Success")") + "]") +
                       "]}",
                   "!Expected one of " + kConclusionNames +
                       " but was Success at path $.jobs[0].steps[2].conclusion"},
        DecodeCase{"JobsNotAnArray", outcome<WorkflowJobs>, R"({"jobs":{}})",
                   "!Expected BEGIN_ARRAY but was BEGIN_OBJECT at path $.jobs"}),
    caseName);

// `author` and `committer` occur twice with different shapes. The outer pair are accounts, read as
// GitHubSender with a login and avatar; the pair inside `commit` are GitHubCommitUser values with
// a name and date. `files` is left out so that rows can supply their own list.
const std::string kCommitHead =
    R"({"html_url":"https://github.com/acme/shop/commit/6dcb09b",)"
    R"("url":"https://api.github.com/repos/acme/shop/commits/6dcb09b","sha":"6dcb09b",)"
    R"("author":{"login":"monalisa","avatar_url":"https://avatars.githubusercontent.com/u/1"},)"
    R"("committer":{"login":"web-flow","avatar_url":"https://avatars.githubusercontent.com/u/2",)"
    R"("html_url":"https://github.com/web-flow"},)"
    R"("commit":{"message":"fix","author":{"name":"Mona","date":"2024-05-06T07:07:50Z"},)"
    R"("committer":{"name":"GitHub","email":"noreply@github.com","date":"2024-05-06T07:07:58Z"}}})";
const std::string kCommit = with(kCommitHead, R"("files":[{"filename":"a.txt","status":"added"}])");
// The two shapes are visible here: the outer pair print as GitHubSender, the inner pair as
// GitHubCommitUser. Each file shows its name and status.
const std::string kCommitText =
    "GitHubCommit(html_url=https://github.com/acme/shop/commit/6dcb09b, "
    "url=https://api.github.com/repos/acme/shop/commits/6dcb09b, sha=6dcb09b, "
    "author=GitHubSender(login=monalisa, avatar_url=https://avatars.githubusercontent.com/u/1, "
    "url=null, html_url=null, email=null), "
    "committer=GitHubSender(login=web-flow, avatar_url=https://avatars.githubusercontent.com/u/2, "
    "url=null, html_url=https://github.com/web-flow, email=null), "
    "commit=CommitDetail(message=fix, author=GitHubCommitUser(username=null, name=Mona, "
    "email=null, date=2024-05-06T07:07:50Z), committer=GitHubCommitUser(username=null, "
    "name=GitHub, email=noreply@github.com, date=2024-05-06T07:07:58Z)), "
    "files=[CommitFile(filename=a.txt, status=added)])";
// Case matters here as well: "added" is accepted and "Added" raises the error that quotes this
// list.
const std::string kFileStatusNames =
    "[added, modified, removed, renamed, copied, changed, unchanged]";

// A later null clears a nested account, so it counts as missing, while a later null `message`
// keeps the text "fix". When both accounts are null, one error names both. A second `commit`
// object replaces the first entirely: with just a message in it, the author and committer of the
// first do not carry over. The file paths differ as in the jobs table: a bad status of the first
// file is at files[0].status, a missing one at files[1]. Date is required in CommitAuthor,
// although GitHubCommitUser may go without it.
INSTANTIATE_TEST_SUITE_P(
    GitHubCommit, Decoding,
    ::testing::Values(
        DecodeCase{"Whole", outcome<GitHubCommit>, kCommit, kCommitText},
        DecodeCase{
            "Empty", outcome<GitHubCommit>, "{}",
            "!" + kNull + "html_url, url, sha, author, committer, commit, files (at path $)"},
        DecodeCase{"AuthorAccountNull", outcome<GitHubCommit>, with(kCommit, R"("author":null)"),
                   "!" + kNull + "author (at path $)"},
        DecodeCase{"CommitterAccountNull", outcome<GitHubCommit>,
                   with(kCommit, R"("committer":null)"), "!" + kNull + "committer (at path $)"},
        DecodeCase{"BothAccountsNull", outcome<GitHubCommit>,
                   with(kCommit, R"("author":null,"committer":null)"),
                   "!" + kNull + "author, committer (at path $)"},
        DecodeCase{"DetailWithOnlyAMessage", outcome<GitHubCommit>,
                   with(kCommit, R"("commit":{"message":"fix"})"),
                   "!" + kNull + "author, committer (at path $.commit)"},
        DecodeCase{
            "EveryFileStatus", outcome<GitHubCommit>,
            with(kCommitHead,
                 R"("files":[{"filename":"a","status":"added"},)"
                 R"({"filename":"b","status":"modified"},{"filename":"c","status":"removed"},)"
                 R"({"filename":"d","status":"renamed"},{"filename":"e","status":"copied"},)"
                 R"({"filename":"f","status":"changed"},null,)"
                 R"({"filename":"g","status":"unchanged","patch":"@@"}])"),
            "~files=[CommitFile(filename=a, status=added), CommitFile(filename=b, "
            "status=modified), CommitFile(filename=c, status=removed), "
            "CommitFile(filename=d, status=renamed), CommitFile(filename=e, "
            "status=copied), CommitFile(filename=f, status=changed), "
            "CommitFile(filename=g, status=unchanged)])"},
        DecodeCase{
            "FileStatusCapitalised", outcome<GitHubCommit>,
            with(kCommitHead, R"("files":[{"filename":"a","status":"Added"}])"),
            "!Expected one of " + kFileStatusNames + " but was Added at path $.files[0].status"},
        DecodeCase{"FirstFileWithoutStatus", outcome<GitHubCommit>,
                   with(kCommitHead, R"("files":[{"filename":"a"}])"),
                   "!" + kNull + "status (at path $.files[1])"},
        DecodeCase{"NoFiles", outcome<GitHubCommit>, with(kCommitHead, R"("files":[])"),
                   "~files=[])"},
        DecodeCase{"FilesNull", outcome<GitHubCommit>, with(kCommit, R"("files":null)"),
                   "!" + kNull + "files (at path $)"},
        DecodeCase{"MessageAsNumber", outcome<GitHubCommit>,
                   with(kCommit, R"("commit":{"message":42,"author":{"name":"a"},)"
                                 R"("committer":{"name":"c"}})"),
                   "~commit=CommitDetail(message=42,"},
        DecodeCase{"NullThenMessage", outcome<GitHubCommit>,
                   with(kCommit, R"("commit":{"message":null,"message":"fix","author":)"
                                 R"({"name":"a"},"committer":{"name":"c"}})"),
                   "~commit=CommitDetail(message=fix,"},
        DecodeCase{"MessageThenNull", outcome<GitHubCommit>,
                   with(kCommit, R"("commit":{"message":"fix","message":null,"author":)"
                                 R"({"name":"a"},"committer":{"name":"c"}})"),
                   "~commit=CommitDetail(message=fix,"},
        DecodeCase{"EmptySha", outcome<GitHubCommit>, with(kCommit, R"("sha":"")"),
                   R"(!ostrevane.port.CommitSHA: ostrevane.core.InvalidArgument Validation )"
                   R"(failed for: MinLength(""))"},
        DecodeCase{"CommitterDateNotAnInstant", outcome<GitHubCommit>,
                   with(kCommit, R"("commit":{"message":"m","author":{"name":"a"},)"
                                 R"("committer":{"name":"c","date":"yesterday"}})"),
                   "!Text 'yesterday' could not be parsed as an instant"},
        DecodeCase{"CommitAuthor", outcome<CommitAuthor>, R"({"date":"2024-05-06T07:07:50Z"})",
                   "CommitAuthor(date=2024-05-06T07:07:50Z)"},
        DecodeCase{"CommitAuthorEmpty", outcome<CommitAuthor>, "{}",
                   "!" + kNull + "date (at path $)"},
        DecodeCase{"Fixture", outcome<GitHubCommit>,
                   testing::readFile(testing::fixture("github/commit.json")),
                   "~, files=[CommitFile(filename=src/parser.cpp, status=added), "
                   "CommitFile(filename=src/report.cpp, status=modified), "
                   "CommitFile(filename=src/legacy.cpp, status=removed), "
                   "CommitFile(filename=src/attributes.cpp, status=renamed), "
                   "CommitFile(filename=src/copy.cpp, status=copied), "
                   "CommitFile(filename=scripts/run, status=changed), "
                   "CommitFile(filename=README.md, status=unchanged)])"}),
    caseName);

// Equality and hash must depend on what was decoded and not on the JSON it came from, since
// records built from different text can stand for the same job.
TEST(GitHubModels, EqualRecordsHaveEqualHashes) {
  const auto a = util::CoreJson.asA<GitHubWorkflowJob>(kJob);
  // `labels` is unknown to the record, so this input differs from the first as text but decodes to
  // the same values.
  const auto b = util::CoreJson.asA<GitHubWorkflowJob>(with(kJob, R"("labels":[])"));
  // The later `name` wins over "build", so this record differs from the first in exactly one
  // member.
  const auto c = util::CoreJson.asA<GitHubWorkflowJob>(with(kJob, R"("name":"other")"));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Equal records must have equal hashes, or an unordered container could keep both. Nothing is
  // asserted about the hash of `c`, because unequal records are allowed to collide.
  EXPECT_EQ(std::hash<GitHubWorkflowJob>{}(a), std::hash<GitHubWorkflowJob>{}(b));
  // Uses the hash and the equality together: `b` is rejected as a duplicate of `a` and `c` is
  // kept, so three insertions leave two elements.
  const std::unordered_set<GitHubWorkflowJob> set{a, b, c};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace ostrevane::cli::github
