/*
 * Trims the content nodes of a parsed template in place, walking the tree depth first. A block's
 * inner programs are finished before the block reports, through StripInfo, how it looks from
 * outside; the enclosing program then trims the text on either side of it. Whether a tag stands
 * alone on its line is judged on a content node's `original`, while trimming rewrites `value`, so
 * an earlier trim cannot change a later judgement. The stripped marks keep a line trim from
 * following a trim that already removed something on the same side.
 */
#include "cli/templates/handlebars_whitespace.hpp"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "text/utf8.hpp"

namespace ostrevane::cli::templates::handlebars {

namespace {

// White space as the reference engine's regular expressions see it (JavaScript's \s).
bool isJsSpace(char32_t c) {
  switch (c) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case U'\u00A0':
    case U'\u1680':
    case U'\u2028':
    case U'\u2029':
    case U'\u202F':
    case U'\u205F':
    case U'\u3000':
    case U'\uFEFF':
      return true;
    default:
      return c >= U'\u2000' && c <= U'\u200A';
  }
}

// Length in bytes of the white-space prefix of `text`.
std::size_t spacePrefix(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    if (!isJsSpace(text::decodeNext(text, next))) {
      break;
    }
    pos = next;
  }
  return pos;
}

// Empty text counts as all white space, so a line break at the very edge of a text passes the two
// tests below.
bool allSpace(std::string_view text) { return spacePrefix(text) == text.size(); }

// Start of the white-space suffix of `text`.
std::size_t spaceSuffixStart(std::string_view text) {
  // Scans forward because a character can take several bytes. `start` marks where the current run
  // of white space began and goes back to the end at any other character: for "a b  " it is 1 at
  // the first blank, 5 at the b and finally 3.
  std::size_t start = text.size();
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t at = pos;
    bool space = isJsSpace(text::decodeNext(text, pos));
    if (!space) {
      start = text.size();
    } else if (start == text.size()) {
      start = at;
    }
  }
  return start;
}

// A line break followed by nothing but white space: /\r?\n\s*?$/
bool endsWithBreakAndSpace(std::string_view text) {
  std::size_t lastBreak = text.rfind('\n');
  return lastBreak != std::string_view::npos && allSpace(text.substr(lastBreak + 1));
}

// Nothing but white space and then a line break: /^\s*?\r?\n/
bool startsWithSpaceAndBreak(std::string_view text) {
  std::size_t firstBreak = text.find('\n');
  // A '\r' before the break is itself white space, so CR LF needs no case of its own.
  return firstBreak != std::string_view::npos && allSpace(text.substr(0, firstBreak));
}

class WhitespaceControl {
 public:
  // What a node reports to the program around it: `open` and `close` ask for a full strip on its
  // left and right, and the standalone flags say that its inner side allows a line trim. The
  // program still has to test the outer side.
  struct StripInfo {
    bool valid = false;
    bool open = false;
    bool close = false;
    bool openStandalone = false;
    bool closeStandalone = false;
    bool inlineStandalone = false;
  };

  void program(Program& program, bool isRoot) {
    auto& body = program.body;
    for (std::size_t i = 0; i < body.size(); ++i) {
      StripInfo strip = accept(body[i]);
      if (!strip.valid) {
        continue;
      }
      bool prevSpace = isPrevWhitespace(body, i, isRoot);
      bool nextSpace = isNextWhitespace(body, i, isRoot);
      bool openStandalone = strip.openStandalone && prevSpace;
      bool closeStandalone = strip.closeStandalone && nextSpace;
      bool inlineStandalone = strip.inlineStandalone && prevSpace && nextSpace;
      if (strip.close) {
        omitRight(body, i, true);
      }
      if (strip.open) {
        omitLeft(body, i, true);
      }
      if (inlineStandalone) {
        omitRight(body, i, false);
        omitLeft(body, i, false);
      }
      Node& current = body[i];
      // In "a\n  {{#if x}}\n  b\n  {{/if}}\nc" both tags are alone: the body becomes "  b\n", the
      // text before it "a\n" and the text after it "c", so a true x gives "a\n  b\nc".
      if (openStandalone) {
        omitRight(current.program->body, std::nullopt, false);
        omitLeft(body, i, false);
      }
      if (closeStandalone) {
        omitRight(body, i, false);
        omitLeft((current.inverse ? current.inverse : current.program)->body, std::nullopt, false);
      }
    }
  }

 private:
  StripInfo accept(Node& node) {
    StripInfo info;
    switch (node.kind) {
      case Node::Kind::Content:
        return info;
      case Node::Kind::Mustache:
        info.valid = true;
        info.open = node.strip.open;
        info.close = node.strip.close;
        return info;
      case Node::Kind::Comment:
        info.valid = true;
        info.inlineStandalone = true;
        info.open = node.strip.open;
        info.close = node.strip.close;
        return info;
      case Node::Kind::Block:
        return block(node);
    }
    return info;
  }

  StripInfo block(Node& node) {
    program(*node.program, false);
    if (node.inverse) {
      program(*node.inverse, false);
    }
    auto& body = node.program->body;
    StripInfo info;
    info.valid = true;
    // From outside a block acts as one tag, whose left side is that of the opening tag and whose
    // right side is that of the closing tag. The inner sides are handled below.
    info.open = node.openStrip.open;
    info.close = node.closeStrip.close;
    // An empty body fails both tests, as the opening and closing tags then touch on one line.
    info.openStandalone = isNextWhitespace(body, std::nullopt, false);
    info.closeStandalone =
        isPrevWhitespace((node.inverse ? node.inverse : node.program)->body, std::nullopt, false);
    if (node.openStrip.close) {
      omitRight(body, std::nullopt, true);
    }
    if (node.inverse) {
      auto& inverse = node.inverse->body;
      if (node.inverseStrip.open) {
        omitLeft(body, std::nullopt, true);
      }
      if (node.inverseStrip.close) {
        omitRight(inverse, std::nullopt, true);
      }
      if (node.closeStrip.open) {
        omitLeft(inverse, std::nullopt, true);
      }
      // The else tag is alone on its line: the blanks before it and the break after it go, and the
      // break that ends the line above stays.
      if (isPrevWhitespace(body, std::nullopt, false) &&
          isNextWhitespace(inverse, std::nullopt, false)) {
        omitLeft(body, std::nullopt, false);
        omitRight(inverse, std::nullopt, false);
      }
    } else if (node.closeStrip.open) {
      omitLeft(body, std::nullopt, true);
    }
    return info;
  }

  // `i` absent: the end of the body (the reference's "undefined" index and root flag).
  static bool isPrevWhitespace(const std::vector<Node>& body, std::optional<std::size_t> i,
                               bool isRoot) {
    std::size_t index = i.value_or(body.size());
    // The start of the template also starts a line, but the start of a block's body follows the
    // opening tag on the same line.
    if (index == 0) {
      return isRoot;
    }
    const Node& prev = body[index - 1];
    if (prev.kind != Node::Kind::Content) {
      return false;
    }
    // Blanks without a break are enough only in the template's first node. "  {{#if a}}" passes,
    // but in "{{x}}  {{#if a}}" the blanks follow another tag, so a break is required.
    bool sibling = index >= 2;
    if (sibling || !isRoot) {
      return endsWithBreakAndSpace(prev.original);
    }
    return allSpace(prev.original) || endsWithBreakAndSpace(prev.original);
  }

  static bool isNextWhitespace(const std::vector<Node>& body, std::optional<std::size_t> i,
                               bool isRoot) {
    std::size_t index = i ? *i + 1 : 0;
    if (index >= body.size()) {
      return isRoot;
    }
    const Node& next = body[index];
    if (next.kind != Node::Kind::Content) {
      return false;
    }
    // The mirror case: blanks without a break are enough only in the template's last node, where
    // the end of the text ends the line.
    bool sibling = index + 1 < body.size();
    if (sibling || !isRoot) {
      return startsWithSpaceAndBreak(next.original);
    }
    return allSpace(next.original) || startsWithSpaceAndBreak(next.original);
  }

  static void omitRight(std::vector<Node>& body, std::optional<std::size_t> i, bool multiple) {
    std::size_t index = i ? *i + 1 : 0;
    if (index >= body.size() || body[index].kind != Node::Kind::Content) {
      return;
    }
    Node& current = body[index];
    if (!multiple && current.rightStripped) {
      return;
    }
    std::size_t cut = 0;
    if (multiple) {
      cut = spacePrefix(current.value);
    } else {
      // /^[ \t]*\r?\n?/
      while (cut < current.value.size() &&
             (current.value[cut] == ' ' || current.value[cut] == '\t')) {
        ++cut;
      }
      if (cut < current.value.size() && current.value[cut] == '\r' &&
          cut + 1 < current.value.size() && current.value[cut + 1] == '\n') {
        cut += 2;
      } else if (cut < current.value.size() && current.value[cut] == '\n') {
        ++cut;
      }
    }
    current.value.erase(0, cut);
    current.rightStripped = cut > 0;
  }

  static bool omitLeft(std::vector<Node>& body, std::optional<std::size_t> i, bool multiple) {
    std::size_t index = i ? *i : body.size();
    if (index == 0 || body[index - 1].kind != Node::Kind::Content) {
      return false;
    }
    Node& current = body[index - 1];
    if (!multiple && current.leftStripped) {
      return false;
    }
    std::size_t start;
    if (multiple) {
      start = spaceSuffixStart(current.value);
    } else {
      start = current.value.size();
      // Stops at a line break, since that one ends the line above. omitRight takes the break that
      // ends the tag's own line, so together they remove one line and no more.
      while (start > 0 && (current.value[start - 1] == ' ' || current.value[start - 1] == '\t')) {
        --start;
      }
    }
    bool changed = start < current.value.size();
    current.value.erase(start);
    current.leftStripped = changed;
    return changed;
  }
};

}  // namespace

void controlWhitespace(Program& root) { WhitespaceControl().program(root, true); }

}  // namespace ostrevane::cli::templates::handlebars
