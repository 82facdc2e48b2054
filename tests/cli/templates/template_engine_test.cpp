/*
 * Checks a template engine by compiling template strings and comparing the rendered text, or the
 * error raised, with what is expected. One test sends a shared list of templates and models to
 * Handlebars under Node, as JSON, and wants the same bytes back from the engine. The others state
 * their expectations directly: what helpers receive, how missing values are handled, which
 * templates fail to compile and where rendering hits its bounds. Small converters above the tests
 * carry models and results between the two engines.
 */
#include "cli/templates/template_engine.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "support/temp_dir.hpp"

namespace ostrevane::cli::templates {
namespace {

using Object = TemplateValue::Object;
using List = TemplateValue::List;

// The number is held as the text it was written with, so json() can emit it unchanged.
TemplateValue number(const char* text) { return TemplateValue(TemplateValue::Number{text}); }

// Uses a new engine with nothing registered on it and the default limits, so a helper registered
// in one test cannot affect what is rendered here.
std::string render(const std::string& text, const TemplateValue& model) {
  return TemplateEngine().compileInline(text).apply(model);
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Where plain char is signed, the UTF-8 byte 0xC3 would be negative and pass the test for
    // being below 0x20; the cast makes it 195.
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      // Six characters of escape and the terminating null take 7 of the 8 bytes.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
      out += buffer;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Tries each kind in turn and calls itself for the members of lists and objects. Number text is
// written bare and strings are quoted, so the number 0 and the string "0" stay different for the
// reference engine, which matters for truth tests.
std::string json(const TemplateValue& value) {
  if (value.isNull()) {
    return "null";
  }
  if (const bool* flag = value.asBool()) {
    return *flag ? "true" : "false";
  }
  if (const auto* n = value.asNumber()) {
    return n->text;
  }
  if (const std::string* text = value.asText()) {
    return jsonString(*text);
  }
  std::string out;
  if (const List* list = value.asList()) {
    for (const auto& item : *list) {
      // An empty out marks the first item, which gets no comma. Even an empty string item adds two
      // quotes, so the second item sees a non-empty out.
      out += (out.empty() ? "" : ",") + json(item);
    }
    return "[" + out + "]";
  }
  // The pointer is dereferenced without a test, so this has to come after the other kinds have
  // returned. A new kind of value needs its own branch above.
  for (const auto& [key, member] : *value.asObject()) {
    out += (out.empty() ? "" : ",") + jsonString(key) + ":" + json(member);
  }
  return "{" + out + "}";
}

// Turns two hex digits at a time into one byte, so "6f6b" gives "ok". Empty input gives an empty
// string, a single digit left at the end is ignored, and std::stoi throws on a pair that does not
// start with a hex digit.
std::string fromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

// The same model goes to the reference engine as JSON and to render() directly, so it has to be
// expressible in both forms.
struct OracleCase {
  std::string text;
  TemplateValue model;
};

// Templates on which our engine and the reference engine must agree byte for byte.
std::vector<OracleCase> oracleCases() {
  // Holds the characters whose escaping is compared, so the double, triple and ampersand tags can
  // be told apart in one value.
  const TemplateValue specials("a&b<c>d\"e'f`g=h");
  const Object people = {
      {"title", "People & <friends>"},
      {"people", List{Object{{"name", "Ann"}, {"tags", List{"x", "y"}}},
                      Object{{"name", "Bob"}, {"tags", List{}}}}},
      {"flags", Object{{"on", true},
                       {"off", false},
                       {"zero", number("0")},
                       {"empty", ""},
                       {"none", TemplateValue()}}},
      {"map", Object{{"k1", "v1"}, {"k2", "v=2"}}},
      {"special", specials},
  };
  return {
      {"{{special}}|{{{special}}}|{{&special}}", people},
      {"& < > \" ' ` = outside tags stay", people},
      {"{{title}} {{map.k2}} {{map/k1}} {{this.title}} {{./title}} {{[title]}}", people},
      {"{{#each people}}{{@index}}:{{name}}{{#each "
       "tags}}[{{@index}}{{this}}{{@first}}{{@last}}]{{else}}-{{/each}};"
       "{{/each}}",
       people},
      {"{{#each map}}{{@key}}={{.}}({{@index}}){{/each}}", people},
      {"{{#each people}}{{#with this}}{{name}}/{{../title}}/{{@root.title}}{{/with}} {{/each}}",
       people},
      {"{{#if flags.on}}on{{else}}off{{/if}} {{#if flags.off}}1{{else}}2{{/if}} {{#if "
       "flags.zero}}z{{/if}}"
       "{{#if flags.empty}}e{{/if}}{{#if flags.none}}n{{/if}}{{#unless flags.off}}u{{/unless}}"
       "{{#if people}}p{{/if}}{{#if flags}}f{{/if}}",
       people},
      {"{{#with map}}{{k1}}{{else}}none{{/with}}{{#with missing}}x{{else}}none{{/with}}", people},
      {"{{#each flags.nothing}}x{{else}}empty{{/each}}{{#each title}}x{{else}}string{{/each}}",
       people},
      {"a {{~title~}} b\n  {{~special}}  \n {{map.k1~}}  \n end", people},
      {"list:\n  {{#each people}}\n  - {{name}}\n  {{/each}}\ndone\n", people},
      {"{{#if flags.on}}\n  yes\n{{else}}\n  no\n{{/if}}\n", people},
      {"  {{#if flags.off}}  \n  x\n  {{else}}  \n  y\n  {{/if}}  \nz", people},
      {"{{#each people~}}\n   {{name}}  \n{{~/each}}", people},
      {"{{#if flags.on~}} A {{~else~}} B {{~/if}}|{{#if flags.off~}} A {{~else~}} B {{~/if}}",
       people},
      {"{{! a comment }}x{{!-- a }} comment --}}y\n  {{! standalone }}\nz {{~! strip ~}} w",
       people},
      {"{{#if flags.on}}{{#each people}}{{#if tags}}{{#each "
       "tags}}{{.}}{{/each}}{{else}}none{{/if}}{{/each}}{{/if}}",
       people},
      {"\\{{title}} {{title}} \\\\{{title}}", people},
      {"{{missing}}[{{missing.deep}}]{{flags.none}}", people},
      {"{{people}} {{map}} {{flags.on}} {{flags.zero}}", people},
      {"{{#each people}}\r\n  {{#if tags}}\r\n    {{name}}\r\n  {{else}}\r\n    none\r\n  "
       "{{/if}}\r\n{{/each}}\r\n",
       people},
      {"{{#with map}}{{#each ../people}}{{../k1}}{{name}}{{#each "
       "tags}}{{../name}}{{../../k2}}{{/each}}{{/each}}"
       "{{/with}}",
       people},
      {"{{#each map}}{{@key}}{{#if @first}}F{{/if}}{{#if @last}}L{{/if}} {{/each}}", people},
      {"", people},
      {"no tags at all\r\n  ", people},
      {"{{ title }} {{~ map.k1 ~}} {{{ special }}}", people},
      {"\xC3\xA9\xE2\x80\xA8 {{~title}}\xC2\xA0{{~map.k1~}}\xE3\x80\x80x", people},
  };
}

// Returns the first candidate that exists, or an empty path, which the caller takes as a reason to
// skip.
std::filesystem::path findNode() {
  for (const char* candidate : {"/usr/bin/node", "/usr/bin/nodejs", "/usr/local/bin/node"}) {
    if (std::filesystem::exists(candidate)) {
      return candidate;
    }
  }
  return {};
}

TEST(TemplateEngineTest, AgreesWithTheReferenceImplementation) {
  const std::filesystem::path node = findNode();
  const std::filesystem::path module = "/usr/share/nodejs/handlebars";
  if (node.empty() || !std::filesystem::exists(module)) {
    GTEST_SKIP() << "node or the handlebars module is not installed";
  }
  testing::TempDir dir;
  std::string input = "[";
  const auto cases = oracleCases();
  for (const auto& c : cases) {
    // The input already holds the opening bracket, so a size above 1 means a case came before this
    // one and a comma is due.
    input += (input.size() > 1 ? "," : "") + std::string("[") + jsonString(c.text) + "," +
             json(c.model) + "]";
  }
  dir.write("cases.json", input + "]");
  // The script prints one line per case, in order. Results and error messages are in hex because
  // rendered text can contain newlines, which would otherwise break the match between lines and
  // cases. A failing template is reported on its own line and the script goes on.
  dir.write("oracle.js",
            "const Handlebars = require('" + module.string() +
                "');\n"
                "const cases = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));\n"
                "for (const [text, model] of cases) {\n"
                "  try { console.log('ok ' + "
                "Buffer.from(Handlebars.compile(text)(model)).toString('hex')); }\n"
                "  catch (e) { console.log('error ' + Buffer.from(e.message).toString('hex')); }\n"
                "}\n");
  std::string command = node.string() + " " + (dir.path() / "oracle.js").string() + " " +
                        (dir.path() / "cases.json").string();
  // The owner closes the pipe on each way out, including the early returns of the ASSERT macros;
  // unique_ptr does not call its deleter on null.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) {
    output.append(buffer, n);
  }
  std::vector<std::string> lines;
  // With no newline left, end is npos: substr then takes the rest and start jumps to the end.
  // Output that ends in a newline gives no empty last line.
  for (std::size_t start = 0; start < output.size();) {
    std::size_t end = output.find('\n', start);
    lines.push_back(output.substr(start, end - start));
    start = end == std::string::npos ? output.size() : end + 1;
  }
  // This must stop the test when it fails, since the loop below indexes lines by case number. It
  // also catches a script that died before printing.
  ASSERT_EQ(lines.size(), cases.size()) << output;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    // The message is built only if the assertion fails, when the line starts with "error " and its
    // hex begins at 6. A case that renders to nothing prints just "ok ", and substr(3) of that is
    // a valid empty string.
    ASSERT_EQ(lines[i].rfind("ok ", 0), 0U) << fromHex(lines[i].substr(6));
    EXPECT_EQ(render(cases[i].text, cases[i].model), fromHex(lines[i].substr(3)));
  }
}

TEST(TemplateEngineTest, HelpersGetTheirParametersAndTheTagText) {
  TemplateEngine engine;
  std::vector<std::string> seen;
  // Spells out what the helper was given: name, context, then each parameter after a bar. Null is
  // written as a word so that it differs from an empty string.
  engine.registerHelper("show", [&](const HelperCall& call) {
    std::string text = std::string(call.name) + "(" + call.context.toText();
    for (const auto& param : call.params) {
      text += "|" + (param->isNull() ? std::string("null") : param->toText());
    }
    // Builds a string of its own from the tag text, so it can still be checked after rendering has
    // ended.
    seen.emplace_back(call.block);
    return TemplateValue(text + ")");
  });
  const Object model = {{"env", Object{{"A", "a<"}}}, {"n", "7"}};
  // Without parameters the context is the surrounding model, an object, hence its text form. With
  // parameters, as the next checks show, the context is the first one, so 16 appears twice.
  EXPECT_EQ(engine.compileInline("{{show}}").apply(model), "show([object Object])");
  EXPECT_EQ(engine.compileInline("{{show 16 -5 1.5 \"x\\\"y\" 'q' true null env.A env.NONE n}}")
                .apply(model),
            "show(16|16|-5|1.5|x&quot;y|q|true|null|a&lt;|null|7)");
  // Triple braces leave the helper's result unescaped, and the recorded tag text keeps all three
  // braces.
  EXPECT_EQ(engine.compileInline("{{{show env.A}}}").apply(model), "show(a<|a<)");
  EXPECT_EQ(seen.back(), "{{{show env.A}}}");
}

TEST(TemplateEngineTest, MissingValuesCallHelperMissingWithTheTag) {
  TemplateEngine engine;
  // The return type is spelled out because the body only throws and would otherwise be deduced as
  // void.
  engine.registerHelper("helperMissing", [](const HelperCall& call) -> TemplateValue {
    throw std::invalid_argument("Missing key " + std::string(call.block) + ".");
  });
  const Object model = {{"env", Object{{"SET", ""}, {"X", "x"}}}};
  // A variable set to an empty string is not missing, and #if may test an unset one without
  // calling the handler, so just the x is left.
  auto compiled = engine.compileInline("{{env.SET}}{{env.X}}{{#if env.UNSET}}no{{/if}}");
  EXPECT_EQ(compiled.apply(model), "x");
  for (std::string text :
       {"{{env.UNSET}}", " {{~ evn.HOME }}", "{{{env.UNSET}}}", "{{nohelper 1}}"}) {
    try {
      engine.compileInline("line one\n" + text).apply(model);
      ADD_FAILURE() << text;
    } catch (const TemplateError& error) {
      // The reported tag starts at its braces: the blank before it is not part of it, though the
      // tilde inside is.
      std::string trimmed = text.substr(text.find('{'));
      EXPECT_NE(std::string(error.what()).find("Missing key " + trimmed + "."), std::string::npos)
          << error.what();
      EXPECT_EQ(std::string(error.what()).rfind("inline:2:", 0), 0U) << error.what();
    }
  }
  // Without a registered handler: nothing for a value, an error for a helper call.
  EXPECT_EQ(render("[{{env.UNSET}}]", model), "[]");
  EXPECT_THROW(render("{{nohelper 1}}", model), TemplateError);
}

TEST(TemplateEngineTest, BadOrUnsupportedTemplatesFailToCompile) {
  struct Case {
    std::string text;
    std::string message;
  };
  // One block more than the 100 allowed. None is closed, so the depth has to be reported before
  // the end of the text is reached.
  std::string deep;
  for (int i = 0; i < 101; ++i) {
    deep += "{{#if a}}";
  }
  // Messages are matched as substrings, so a position is checked just where one is given. In the
  // case expecting 2:7, the tag takes columns 1 to 5 and the two-byte é counts once as column 6;
  // counting bytes would give 8.
  const Case cases[] = {
      {"{{a", "inline:1:1: unclosed tag"},
      {"x\n {{#if a}}x", "inline:2:2: unclosed block {{#if a}}"},
      // Positions after earlier tags and lines, columns in code points.
      {"{{a}}\u00e9\n{{b}}\n  x\u00e9 {{#if c}}", "inline:3:6: unclosed block {{#if c}}"},
      {"{{a}}\n{{b}}\u00e9{{", "inline:2:7: unclosed tag"},
      {"{{/if}}", "closing tag without a block"},
      {"{{#if a}}{{/with}}", "if doesn't match with"},
      {"{{#if}}{{/if}}", "#if requires exactly one argument"},
      {"{{#if a b}}{{/if}}", "#if requires exactly one argument"},
      {"{{#each}}{{/each}}", "Must pass iterator to #each"},
      {"{{else}}", "{{else}} outside a block"},
      {"{{#if a}}{{else}}{{else}}{{/if}}", "a second {{else}}"},
      {"{{{a}}", "expected }}} to close the tag"},
      {"{{!-- never closed }}", "unclosed comment"},
      {"{{}}", "expected an expression"},
      {"{{a!b}}", "unexpected character '!'"},
      {"{{\"open}}", "unclosed tag"},
      {"{{x \"a\"b}}", "unexpected text after a string"},
      {"{{foo/../bar}}", "invalid path"},
      {"{{> partial}}", "unsupported template feature: partials"},
      {"{{#> layout}}{{/layout}}", "unsupported template feature: partial blocks"},
      {"{{a (b c)}}", "unsupported template feature: sub-expressions"},
      {"{{a key=value}}", "unsupported template feature: hash arguments"},
      {"{{#each l as |x|}}{{/each}}", "unsupported template feature: block parameters"},
      {"{{#random}}{{/random}}", "unsupported template feature: block helper 'random'"},
      {"{{^a}}{{/a}}", "unsupported template feature: inverse sections"},
      {"{{#if a}}{{else if b}}{{/if}}", "unsupported template feature: chained else"},
      {"{{{{raw}}}}{{{{/raw}}}}", "unsupported template feature: raw blocks"},
      {"{{* decorator}}", "unsupported template feature: decorators"},
      {"{{#each l}}{{#each m}}{{@../index}}{{/each}}{{/each}}",
       "unsupported template feature: parent data paths"},
      {deep, "blocks nested more than 100 deep"},
  };
  for (const auto& c : cases) {
    // Compiling alone has to fail, as no model is applied. A template that compiles is recorded as
    // a failure and the loop moves on to the next.
    try {
      TemplateEngine().compileInline(c.text);
      ADD_FAILURE() << c.text;
    } catch (const TemplateError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.text << " -> " << error.what();
    }
  }
}

TEST(TemplateEngineTest, RenderingStopsAtTheFirstBoundPassed) {
  const Object model = {{"l", List{"ab", "ab", "ab"}}, {"n", List(60, TemplateValue("x"))}};
  const auto compiled = TemplateEngine().compileInline("{{#each l}}-{{this}}{{/each}}");
  // Each pass writes "-" and "ab", 3 bytes, so three passes make exactly 9: reaching the limit is
  // allowed, passing it is not.
  EXPECT_EQ(compiled.apply(model, RenderLimits{.maxOutput = 9}), "-ab-ab-ab");
  try {
    // Two passes write 6 bytes and the third dash makes 7; the last "ab" would bring it to 9, past
    // 8. The error points at the tag that writes it, in column 13 after the 11 characters of the
    // #each tag and the dash.
    compiled.apply(model, RenderLimits{.maxOutput = 8});
    ADD_FAILURE() << "rendered";
  } catch (const TemplateLimitError& error) {
    EXPECT_EQ(error.bound(), TemplateLimitError::Bound::output);
    EXPECT_EQ(error.reached(), 9U);
    EXPECT_STREQ(error.what(), "inline:1:13: output of 9 bytes passes the limit of 8");
  }
  // An #each that writes nothing still counts its passes: 60^6 of them here.
  std::string deep;
  for (int i = 0; i < 6; ++i) {
    // Wraps from the inside out. The list is reached through @root because inside an #each the
    // context is the current item, a plain string here.
    deep = "{{#each @root.n}}" + deep + "{{/each}}";
  }
  try {
    TemplateEngine().compileInline(deep).apply(model);
    ADD_FAILURE() << "rendered";
  } catch (const TemplateLimitError& error) {
    EXPECT_EQ(error.bound(), TemplateLimitError::Bound::steps);
    // For steps, reached() gives the limit itself, whereas for output it gives the size that went
    // past the limit.
    EXPECT_EQ(error.reached(), RenderLimits::kDefaultMaxSteps);
    EXPECT_NE(std::string(error.what()).find(": more than 1000000 steps"), std::string::npos)
        << error.what();
  }
}

// The step bound at a small limit, where a template that passes it would still end at once
// without one: three #each over 30 items nested make 27,000 passes, against a limit of 1,000;
// one of them alone keeps well within it.
TEST(TemplateEngineTest, TheStepBoundStopsNestedLoopsAtASmallLimit) {
  const Object model = {{"n", List(30, TemplateValue("x"))}};
  const RenderLimits limits{.maxSteps = 1000};
  EXPECT_EQ(TemplateEngine().compileInline("{{#each n}}{{this}}{{/each}}").apply(model, limits),
            std::string(30, 'x'));
  const std::string nested =
      "{{#each n}}{{#each @root.n}}{{#each @root.n}}{{this}}{{/each}}{{/each}}{{/each}}";
  try {
    const std::string out = TemplateEngine().compileInline(nested).apply(model, limits);
    // Reports the size rather than the text, which would be 27,000 characters long if the bound
    // did not hold.
    ADD_FAILURE() << "rendered " << out.size() << " bytes";
  } catch (const TemplateLimitError& error) {
    EXPECT_EQ(error.bound(), TemplateLimitError::Bound::steps);
    EXPECT_EQ(error.reached(), 1000U);
    EXPECT_NE(std::string(error.what()).find(": more than 1000 steps"), std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace ostrevane::cli::templates
