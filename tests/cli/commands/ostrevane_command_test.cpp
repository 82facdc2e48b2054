#include "cli/commands/ostrevane_command.hpp"

#include <gtest/gtest.h>

#include "cli/options/options.hpp"
#include "cli/parser/option_builder.hpp"
#include "cli/run/collection_context.hpp"
#include "support/run_context_builder.hpp"
#include "util/double_text.hpp"

namespace ostrevane::cli::commands {
namespace {

using cli::testing::RunContextFixture;

// A small tree shaped like the program's: a root that stores the run context, a command
// that replaces it by a collection context and takes several subcommands.
struct Tree {
  std::vector<std::string> log;
  RunContextFixture fixture;
  int defaultsComputed = 0;
};

struct Leaf final : OstrevaneCommand {
  Leaf(std::string name, Tree& tree) : OstrevaneCommand(std::move(name)), m_tree(&tree) {}
  void run() override {
    m_tree->log.push_back("run " + name() + " " + label->value_or("-"));
    m_tree->fixture.clock.advanceMillis(5);
  }
  void runAfter() override { m_tree->log.push_back("after " + name()); }
  parser::Option<std::optional<std::string>> label{*this, parser::textOption("--label").optional()};
  parser::Option<double> value{
      *this, parser::valueOption<double>(
                 "--value", [](const std::string& text) { return std::stod(text); },
                 ostrevane::util::doubleText)
                 .metavar("float")
                 .defaultValue(1e7)};
  Tree* m_tree;
};

struct Collecting final : OstrevaneCommand {
  explicit Collecting(Tree& tree) : OstrevaneCommand("submit"), m_tree(&tree) {
    addSubcommand(std::make_unique<Leaf>("metric", tree));
    addSubcommand(std::make_unique<Leaf>("link", tree));
  }
  bool allowMultipleSubcommands() const override { return true; }
  void run() override {
    m_tree->log.push_back("run submit " + stamp.value());
    auto context = callContext().objectAs<run::OstrevaneContext>();
    callContext().setObject(run::CollectionContext::from(*context));
  }
  void runAfter() override {
    m_tree->log.push_back("after submit " + stamp.value());
    m_collected = callContext().objectAs<run::CollectionContext>()->events();
  }
  // A default computed from the context object of the moment of settling.
  parser::Option<std::string> stamp{
      *this, parser::textOption("--stamp").requiredDefaultedBy([this](parser::CallContext& call) {
        bool collecting = call.objectAs<run::CollectionContext>() != nullptr;
        return std::optional<std::string>((collecting ? "collection#" : "run#") +
                                          std::to_string(++m_tree->defaultsComputed));
      })};
  Tree* m_tree;
  std::shared_ptr<const std::vector<data::DataEvent>> m_collected;
};

struct Root final : OstrevaneCommand {
  explicit Root(Tree& tree) : OstrevaneCommand("ostrevane"), m_tree(&tree) {
    collecting = &addSubcommand(std::make_unique<Collecting>(tree));
    addSubcommand(std::make_unique<Leaf>("version", tree));
  }
  void run() override {
    m_tree->log.push_back("run root");
    callContext().setObject(m_tree->fixture.context);
  }
  void runAfter() override { m_tree->log.push_back("after root"); }
  io::Terminal& terminal() override { return m_tree->fixture.terminal; }
  Tree* m_tree;
  Collecting* collecting;
};

class OstrevaneCommandTest : public ::testing::Test {
 protected:
  int main(const std::vector<std::string>& words) { return OstrevaneCommand::main(root, words); }

  Tree tree;
  Root root{tree};
  std::string out() const { return tree.fixture.out.str(); }
  std::string err() const { return tree.fixture.err.str(); }
};

TEST_F(OstrevaneCommandTest, RunsEveryInvocationThenTheAfterHooksWithSettlingRepeated) {
  EXPECT_EQ(
      main({"submit", "metric", "--label", "a", "--value", "81", "link", "metric", "--label", "b"}),
      0);
  EXPECT_EQ(tree.log,
            (std::vector<std::string>{"run root", "run submit run#1", "run metric a", "run link -",
                                      "run metric b", "after root", "after submit collection#2",
                                      "after metric", "after link", "after metric"}));
  // One command event after each subcommand occurrence, none for submit itself.
  const auto& events = *root.collecting->m_collected;
  ASSERT_EQ(events.size(), 3U);
  std::vector<std::string> details;
  for (const auto& event : events) {
    EXPECT_EQ(event.type().toString(), "ostrevane");
    EXPECT_EQ(*event.attributes().find("ostrevane.category"), "command");
    details.push_back(*event.attributes().find("ostrevane.details"));
  }
  EXPECT_EQ(details, (std::vector<std::string>{"ostrevane submit metric --label=a --value=81.0",
                                               "ostrevane submit link --label=null --value=1.0E7",
                                               "ostrevane submit metric --label=b --value=1.0E7"}));
  // Each run advances the clock by 5 ms: start and end bracket it, the timestamp is the end.
  const std::int64_t start = std::stoll(*events[0].attributes().find("ostrevane.startedAt"));
  EXPECT_EQ(std::stoll(*events[0].attributes().find("ostrevane.completedAt")), start + 5);
  EXPECT_EQ(events[0].timestamp(), start + 5);
  EXPECT_EQ(std::stoll(*events[1].attributes().find("ostrevane.startedAt")), start + 5);
  EXPECT_NE(events[0].id(), events[1].id());
  EXPECT_EQ(out(), "");
  EXPECT_EQ(err(), "");
}

TEST_F(OstrevaneCommandTest, HelpAnywhereRunsNothing) {
  EXPECT_EQ(main({"submit", "metric", "--label", "a", "link", "--help"}), 0);
  EXPECT_TRUE(tree.log.empty());
  EXPECT_EQ(out().rfind("Usage: ostrevane submit link [OPTIONS]\n", 0), 0U) << out();
  EXPECT_EQ(err(), "");
}

TEST_F(OstrevaneCommandTest, AUsageErrorStopsTheRunWhereItsInvocationIsReached) {
  EXPECT_EQ(main({"submit", "metric", "--label", "a", "link", "--value", "x"}), 2);
  EXPECT_EQ(tree.log, (std::vector<std::string>{"run root", "run submit run#1", "run metric a"}));
  EXPECT_EQ(out(), "");
  EXPECT_NE(err().find("Usage: ostrevane submit link [OPTIONS]\n"), std::string::npos) << err();
  EXPECT_NE(err().find("Error: invalid value for --value: stod\n"), std::string::npos) << err();
}

TEST_F(OstrevaneCommandTest, AMissingSubcommandShowsThatCommandsHelpAsAnError) {
  EXPECT_EQ(main({}), 2);
  EXPECT_TRUE(tree.log.empty());
  EXPECT_EQ(err().rfind("Usage: ostrevane [OPTIONS] COMMAND [ARGS]...\n", 0), 0U) << err();
  tree.fixture.err.str("");
  EXPECT_EQ(main({"submit"}), 2);
  EXPECT_EQ(tree.log, (std::vector<std::string>{"run root"}));
  EXPECT_EQ(err().rfind(
                "Usage: ostrevane submit [OPTIONS] COMMAND [ARGS]... [COMMAND [ARGS]...]...\n", 0),
            0U)
      << err();
  EXPECT_EQ(out(), "");
}

TEST_F(OstrevaneCommandTest, OtherErrorsPassThroughAndSkipTheAfterHooks) {
  struct Failing final : OstrevaneCommand {
    Failing() : OstrevaneCommand("fail") {}
    void run() override { throw std::runtime_error("boom"); }
  };
  root.addSubcommand(std::make_unique<Failing>());
  EXPECT_THROW(main({"fail"}), std::runtime_error);
  EXPECT_EQ(tree.log, (std::vector<std::string>{"run root"}));
}

}  // namespace
}  // namespace ostrevane::cli::commands
