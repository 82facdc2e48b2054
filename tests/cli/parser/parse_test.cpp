/*
 * Parses lists of command-line words against a small command tree and checks the chain of
 * invocations, the settled option values, the help pages and the error texts. Work goes in two
 * steps: parse() turns words into a chain and records problems in it, then finalise() settles one
 * invocation at a time and throws what was recorded there. Settled values land in the option
 * members of the command objects, which are shared by the parses of a test, so a value must be
 * read before the next finalise() of the same command replaces it. Help requests come from
 * processEagerOptions(), which needs no finalised chain.
 */
#include "cli/parser/parse.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "cli/parser/help_renderer.hpp"
#include "cli/parser/option_builder.hpp"

namespace ostrevane::cli::parser {
namespace {

// A context object whose one field a default reads.
struct Counter : ContextObject {
  explicit Counter(int start) : value(start) {}
  int value;
};

// Accepts a word only if std::stod consumes it to the end: "-1.5" passes, "1.5z" stops after 3 of
// 4 characters and is refused. When stod throws, for text or for a number out of range, the
// exception is swallowed and used stays 0, so these words get the same message as a partial match.
double toDouble(const std::string& word) {
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(word, &used);
  } catch (const std::exception&) {
  }
  if (used == 0 || used != word.size()) {
    throw std::invalid_argument(word + " is not a number");
  }
  return value;
}

// Holds one option of each value style that the value tests exercise. The help page lists options
// in the order these members are declared, so moving one changes the page expected in
// HelpPageFitsTheTerminalWidth.
struct Single : Command {
  Single() : Command("single") {}
  std::string help() const override { return "Takes single values"; }
  Option<std::string> name{*this, textOption("--name").help("The name").required()};
  Option<std::optional<double>> number{
      *this,
      valueOption<double>("--number", toDouble, [](const double& v) { return std::to_string(v); })
          .metavar("float")
          .optional()};
  // At least one word must follow the name, so a bare --list is an error; {"default"} is the value
  // when the option is not given.
  Option<std::vector<std::string>> list{*this, textOption("--list").values(1, {"default"})};
  // With a minimum of 0, a bare --maybe is valid and gives an empty list.
  Option<std::vector<std::string>> maybe{*this, textOption("--maybe").values(0, {})};
  // Each pair is the word shown to the user and the value stored for it, so the default is written
  // as the stored "L", not as "low". Case does not matter when matching: HIGH selects "H".
  Option<std::string> level{
      *this, choiceOption<std::string>("--level", {{"low", "L"}, {"High", "H"}}, showText, true)
                 .defaultValue("L")};
  // The default reads the context object at settling time.
  Option<std::string> counted{
      *this, textOption("--counted").requiredDefaultedBy([](CallContext& call) {
        // Without a context object the default yields nullopt, and the option then counts as
        // missing. The post-increment leaves a trace of each evaluation: a counter at 7 gives "7"
        // and stands at 8 afterwards.
        auto counter = call.objectAs<Counter>();
        return counter ? std::optional<std::string>(std::to_string(counter->value++))
                       : std::nullopt;
      })};
};

// The name comes from the caller so that one class can serve as several sibling subcommands.
struct Leaf : Command {
  explicit Leaf(std::string name) : Command(std::move(name)) {}
  Option<std::optional<std::string>> x{*this, textOption("--x").optional()};
};

struct Multi : Command {
  Multi() : Command("multi") {
    addSubcommand(std::make_unique<Leaf>("a"));
    addSubcommand(std::make_unique<Leaf>("b"));
  }
  // Lets a sibling's name end the current subcommand and start another, so "multi a b" yields
  // entries for both a and b.
  bool allowMultipleSubcommands() const override { return true; }
};

// Combines an option with free words, which shows where option parsing ends and plain words begin.
struct Run : Command {
  Run() : Command("run") {}
  Option<std::optional<std::string>> label{*this, textOption("--label").optional()};
  Arguments words{*this, "words", "The command to run"};
};

struct Root : Command {
  Root() : Command("app") {
    // The tree takes ownership and hands back a reference to the added command. The raw pointers
    // are therefore borrowed and stay usable only while the root lives. The help page lists the
    // commands in the order they are added here.
    single = &addSubcommand(std::make_unique<Single>());
    multi = &addSubcommand(std::make_unique<Multi>());
    run = &addSubcommand(std::make_unique<Run>());
  }
  std::string help() const override { return "A test tree"; }
  // The name may stand alone, in which case the callback supplies the value. Being hidden only
  // keeps the option off the help page; it still parses.
  Option<std::string> base{*this, textOption("--base-url").hidden().optionalValue([](CallContext&) {
                             return std::string("default");
                           })};
  Option<bool> verbose{*this, flag("--verbose", "Be verbose")};
  Single* single;
  Multi* multi;
  Run* run;
};

// Flattens each invocation's path into one string, so {"app", "multi", "a"} becomes "app multi a"
// and a whole chain can be compared in one expectation.
std::vector<std::string> paths(const ParseResult& result) {
  std::vector<std::string> out;
  for (const auto& invocation : result.chain) {
    std::string path;
    for (const auto& name : invocation.path) {
      path += (path.empty() ? "" : " ") + name;
    }
    out.push_back(path);
  }
  return out;
}

class ParseTest : public ::testing::Test {
 protected:
  // The default of --counted needs this object; without it, finalising "single" fails unless the
  // option is given on the line.
  ParseTest() { call.setObject(std::make_shared<Counter>(0)); }

  ParseResult parseWords(const std::vector<std::string>& words) {
    return parse(root, words, settings);
  }

  // Finalises the whole chain; returns the first problem, or "" when there is none.
  std::string finaliseAll(const ParseResult& result) {
    // The first UsageError ends the loop, so invocations after the failing one stay unsettled.
    try {
      for (const auto& invocation : result.chain) {
        finalise(invocation, call);
      }
    } catch (const UsageError& error) {
      return error.what();
    }
    return "";
  }

  // Order matters from here on: the terminal refers to both streams and the call context to the
  // terminal, and members are built in the order of declaration.
  Root root;
  ParseSettings settings;
  std::ostringstream out, err;
  io::Terminal terminal{out, err};
  CallContext call{terminal};
};

TEST_F(ParseTest, OneInvocationPerSubcommandOccurrenceEachWithItsOwnValues) {
  auto result = parseWords({"--verbose", "multi", "a", "--x", "1", "b", "a", "--x", "2", "a"});
  EXPECT_EQ(paths(result), (std::vector<std::string>{"app", "app multi", "app multi a",
                                                     "app multi b", "app multi a", "app multi a"}));
  std::vector<std::string> seen;
  for (const auto& invocation : result.chain) {
    // The leaf is read directly after its own finalisation because the three "a" entries share one
    // Leaf object. The last "a" has no --x and must read "none", so settling also has to clear the
    // "2" left by the entry before it.
    finalise(invocation, call);
    if (auto* leaf = dynamic_cast<Leaf*>(invocation.command)) {
      seen.push_back(leaf->name() + "=" + leaf->x->value_or("none"));
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a=1", "b=none", "a=2", "a=none"}));
  EXPECT_TRUE(root.verbose.value());
}

TEST_F(ParseTest, ProblemsAreRecordedOnTheirInvocationAndRaisedAtItsFinalisation) {
  struct Case {
    std::vector<std::string> words;
    std::size_t failing;  // index in the chain of the invocation that fails
    std::string message;
  };
  // Some cases fix finer rules. An unknown option is reported by name only, so the text after "="
  // stays out of the message. A word starting with "--" is not taken as a value, hence --name
  // fails when --list follows it. Two bad values in one invocation are reported together, joined
  // by a newline. After "--" a subcommand name is an ordinary word, which a command without
  // positional arguments refuses.
  const Case cases[] = {
      {{"nope"}, 0, "no such subcommand: nope"},
      {{"--bogus=secret", "single"}, 0, "no such option: --bogus"},
      {{"-x"}, 0, "no such option: -x"},
      {{"--verbose=yes"}, 0, "option --verbose does not take a value"},
      {{"single", "--name"}, 1, "option --name requires a value"},
      {{"single", "--name", "--list", "a"}, 1, "option --name requires a value"},
      {{"single", "--name", "n", "extra"}, 1, "unexpected argument: extra"},
      {{"single", "--name", "n", "--list"}, 1, "option --list requires a value"},
      {{"single", "--name", "n", "--level", "middle"},
       1,
       "invalid value for --level: invalid choice: middle. (choose from low, High)"},
      {{"single", "--name", "n", "--number", "x", "--number", "y"},
       1,
       "invalid value for --number: x is not a number\ninvalid value for --number: y is not a "
       "number"},
      {{"single"}, 1, "missing option --name"},
      {{"multi", "a", "--x", "1", "c"}, 2, "unexpected argument: c"},
      {{"multi", "a", "--", "b"}, 2, "unexpected argument: b"},
      {{"--", "single"}, 0, "unexpected argument: single"},
      {{"--help=x"}, 0, "option --help does not take a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    call.setObject(std::make_shared<Counter>(0));
    auto result = parseWords(c.words);
    // Stops the test before an index past the end of the chain is used below.
    ASSERT_GT(result.chain.size(), c.failing);
    // Invocations ahead of the failing one must settle without error, which proves that the
    // problem was not attached to an earlier command.
    for (std::size_t i = 0; i < c.failing; ++i) {
      EXPECT_NO_THROW(finalise(result.chain[i], call));
    }
    try {
      finalise(result.chain[c.failing], call);
      ADD_FAILURE() << "no usage error";
    } catch (const UsageError& error) {
      EXPECT_EQ(error.what(), c.message);
      // Compares addresses, so the error must refer to the very command object in the chain and
      // not just to one of the same name.
      EXPECT_EQ(&error.command(), result.chain[c.failing].command);
    }
  }
}

TEST_F(ParseTest, MissingSubcommandIsRaisedWhenThatCommandIsReached) {
  auto result = parseWords({"--verbose"});
  EXPECT_THROW(finalise(result.chain[0], call), MissingSubcommand);
  // The root is satisfied here because it did get a subcommand; the error belongs to "multi", the
  // second entry.
  result = parseWords({"multi"});
  EXPECT_NO_THROW(finalise(result.chain[0], call));
  EXPECT_THROW(finalise(result.chain[1], call), MissingSubcommand);
}

TEST_F(ParseTest, HelpIsFoundAnywhereOnTheLineBeforeAnythingIsSettled) {
  // The chain is app, multi, a, b, a, and --help follows b, so the help path must end in b
  // although another command comes later.
  auto result = parseWords({"multi", "a", "--x", "1", "b", "--help", "a"});
  try {
    processEagerOptions(result);
    FAIL() << "no help request";
  } catch (const HelpRequest& help) {
    EXPECT_EQ(help.command().name(), "b");
    EXPECT_EQ(help.path(), (std::vector<std::string>{"app", "multi", "b"}));
  }
  // Help given before a bad word still wins: the bad word is only recorded.
  result = parseWords({"single", "-h", "--bogus"});
  EXPECT_THROW(processEagerOptions(result), HelpRequest);
  // The earliest invocation in chain order asking for help is the one shown.
  result = parseWords({"-h", "single", "--help"});
  try {
    processEagerOptions(result);
  } catch (const HelpRequest& help) {
    EXPECT_EQ(help.command().name(), "app");
  }
}

TEST_F(ParseTest, ValueRules) {
  // One value: a word with one "-" is a value (negative numbers), "--x" is not.
  auto result = parseWords({"single", "--name", "-n", "--number", "-1.5", "--level", "HIGH"});
  EXPECT_EQ(finaliseAll(result), "");
  EXPECT_EQ(root.single->name.value(), "-n");
  EXPECT_EQ(root.single->number.value(), -1.5);
  EXPECT_EQ(root.single->level.value(), "H");
  // A value attached with "=" may start with two dashes. It is accepted and then replaced, because
  // the last occurrence of a single-valued option wins.
  result = parseWords({"single", "--name=--n", "--name", "last"});
  EXPECT_EQ(finaliseAll(result), "");
  EXPECT_EQ(root.single->name.value(), "last");

  // Lists: end at the next option; the last occurrence's list wins; "=" gives one value.
  result = parseWords({"single", "--list", "a", "b", "--name", "n", "--list", "c", "d", "--maybe"});
  EXPECT_EQ(finaliseAll(result), "");
  EXPECT_EQ(root.single->list.value(), (std::vector<std::string>{"c", "d"}));
  EXPECT_TRUE(root.single->maybe.value().empty());
  // Because "=" attaches exactly one value, the list is complete at "a" and the following words
  // are parsed afresh.
  result = parseWords({"single", "--name", "n", "--list=a", "--maybe", "x"});
  EXPECT_EQ(finaliseAll(result), "");
  EXPECT_EQ(root.single->list.value(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(root.single->maybe.value(), (std::vector<std::string>{"x"}));
  result = parseWords({"single", "--name", "n"});
  EXPECT_EQ(finaliseAll(result), "");
  EXPECT_EQ(root.single->list.value(), (std::vector<std::string>{"default"}));
  // An optional value that was not given is shown as "null".
  EXPECT_EQ(root.single->number.valueText(), "null");

  // A list stops at a word naming a sibling subcommand.
  struct ListLeaf : Command {
    ListLeaf() : Command("l") {}
    Option<std::vector<std::string>> items{*this, textOption("--items").values(1, {})};
  };
  struct ListMulti : Command {
    ListMulti() : Command("m") {
      addSubcommand(std::make_unique<ListLeaf>());
      addSubcommand(std::make_unique<Leaf>("k"));
    }
    bool allowMultipleSubcommands() const override { return true; }
  } multi;
  // The first list takes x and y and stops at k, which names a sibling. Had the list gone on, k
  // and the second l would be items and the chain would have two entries instead of four.
  result = parse(multi, {"l", "--items", "x", "y", "k", "l", "--items", "z"}, settings);
  EXPECT_EQ(paths(result), (std::vector<std::string>{"m", "m l", "m k", "m l"}));

  // Optional value: not taken when the next word starts a subcommand or an option.
  result = parseWords({"--base-url", "single", "--name", "n"});
  EXPECT_EQ(finaliseAll(result), "");
  EXPECT_EQ(root.base.value(), "default");
  result = parseWords({"--base-url", "http://h", "--base-url=x", "single", "--name", "n"});
  EXPECT_EQ(finaliseAll(result), "");
  EXPECT_EQ(root.base.value(), "x");
  result = parseWords({"--base-url", "--verbose", "single", "--name", "n"});
  EXPECT_EQ(finaliseAll(result), "");
  EXPECT_EQ(root.base.value(), "default");
  EXPECT_TRUE(root.verbose.value());
}

TEST_F(ParseTest, PositionalWordsAndTheSeparator) {
  // The first "--" is dropped and what follows is taken literally: the second --label becomes a
  // word and leaves the option at "l".
  auto result = parseWords({"run", "--label", "l", "make", "--", "-k", "--label", "@file", "test"});
  EXPECT_EQ(finaliseAll(result), "");
  EXPECT_EQ(root.run->words.value(),
            (std::vector<std::string>{"make", "-k", "--label", "@file", "test"}));
  EXPECT_EQ(root.run->label->value_or(""), "l");
  // Having seen a plain word does not end option parsing; only "--" does, so -k is still looked up
  // as an option.
  result = parseWords({"run", "make", "-k"});
  EXPECT_EQ(finaliseAll(result), "no such option: -k");
  // A lone "-" is a word, not an option. "single" is a word as well, since run is already
  // collecting and the root's subcommands no longer apply.
  result = parseWords({"run", "-", "single"});
  EXPECT_EQ(finaliseAll(result), "");
  EXPECT_EQ(root.run->words.value(), (std::vector<std::string>{"-", "single"}));
}

TEST_F(ParseTest, DefaultsAreComputedAtEachFinalisationFromTheContextObjectOfThatMoment) {
  auto result = parseWords({"single", "--name", "n"});
  call.setObject(nullptr);
  finalise(result.chain[0], call);
  // The default of --counted finds no object and yields nothing, so the option counts as missing.
  // The same parse result can be finalised again once an object is set.
  EXPECT_THROW(finalise(result.chain[1], call), UsageError);
  call.setObject(std::make_shared<Counter>(7));
  finalise(result.chain[1], call);
  EXPECT_EQ(root.single->counted.value(), "7");
  // Finalising the same invocation again evaluates the default again, which moves the value from
  // "7" to "8". Reading valueText() afterwards does not advance the counter.
  finalise(result.chain[1], call);
  EXPECT_EQ(root.single->counted.value(), "8");
  EXPECT_EQ(root.single->counted.valueText(), "8");
  // A given value is converted again, and the default is not consulted.
  result = parseWords({"single", "--name", "n", "--counted", "c"});
  finalise(result.chain[1], call);
  EXPECT_EQ(root.single->counted.value(), "c");
  // The two default evaluations took the counter from 7 to 9; a third one would have left 10.
  EXPECT_EQ(call.objectAs<Counter>()->value, 9);
}

TEST_F(ParseTest, ArgumentFiles) {
  std::map<std::string, std::vector<std::string>> files = {
      {"args", {"--verbose", "single"}},
      {"name", {"--name", "@inner"}},
      {"inner", {"from-inner"}},
      {"empty", {}},
      {"loop", {"@loop"}},
      {"sep", {"--", "@args"}},
  };
  // fan0 names fan1 twice, fan1 names fan2 twice, …: 2^13 files within the depth bound.
  for (int i = 0; i < 12; ++i) {
    const std::string next = "@fan" + std::to_string(i + 1);
    files["fan" + std::to_string(i)] = {next, next};
  }
  files["fan12"] = {};
  std::vector<std::string> opened;
  // Names are recorded before the lookup, so failed requests count too. The callback holds
  // references to locals of this test and must not be called after the test body ends.
  settings.argumentFile = [&](const std::string& name) {
    opened.push_back(name);
    auto found = files.find(name);
    if (found == files.end()) {
      throw ArgumentFileError(name + " not found");
    }
    return found->second;
  };

  // Expansion is recursive and in place: @args gives --verbose and single, @empty gives nothing,
  // and @name gives --name followed by the content of inner. A doubled "@" loses one sign and
  // opens no file, so "@@x" arrives as "@x".
  auto result = parseWords({"@args", "@empty", "@name", "--list", "@@x", "@@@y"});
  EXPECT_EQ(finaliseAll(result), "");
  EXPECT_TRUE(root.verbose.value());
  EXPECT_EQ(root.single->name.value(), "from-inner");
  EXPECT_EQ(root.single->list.value(), (std::vector<std::string>{"@x", "@@y"}));

  result = parseWords({"single", "--name", "n", "@missing"});
  // The reader's exception does not escape from parse(); its text is raised at finalisation like
  // other problems.
  EXPECT_EQ(finaliseAll(result), "missing not found");

  result = parseWords({"@loop"});
  EXPECT_EQ(finaliseAll(result), "loop: argument files nested more than 16 levels deep");

  // Files naming several others stop at the file count long before 2^16 files are read.
  opened.clear();
  result = parseWords({"@fan0"});
  const std::string tooMany = finaliseAll(result);
  // The message starts with the name of the file where reading stopped, so only the rest is
  // compared.
  EXPECT_NE(tooMany.find(": more than 1000 argument files"), std::string::npos) << tooMany;
  // The limit must hold before the reader is called: 1000 files are opened and the next is refused
  // unopened.
  EXPECT_EQ(opened.size(), 1000u);

  // Not after "--", also when the "--" came from a file.
  opened.clear();
  // The file sep supplies "--" and "@args". From then on both the @args from the file and the one
  // from the line are plain words, so only sep is opened.
  result = parseWords({"run", "@sep", "@args"});
  EXPECT_EQ(finaliseAll(result), "");
  EXPECT_EQ(root.run->words.value(), (std::vector<std::string>{"@args", "@args"}));
  EXPECT_EQ(opened, (std::vector<std::string>{"sep"}));

  // Switched off: "@x" is an ordinary word.
  settings.argumentFile = nullptr;
  // With no reader set, the doubled "@" keeps both signs too.
  result = parseWords({"run", "@args", "@@x"});
  EXPECT_EQ(finaliseAll(result), "");
  EXPECT_EQ(root.run->words.value(), (std::vector<std::string>{"@args", "@@x"}));
}

TEST_F(ParseTest, HelpPageFitsTheTerminalWidth) {
  std::string help = renderHelp(*root.single, {"app", "single"});
  // The page shows the value rules: a list that may be empty has its metavar in brackets, one that
  // needs a word does not, and choices appear in their original spelling.
  EXPECT_EQ(help,
            "Usage: app single [OPTIONS]\n"
            "\n"
            "Takes single values\n"
            "\n"
            "Options:\n"
            "  --name text         The name\n"
            "  --number float\n"
            "  --list text...\n"
            "  --maybe [text]...\n"
            "  --level (low|High)\n"
            "  --counted text\n"
            "  -h, --help          Show this help and exit");
  std::string rootHelp = renderHelp(root, {"app"});
  EXPECT_EQ(rootHelp.find("--base-url"), std::string::npos);
  EXPECT_NE(rootHelp.find("Commands:\n  single  Takes single values\n  multi\n  run"),
            std::string::npos);
  EXPECT_NE(
      renderHelp(*root.run, {"app", "run"}).find("Usage: app run [OPTIONS] [--] [WORDS]...\n"),
      std::string::npos);

  const std::string longText =
      "A help text that is much longer than one line of the terminal and therefore has to be "
      "wrapped "
      "at blanks, with "
      "averyveryveryveryveryveryveryveryveryveryveryveryveryveryveryveryverylongword in it";
  // A word longer than the width cannot be broken at a blank, so a line over 50 bytes is accepted
  // only if it contains no blank.
  for (auto& line : wrapText(longText, 50)) {
    EXPECT_TRUE(line.size() <= 50 || line.find(' ') == std::string::npos) << line;
  }
  struct Wordy : Command {
    Wordy(std::string text) : Command("wordy"), m_text(std::move(text)) {}
    std::string help() const override { return m_text; }
    Option<std::optional<std::string>> option{
        *this, textOption("--an-option-with-a-rather-long-name").optional()};
    std::string m_text;
  } wordy(longText);
  std::istringstream lines(renderHelp(wordy, {"wordy"}));
  for (std::string line; std::getline(lines, line);) {
    // The limit applies to the whole page, including the row of the long option name and not just
    // the wrapped text.
    EXPECT_LE(line.size(), 79U) << line;
  }
}

TEST_F(ParseTest, ParserErrorsGoToTheirStreams) {
  printParserError(HelpRequest(*root.single, {"app", "single"}), terminal);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(out.str().rfind("Usage: app single [OPTIONS]\n", 0), 0U);
  EXPECT_EQ(err.str(), "");
  // Emptied so that the next check sees only what the next call writes.
  out.str("");
  printParserError(
      UsageError(*root.single, {"app", "single"}, {{Problem::Kind::MissingOption, "--name", {}}}),
      terminal);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(),
            "Usage: app single [OPTIONS]\n"
            "Try 'app single --help' for help.\n"
            "\n"
            "Error: missing option --name\n");
  err.str("");
  printParserError(MissingSubcommand(root, {"app"}), terminal);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str().rfind("Usage: app [OPTIONS] COMMAND [ARGS]...\n", 0), 0U);
}

}  // namespace
}  // namespace ostrevane::cli::parser
