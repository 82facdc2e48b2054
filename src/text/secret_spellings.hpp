#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevane::text {

// Finds secrets in a text in whichever way a reply spells them. A text spells a secret when it
// writes each byte of the secret in turn, each in one of these ways:
// - the byte as it is;
// - "%XX", either case of each hex digit: a URI's percent-encoding, and the form
//   escapeControlCharacters gives a control character (every byte of a character beyond ASCII
//   is written so on its own);
// - for the bytes of one well-formed UTF-8 character, JSON's "\uXXXX" of that character, either
//   case of each hex digit (a character above U+FFFF as its surrogate pair "\uXXXX\uXXXX");
// - "\/" for "/", and JSON's short escapes \" \\ \b \f \n \r \t for what they stand for.
// Each character goes its own way, so a secret partly raw, partly percent-encoded and partly
// JSON-escaped is found. An escape is read once: "%252F" or "\u00252F" does not stand for "/",
// nor "+" for a blank.
//
// Time is linear in the text's length for each secret, times the secret's length at worst (a
// run of escapes that could each continue the secret).
class SecretSpellings {
 public:
  // A stretch of a text: the bytes from `begin` up to, not including, `end`.
  struct Stretch {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const Stretch&) const = default;
  };

  // Adds `secret`, taken as it is; an empty one, or one added before, changes nothing.
  void add(std::string_view secret);

  // The secrets added, in the order they were.
  const std::vector<std::string>& secrets() const noexcept { return m_texts; }

  // The stretches of `text` that spell a whole secret, in order; overlapping and adjacent ones
  // are joined into one.
  std::vector<Stretch> find(std::string_view text) const;

  // The length, at most `cut`, to cut `text` to so that the cut splits no spelling of a secret:
  // the start of a spelling that begins before `cut` and goes on past it, and then of any
  // spelling that this start splits in turn; `cut` itself when none does. A spelling still going
  // on where `text` ends (its last bytes "%4", say) counts as one going on past it.
  std::size_t cutBefore(std::string_view text, std::size_t cut) const;

 private:
  // One way to write the bytes of a secret from some place on: `text` stands for `length` bytes;
  // the hex digits in it match either case when `hex` is set.
  struct Spelling {
    std::string text;
    std::size_t length = 1;
    bool hex = false;
  };
  struct Secret {
    std::string bytes;
    // The ways to write the bytes from each place of `bytes` on.
    std::vector<std::vector<Spelling>> spellingsAt;
    // The first bytes a spelling of the secret may begin with.
    std::string firstBytes;
    std::size_t longestSpelling = 0;
  };

  // Adds to `found` the stretches of `text` that spell `secret`, and with `unfinished` the
  // stretch from each start of a spelling still going on where `text` ends up to its end.
  static void scan(const Secret& secret, std::string_view text, bool unfinished,
                   std::vector<Stretch>& found);

  std::vector<std::string> m_texts;
  std::vector<Secret> m_secrets;
};

}  // namespace ostrevane::text
