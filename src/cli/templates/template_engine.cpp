/*
 * Renders a parsed template against a model, within bounds on steps and output. compileInline
 * pairs the parsed tree with a copy of the engine's helpers, and apply runs a Renderer over that
 * pair. The Renderer walks the tree recursively: a stack of contexts answers plain names and
 * "../", a pointer to the current data variables answers "@" names, and one step count and one
 * output string serve the whole walk. A failure leaves as an exception, so partly rendered text is
 * not returned.
 */
#include "cli/templates/template_engine.hpp"

#include <map>
#include <optional>

#include "cli/templates/handlebars_ast.hpp"

namespace ostrevane::cli::templates {

namespace {

using handlebars::Call;
using handlebars::Expression;
using handlebars::Node;
using handlebars::Program;
using Helpers = std::map<std::string, TemplateHelper, std::less<>>;

// Consulted by mustache in two cases: a call with parameters whose name no helper has, and a value
// that is absent or null. Without this helper the first case fails and the second writes nothing.
constexpr std::string_view kHelperMissing = "helperMissing";

// Text that a step reads or copies costs a step more for every so many bytes, so that long
// literals, names and parameters cannot make a step dear.
constexpr std::size_t kBytesPerStep = 64;

// The data variables (@index, @key, @first, @last) of the innermost #each.
struct Data {
  // Unset outside an #each, where the matching "@" name finds nothing.
  std::optional<TemplateValue> index;
  std::optional<TemplateValue> key;
  std::optional<TemplateValue> first;
  std::optional<TemplateValue> last;
};

// Good for one render: the output is moved out at the end, and neither the depth stack nor the
// step count is reset. Helpers, model and limits are held by reference and must outlive it.
class Renderer {
 public:
  Renderer(const Helpers& helpers, const TemplateValue& root, const RenderLimits& limits)
      : m_helpers(helpers), m_root(root), m_limits(limits) {}

  std::string render(const Program& program) {
    m_depths.push_back(&m_root);
    // The root is already on the stack, so renderProgram pushes nothing here and "../" at the top
    // level finds nothing.
    renderProgram(program, m_root, Data{});
    return std::move(m_out);
  }

 private:
  static std::string where(const Node& node) {
    return "inline:" + std::to_string(node.line) + ":" + std::to_string(node.column) + ": ";
  }

  [[noreturn]] static void failAt(const Node& node, const std::string& message) {
    throw TemplateError(where(node) + message);
  }

  // The value of a literal, made once for each literal of the template however often it is
  // evaluated (the map's elements stay where they are).
  const TemplateValue* literal(const Expression& expression) {
    // The key is the expression's address, which stays put because the tree is const during the
    // render. A literal in an #each body is thus built on the first pass and reused on the later
    // ones.
    auto found = m_literals.find(&expression);
    if (found != m_literals.end()) {
      return &found->second;
    }
    TemplateValue value;
    if (expression.kind == Expression::Kind::String) {
      value = TemplateValue(expression.literal);
    } else if (expression.kind == Expression::Kind::Number) {
      value = TemplateValue(TemplateValue::Number{expression.literal});
    } else {
      value = TemplateValue(expression.literal == "true");
    }
    return &m_literals.emplace(&expression, std::move(value)).first->second;
  }

  // Counts `count` steps of the work at `node`.
  void step(const Node& node, std::size_t count = 1) {
    // m_steps never passes maxSteps, so the subtraction cannot wrap, whereas adding `count` first
    // could. With a limit of 100 and 98 steps used, a count of 2 is accepted and 3 throws.
    if (count > m_limits.maxSteps - m_steps) {
      throw TemplateLimitError(
          TemplateLimitError::Bound::steps, m_limits.maxSteps,
          where(node) + "more than " + std::to_string(m_limits.maxSteps) + " steps");
    }
    m_steps += count;
  }

  // Adds `text` to the output, or fails without adding it when the output would pass its
  // limit.
  void write(const Node& node, std::string_view text) {
    // The same form of test as in step, resting on m_out never being longer than maxOutput. Text
    // that fills the limit exactly still fits.
    if (text.size() > m_limits.maxOutput - m_out.size()) {
      const std::size_t reached = m_out.size() + text.size();
      throw TemplateLimitError(TemplateLimitError::Bound::output, reached,
                               where(node) + "output of " + std::to_string(reached) +
                                   " bytes passes the limit of " +
                                   std::to_string(m_limits.maxOutput));
    }
    m_out += text;
  }

  void renderProgram(const Program& program, const TemplateValue& context, const Data& data) {
    // A new depth (for "../") only where the context changes, as the reference engine does.
    bool pushed = &context != m_depths.back();
    if (pushed) {
      m_depths.push_back(&context);
    }
    // Kept so that the outer #each has its own @index and the others back once an inner one is
    // done.
    const Data* saved = m_data;
    m_data = &data;
    for (const Node& node : program.body) {
      // Charged before the node is handled, so a comment or an empty content node counts as well.
      step(node);
      switch (node.kind) {
        case Node::Kind::Content:
          write(node, node.value);
          break;
        case Node::Kind::Comment:
          break;
        case Node::Kind::Mustache:
          mustache(node);
          break;
        case Node::Kind::Block:
          block(node);
          break;
      }
    }
    m_data = saved;
    if (pushed) {
      m_depths.pop_back();
    }
  }

  // The value an expression stands for; null when a path finds nothing.
  const TemplateValue* evaluate(const Node& node, const Expression& expression) {
    switch (expression.kind) {
      case Expression::Kind::String:
      case Expression::Kind::Number:
      case Expression::Kind::Boolean:
        // The division rounds down: a literal under 64 bytes adds nothing, one of 200 bytes adds
        // 3.
        step(node, expression.literal.size() / kBytesPerStep);
        return literal(expression);
      case Expression::Kind::Null:
      case Expression::Kind::Undefined:
        return nullptr;
      case Expression::Kind::Path:
        return lookup(node, expression);
    }
    return nullptr;
  }

  // Picks a start value, then descends one part at a time until the parts run out or one finds
  // nothing. For "@root.a" the start is the model, and `first` skips the part that named the
  // variable.
  const TemplateValue* lookup(const Node& node, const Expression& path) {
    const TemplateValue* value = nullptr;
    std::size_t first = 0;
    if (path.data) {
      const std::string& name = path.parts.empty() ? std::string() : path.parts[0];
      first = 1;
      const std::optional<TemplateValue>* variable = nullptr;
      if (name == "root") {
        value = &m_root;
      } else if (name == "index") {
        variable = &m_data->index;
      } else if (name == "key") {
        variable = &m_data->key;
      } else if (name == "first") {
        variable = &m_data->first;
      } else if (name == "last") {
        variable = &m_data->last;
      }
      if (variable != nullptr && variable->has_value()) {
        value = &**variable;
      }
    } else {
      // With the root and one item on the stack, "../" (parents 1) gives index 2 - 1 - 1 = 0, the
      // root. Two levels up would pass the bottom of the stack and find nothing.
      if (path.parents >= m_depths.size()) {
        return nullptr;
      }
      value = m_depths[m_depths.size() - 1 - path.parents];
    }
    for (std::size_t i = first; i < path.parts.size() && value != nullptr; ++i) {
      // A look-up through an object compares names one by one: a step for each.
      const TemplateValue::Object* object = value->asObject();
      // For example, a 130-byte name looked up in an object of 40 members costs 40 * (1 + 2) = 120
      // steps.
      step(node,
           (object != nullptr ? object->size() : 1) * (1 + path.parts[i].size() / kBytesPerStep));
      value = member(*value, path.parts[i]);
    }
    return value;
  }

  static const TemplateValue* member(const TemplateValue& value, const std::string& name) {
    // List elements are reached by decimal position: in a list of 3, "2" gives the last element,
    // while "3" and "length" find nothing. Accepting at most 9 digits keeps std::stoul within
    // range.
    if (const TemplateValue::List* list = value.asList()) {
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos ||
          name.size() > 9) {
        return nullptr;
      }
      std::size_t index = std::stoul(name);
      return index < list->size() ? &(*list)[index] : nullptr;
    }
    return value.member(name);
  }

  const TemplateHelper* helper(std::string_view name) const {
    auto found = m_helpers.find(name);
    return found == m_helpers.end() ? nullptr : &found->second;
  }

  TemplateValue callHelper(const Node& node, std::string_view name, const TemplateHelper& body) {
    // The values themselves are not copied: a parameter may be the whole environment.
    static const TemplateValue kNull;
    std::vector<const TemplateValue*> params;
    for (const Expression& param : node.call.params) {
      const TemplateValue* value = evaluate(node, param);
      params.push_back(value != nullptr ? value : &kNull);
      // A helper may read its parameters' text.
      if (value != nullptr && value->asText() != nullptr) {
        step(node, value->asText()->size() / kBytesPerStep);
      }
    }
    // The first parameter becomes the helper's context, so {{random 5}} hands it 5. A call without
    // parameters gets the context being rendered.
    const TemplateValue& context = params.empty() ? *m_depths.back() : *params.front();
    try {
      return body(HelperCall{name, context, params, node.source});
    } catch (const TemplateError&) {
      throw;
    } catch (const std::exception& error) {
      // Gives the helper's failure this tag's position and makes it a TemplateError; one that is a
      // TemplateError already passes through unchanged above.
      failAt(node, error.what());
    }
  }

  // Helpers come first, so a registered helper hides a variable of the same name. {{./name}} still
  // reads the variable, because isHelperName is false for a scoped path.
  void mustache(const Node& node) {
    const Call& call = node.call;
    std::string text;
    const TemplateHelper* named = call.head.isHelperName() ? helper(call.head.parts[0]) : nullptr;
    const TemplateHelper* missing = helper(kHelperMissing);
    if (named != nullptr) {
      text = callHelper(node, call.head.parts[0], *named).toText();
    } else if (!call.params.empty()) {
      // Only the last part of a dotted name goes into the message or to the handler: "b" for a.b.
      std::string name = call.head.parts.empty() ? std::string() : call.head.parts.back();
      if (missing == nullptr) {
        failAt(node, "Missing helper: \"" + name + "\"");
      }
      text = callHelper(node, name, *missing).toText();
    } else {
      const TemplateValue* value = evaluate(node, call.head);
      if (value == nullptr || value->isNull()) {
        if (missing != nullptr) {
          text = callHelper(node, call.head.parts.empty() ? "" : call.head.parts.back(), *missing)
                     .toText();
        }
      } else {
        text = value->toText();
      }
    }
    // Escaping comes before write, so the output limit counts the escaped bytes: a single "&"
    // counts as 5.
    write(node, node.escaped ? escapeHtml(text) : text);
  }

  // Relies on the tree giving each block a name and at least one parameter. A name other than if,
  // unless and with is rendered as #each.
  void block(const Node& node) {
    const std::string& name = node.call.head.parts[0];
    const TemplateValue* value = evaluate(node, node.call.params.front());
    // These refer to the context and the data variables themselves, not to slots of m_depths, so
    // they stay valid when a nested body makes the stack grow.
    const TemplateValue& context = *m_depths.back();
    const Data& data = *m_data;
    auto otherwise = [&] {
      if (node.inverse) {
        renderProgram(*node.inverse, context, data);
      }
    };
    bool truthy = value != nullptr && value->truthy();
    if (name == "if" || name == "unless") {
      // For #unless the comparison turns round: a falsy value gives false == false and renders the
      // body.
      if (truthy == (name == "if")) {
        renderProgram(*node.program, context, data);
      } else {
        otherwise();
      }
    } else if (name == "with") {
      // #with renders with a zero too; only "empty" values take the else branch.
      bool empty = !truthy && !(value != nullptr && value->asNumber() != nullptr);
      if (empty) {
        otherwise();
      } else {
        // `value` is not null here, as both ways of being non-empty require it.
        renderProgram(*node.program, *value, data);
      }
    } else {
      each(node, value, otherwise);
    }
  }

  // Renders the body for each list element or object member in stored order. When no pass was
  // made, because the list or object is empty or the value is missing or of another type, the else
  // branch is rendered instead.
  template <class Otherwise>
  void each(const Node& node, const TemplateValue* value, Otherwise otherwise) {
    std::size_t count = 0;
    auto item = [&](const TemplateValue& element, TemplateValue key, std::size_t index,
                    std::size_t size) {
      // A pass counts even when its body is empty: an #each nested deep writes nothing but
      // still goes round.
      const std::string* name = key.asText();
      // The key's length has to be read here, before `key` is moved into the data variables.
      step(node, 1 + (name != nullptr ? name->size() / kBytesPerStep : 0));
      // Each pass sets all four, so nothing is taken from the enclosing #each.
      Data data;
      data.index = TemplateValue(TemplateValue::Number{std::to_string(index)});
      data.key = std::move(key);
      data.first = TemplateValue(index == 0);
      // With 3 elements this holds at index 2; a lone element is both first and last.
      data.last = TemplateValue(index + 1 == size);
      renderProgram(*node.program, element, data);
      ++count;
    };
    if (value != nullptr) {
      if (const TemplateValue::List* list = value->asList()) {
        for (std::size_t i = 0; i < list->size(); ++i) {
          item((*list)[i], TemplateValue(TemplateValue::Number{std::to_string(i)}), i,
               list->size());
        }
      } else if (const TemplateValue::Object* object = value->asObject()) {
        for (std::size_t i = 0; i < object->size(); ++i) {
          item((*object)[i].second, TemplateValue((*object)[i].first), i, object->size());
        }
      }
    }
    if (count == 0) {
      otherwise();
    }
  }

  const Helpers& m_helpers;
  const TemplateValue& m_root;
  // Innermost context last. It is never empty once render has begun, which the calls of back()
  // rely on.
  std::vector<const TemplateValue*> m_depths;
  const Data* m_data = nullptr;
  const RenderLimits& m_limits;
  std::size_t m_steps = 0;
  std::map<const Expression*, TemplateValue> m_literals;
  std::string m_out;
};

}  // namespace

// Works byte by byte; the bytes of a multi-byte UTF-8 character match no case and are copied. Text
// that is escaped already is escaped again: "&lt;" becomes "&amp;lt;".
std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#x27;";
        break;
      case '`':
        out += "&#x60;";
        break;
      case '=':
        out += "&#x3D;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

CompiledTemplate::CompiledTemplate(
    std::shared_ptr<const handlebars::Program> program,
    std::shared_ptr<const std::map<std::string, TemplateHelper, std::less<>>> helpers)
    : m_program(std::move(program)), m_helpers(std::move(helpers)) {}

// Steps and output start from zero in each call, so the limits bound one application and not the
// sum of several.
std::string CompiledTemplate::apply(const TemplateValue& model, const RenderLimits& limits) const {
  return Renderer(*m_helpers, model, limits).render(*m_program);
}

TemplateEngine::TemplateEngine() : m_helpers(std::make_shared<Helpers>()) {}

// Registering a name again replaces the earlier helper.
TemplateEngine& TemplateEngine::registerHelper(std::string name, TemplateHelper helper) {
  (*m_helpers)[std::move(name)] = std::move(helper);
  return *this;
}

CompiledTemplate TemplateEngine::compileInline(std::string_view text) const {
  // A malformed template fails here with a TemplateError, before the helpers are copied.
  std::shared_ptr<const Program> program = handlebars::parseTemplate(text);
  // The template keeps the helpers registered so far, whatever is registered later.
  return CompiledTemplate(std::move(program), std::make_shared<const Helpers>(*m_helpers));
}

}  // namespace ostrevane::cli::templates
