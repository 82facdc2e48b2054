#include "cli/files/file_discovery.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "adapter/directory_listing.hpp"
#include "cli/files/glob_pattern.hpp"
#include "text/utf8.hpp"

namespace ostrevane::cli::files {
namespace {

using adapter::EntryKind;

// Repeated "/" become one and a trailing "/" goes, except for the root "/" itself.
std::string cleanPathText(const std::string& text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  for (char c : text) {
    if (c == '/' && !cleaned.empty() && cleaned.back() == '/') {
      continue;
    }
    cleaned += c;
  }
  if (cleaned.size() > 1 && cleaned.back() == '/') {
    cleaned.pop_back();
  }
  return cleaned;
}

std::string childPath(const std::string& parent, const std::string& name) {
  if (parent.empty()) {
    return name;
  }
  if (parent.back() == '/') {
    return parent + name;
  }
  std::string child;
  child.reserve(parent.size() + 1 + name.size());
  child += parent;
  child += '/';
  child += name;
  return child;
}

// compareUtf16(a, b) < 0, decoding only from where the texts differ: the bytes before that
// are the same, and so are their code units.
bool precedesInUtf16Order(std::string_view a, std::string_view b) {
  auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  auto start = static_cast<std::size_t>(left - a.begin());
  // Back to the start of the code point: a byte that is no continuation byte (10xxxxxx) always
  // begins a sequence of its own.
  auto continues = [start_ = &start](std::string_view text) {
    return *start_ < text.size() && (static_cast<unsigned char>(text[*start_]) & 0xC0u) == 0x80u;
  };
  while (start > 0 && (continues(a) || continues(b))) {
    --start;
  }
  (void)right;
  return text::compareUtf16(a.substr(start), b.substr(start)) < 0;
}

// Texts of well-formed UTF-8 without code points from U+E000 on compare by their bytes as they
// compare by their UTF-16 code units; that holds for nearly every path and is much cheaper.
bool sortsByBytes(std::string_view text) {
  bool ascii = std::all_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80u; });
  if (ascii) {
    return true;
  }
  bool belowE000 = std::all_of(text.begin(), text.end(),
                               [](char c) { return static_cast<unsigned char>(c) < 0xEEu; });
  return belowE000 && text::isValidUtf8(text);
}

std::vector<GlobPattern> compileAll(const std::vector<std::string>& patterns) {
  std::vector<GlobPattern> compiled;
  compiled.reserve(patterns.size());
  for (const auto& pattern : patterns) {
    compiled.emplace_back(pattern);
  }
  return compiled;
}

bool anyMatches(const std::vector<GlobPattern>& patterns, const std::string& path) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const GlobPattern& pattern) { return pattern.matches(path); });
}

using Progresses = std::vector<GlobPattern::Progress>;

// Siblings in the byte order of the walk paths below them: a directory's name counts as
// followed by "/". Visiting each directory's entries in this order, depth first, lists the
// files in the byte order of their walk paths, also where a name holds a byte below "/"
// ("a.txt" comes before "a/x").
bool walkOrder(const adapter::DirectoryEntry& a, const adapter::DirectoryEntry& b) {
  const std::size_t common = std::min(a.name.size(), b.name.size());
  const int order = a.name.compare(0, common, b.name, 0, common);
  if (order != 0) {
    return order < 0;
  }
  // Where one name ends: "/" after a directory, nothing (lowest) after a file. Names never
  // hold "/", and two siblings never have the same name.
  const auto after = [common](const adapter::DirectoryEntry& entry) -> int {
    if (entry.name.size() > common) {
      return static_cast<unsigned char>(entry.name[common]);
    }
    return entry.kind == EntryKind::directory ? '/' : -1;
  };
  return after(a) < after(b);
}

// A directory still to be listed: the text its entries' walk paths begin with (its own walk
// path and the separator) and every pattern's progress over that text, so that an entry costs
// the reading of its name only.
struct Directory {
  std::string prefix;
  std::size_t pathLength = 0;  // of the directory's own walk path, the start of `prefix`
  Progresses include;
  Progresses exclude;
};

bool anyMatchesFrom(const std::vector<GlobPattern>& patterns, const Progresses& progresses,
                    std::string_view name) {
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    if (patterns[i].matchesFrom(progresses[i], name)) {
      return true;
    }
  }
  return false;
}

Progresses advanceAll(const std::vector<GlobPattern>& patterns, const Progresses& progresses,
                      std::string_view name, std::string_view separator) {
  Progresses advanced;
  advanced.reserve(patterns.size());
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    advanced.push_back(patterns[i].advance(patterns[i].advance(progresses[i], name), separator));
  }
  return advanced;
}

// The decisions of the walk: which directories it enters and which files it keeps.
class FileCollector {
 public:
  FileCollector(const std::vector<std::string>& include, const std::vector<std::string>& exclude)
      : m_include(compileAll(include)), m_exclude(compileAll(exclude)) {}

  // The root as a directory to list, or nothing when an exclude pattern matches it.
  std::optional<Directory> enterRoot(const std::string& walkPath) const {
    if (!m_exclude.empty() && anyMatches(m_exclude, walkPath)) {
      return std::nullopt;
    }
    // As childPath: no separator after an empty root or one that ends in "/".
    std::string_view separator = walkPath.empty() || walkPath.back() == '/' ? "" : "/";
    Directory root{walkPath, walkPath.size(), {}, {}};
    for (const GlobPattern& pattern : m_include) {
      root.include.push_back(
          pattern.advance(pattern.advance(pattern.begin(), walkPath), separator));
    }
    for (const GlobPattern& pattern : m_exclude) {
      root.exclude.push_back(
          pattern.advance(pattern.advance(pattern.begin(), walkPath), separator));
    }
    root.prefix += separator;
    return root;
  }

  // The directory `name` in `parent`, or nothing when an exclude pattern matches its walk path.
  std::optional<Directory> enter(const Directory& parent, std::string_view name) const {
    if (!m_exclude.empty() && anyMatchesFrom(m_exclude, parent.exclude, name)) {
      return std::nullopt;
    }
    Directory child;
    child.prefix.reserve(parent.prefix.size() + name.size() + 1);
    child.prefix += parent.prefix;
    child.prefix += name;
    child.pathLength = child.prefix.size();
    child.prefix += '/';
    child.include = advanceAll(m_include, parent.include, name, "/");
    child.exclude = advanceAll(m_exclude, parent.exclude, name, "/");
    return child;
  }

  // The root itself when it is a file.
  void visitRootFile(const std::string& walkPath) {
    if (m_include.empty() || !anyMatches(m_include, walkPath)) {
      return;
    }
    if (!m_exclude.empty() && anyMatches(m_exclude, walkPath)) {
      return;
    }
    keep(walkPath, "");
  }

  void visitFile(const Directory& parent, std::string_view name) {
    if (m_include.empty() || !anyMatchesFrom(m_include, parent.include, name)) {
      return;
    }
    if (!m_exclude.empty() && anyMatchesFrom(m_exclude, parent.exclude, name)) {
      return;
    }
    keep(parent.prefix, name);
  }

  // The kept paths in path order, given that the walk kept them in byte order.
  std::vector<std::filesystem::path> sortedFiles() {
    if (!m_allSortByBytes) {
      std::stable_sort(m_files.begin(), m_files.end(),
                       [](const std::filesystem::path& a, const std::filesystem::path& b) {
                         return precedesInUtf16Order(a.native(), b.native());
                       });
    }
    return std::move(m_files);
  }

 private:
  void keep(std::string_view prefix, std::string_view name) {
    m_buffer.assign(prefix);
    m_buffer += name;
    if (m_allSortByBytes && !sortsByBytes(m_buffer)) {
      m_allSortByBytes = false;
    }
    m_files.emplace_back(m_buffer);
  }

  std::vector<GlobPattern> m_include;
  std::vector<GlobPattern> m_exclude;
  std::string m_buffer;
  std::vector<std::filesystem::path> m_files;
  bool m_allSortByBytes = true;
};

// Drops "." names; ".." removes the name before it unless that is ".." too (or, in an absolute
// path, the root).
std::string normalisePathText(const std::string& text) {
  bool absolute = !text.empty() && text.front() == '/';
  std::vector<std::string_view> names;
  std::string_view rest(text);
  while (!rest.empty()) {
    auto slash = rest.find('/');
    std::string_view name = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (name.empty() || name == ".") {
      continue;
    }
    if (name == "..") {
      if (!names.empty() && names.back() != "..") {
        names.pop_back();
        continue;
      }
      if (absolute) {
        continue;
      }
    }
    names.push_back(name);
  }
  std::string normalised = absolute ? "/" : "";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      normalised += '/';
    }
    normalised += names[i];
  }
  return normalised;
}

std::string absolutePathText(const std::string& normalised, const std::string& workingDirectory) {
  if (!normalised.empty() && normalised.front() == '/') {
    return normalised;
  }
  if (normalised.empty()) {
    return workingDirectory;
  }
  return childPath(workingDirectory, normalised);
}

}  // namespace

std::vector<std::filesystem::path> collectFiles(const std::filesystem::path& root,
                                                const std::vector<std::string>& include,
                                                const std::vector<std::string>& exclude,
                                                WalkCounters* counters) {
  FileCollector collector(include, exclude);
  WalkCounters local;
  WalkCounters& counted = counters != nullptr ? *counters : local;

  std::string rootPath = cleanPathText(root.string());
  EntryKind rootKind = adapter::entryKindOf(rootPath);
  std::optional<Directory> pending;
  if (rootKind == EntryKind::directory) {
    pending = collector.enterRoot(rootPath);
  } else if (rootKind == EntryKind::regularFile) {
    collector.visitRootFile(rootPath);
  }

  // Each directory's entries are visited in the order of the walk paths they lead to (see
  // walkOrder), depth first, so the files are kept already sorted by their bytes.
  struct Frame {
    Directory directory;
    std::vector<adapter::DirectoryEntry> entries;
    std::size_t next = 0;
  };
  std::vector<Frame> frames;
  const auto list = [&](Directory directory) {
    auto listing = adapter::listDirectory(directory.prefix.substr(0, directory.pathLength)).entries;
    ++counted.directoriesListed;
    counted.entriesSeen += listing.size();
    std::erase_if(listing, [](const adapter::DirectoryEntry& entry) {
      return entry.kind != EntryKind::directory && entry.kind != EntryKind::regularFile;
    });
    if (!include.empty()) {  // without an include pattern nothing is kept, and order is moot
      std::sort(listing.begin(), listing.end(), walkOrder);
    }
    frames.push_back(Frame{std::move(directory), std::move(listing), 0});
  };
  if (pending) {
    list(std::move(*pending));
  }
  while (!frames.empty()) {
    Frame& top = frames.back();
    if (top.next == top.entries.size()) {
      frames.pop_back();
      continue;
    }
    const adapter::DirectoryEntry& entry = top.entries[top.next++];
    if (entry.kind == EntryKind::directory) {
      if (std::optional<Directory> child = collector.enter(top.directory, entry.name)) {
        // `top` and `entry` are not used after this: the push may move them.
        list(std::move(*child));
      }
    } else {
      collector.visitFile(top.directory, entry.name);
    }
  }
  return collector.sortedFiles();
}

std::string asLocalPathTo(const std::filesystem::path& file, const std::filesystem::path& base,
                          const std::filesystem::path& workingDirectory) {
  const std::string cwd = workingDirectory.string();
  std::string fileText = absolutePathText(normalisePathText(file.string()), cwd);
  std::string prefix = absolutePathText(normalisePathText(base.string()), cwd) + "/";
  if (fileText.compare(0, prefix.size(), prefix) == 0) {
    return fileText.substr(prefix.size());
  }
  return fileText;
}

std::string asLocalPathTo(const std::filesystem::path& file, const std::filesystem::path& base) {
  return asLocalPathTo(file, base, std::filesystem::current_path());
}

std::string normalisedAbsolutePathText(const std::filesystem::path& file,
                                       const std::filesystem::path& workingDirectory) {
  return absolutePathText(normalisePathText(file.string()), workingDirectory.string());
}

}  // namespace ostrevane::cli::files
