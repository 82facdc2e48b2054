/*
 * Builds the syntax tree of a template in three passes: tokenize splits the text, buildTree nests
 * the tokens, and controlWhitespace adjusts the finished tree. buildTree keeps a stack of open
 * blocks and a pointer to the program that receives new nodes; opening, else and closing tags move
 * that pointer. Structural faults are thrown through fail, which the tokenizer and the expression
 * parser share.
 */
#include <memory>
#include <string>
#include <vector>

#include "cli/templates/handlebars_ast.hpp"
#include "cli/templates/handlebars_expression.hpp"
#include "cli/templates/handlebars_tokenizer.hpp"
#include "cli/templates/handlebars_whitespace.hpp"
#include "cli/templates/template_engine.hpp"

namespace ostrevane::cli::templates::handlebars {

namespace {

// Blocks may nest this deep; deeper templates are refused rather than risking the stack.
constexpr std::size_t kMaxDepth = 100;

bool isBuiltInBlock(const std::string& name) {
  return name == "if" || name == "unless" || name == "with" || name == "each";
}

std::unique_ptr<Program> buildTree(std::vector<Token>& tokens) {
  auto root = std::make_unique<Program>();
  // An open block and its main program, where nodes go until an else tag is met.
  struct Open {
    Node* block;
    Program* body;
  };
  std::vector<Open> open;
  Program* current = root.get();
  for (Token& token : tokens) {
    Node node;
    switch (token.kind) {
      case Token::Kind::Content:
        node.kind = Node::Kind::Content;
        // Copied before the move on the next line, which leaves token.text unspecified.
        node.original = token.text;
        node.value = std::move(token.text);
        current->body.push_back(std::move(node));
        continue;
      case Token::Kind::Comment:
        node.kind = Node::Kind::Comment;
        node.source = std::move(token.source);
        node.strip = token.strip;
        current->body.push_back(std::move(node));
        continue;
      case Token::Kind::Mustache:
        node.kind = Node::Kind::Mustache;
        node.call = parseCall(token.text, token.line, token.column);
        node.escaped = token.escaped;
        node.strip = token.strip;
        node.source = std::move(token.source);
        node.line = token.line;
        node.column = token.column;
        current->body.push_back(std::move(node));
        continue;
      case Token::Kind::Open: {
        node.kind = Node::Kind::Block;
        node.call = parseCall(token.text, token.line, token.column);
        const Expression& head = node.call.head;
        // isHelperName must come first: it guarantees that parts[0] exists, also for the messages
        // below.
        if (!head.isHelperName() || !isBuiltInBlock(head.parts[0])) {
          fail(token.line, token.column,
               "unsupported template feature: block helper " +
                   (head.isHelperName() ? "'" + head.parts[0] + "'"
                                        : std::string("without a helper name")) +
                   " (available: if, unless, with, each)");
        }
        if (node.call.params.size() != 1) {
          fail(token.line, token.column,
               head.parts[0] == "each" ? "Must pass iterator to #each"
                                       : "#" + head.parts[0] + " requires exactly one argument");
        }
        // The stack does not yet count this block, so 100 nested blocks are accepted and the 101st
        // is refused.
        if (open.size() >= kMaxDepth) {
          fail(token.line, token.column,
               "blocks nested more than " + std::to_string(kMaxDepth) + " deep");
        }
        node.openStrip = token.strip;
        node.source = std::move(token.source);
        node.line = token.line;
        node.column = token.column;
        node.program = std::make_unique<Program>();
        current->body.push_back(std::move(node));
        // The pointer stays valid while the block is open, because new nodes then go into its own
        // programs and the vector that holds it does not grow. Adding to an outer body meanwhile
        // could reallocate it and leave the stack dangling.
        Node* block = &current->body.back();
        open.push_back({block, block->program.get()});
        current = block->program.get();
        continue;
      }
      case Token::Kind::Else: {
        // A non-null inverse doubles as the mark that this block has already had its else.
        if (open.empty() || open.back().block->inverse) {
          fail(token.line, token.column,
               open.empty() ? "{{else}} outside a block" : "a second {{else}} in a block");
        }
        Node* block = open.back().block;
        block->inverseStrip = token.strip;
        block->inverse = std::make_unique<Program>();
        current = block->inverse.get();
        continue;
      }
      case Token::Kind::Close: {
        Call close = parseCall(token.text, token.line, token.column);
        if (open.empty()) {
          fail(token.line, token.column, "closing tag without a block: " + token.source);
        }
        Node* block = open.back().block;
        // The closing tag must be the bare name of the innermost open block, so "{{#if a}}{{#each
        // b}}{{/if}}" fails at "{{/if}}".
        if (!close.head.isHelperName() || !close.params.empty() ||
            close.head.parts[0] != block->call.head.parts[0]) {
          fail(token.line, token.column,
               block->call.head.parts[0] + " doesn't match " +
                   (close.head.parts.empty() ? "" : close.head.parts[0]));
        }
        block->closeStrip = token.strip;
        open.pop_back();
        // Resumes in the parent's inverse if its else has been passed, otherwise in its main
        // program. In "{{#if a}}x{{else}}{{#if b}}y{{/if}}z{{/if}}" the "z" therefore lands in the
        // outer inverse.
        current = open.empty() ? root.get()
                               : (open.back().block->inverse ? open.back().block->inverse.get()
                                                             : open.back().body);
        continue;
      }
    }
  }
  // With several blocks open, the innermost is reported, at its opening tag.
  if (!open.empty()) {
    const Node* block = open.back().block;
    fail(block->line, block->column, "unclosed block " + block->source);
  }
  return root;
}

}  // namespace

[[noreturn]] void fail(std::size_t line, std::size_t column, const std::string& message) {
  throw TemplateError("inline:" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                      message);
}

// The whole text is tokenized first, so a fault found by the tokenizer is reported even when an
// earlier tag has a structural one. White space comes last because a block's closing strip flags
// are known only after its closing tag.
std::unique_ptr<Program> parseTemplate(std::string_view text) {
  std::vector<Token> tokens = tokenize(text);
  std::unique_ptr<Program> program = buildTree(tokens);
  controlWhitespace(*program);
  return program;
}

}  // namespace ostrevane::cli::templates::handlebars
