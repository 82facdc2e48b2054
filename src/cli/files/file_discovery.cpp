#include "cli/files/file_discovery.hpp"

#include <algorithm>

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
bool precedesInUtf16Order(const std::string& a, const std::string& b) {
  auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  auto start = static_cast<std::size_t>(left - a.begin());
  // Back to the start of the code point: a byte that is no continuation byte (10xxxxxx) always
  // begins a sequence of its own.
  auto continues = [start_ = &start](const std::string& text) {
    return *start_ < text.size() && (static_cast<unsigned char>(text[*start_]) & 0xC0u) == 0x80u;
  };
  while (start > 0 && (continues(a) || continues(b))) {
    --start;
  }
  (void)right;
  return text::compareUtf16(std::string_view(a).substr(start), std::string_view(b).substr(start)) <
         0;
}

// Texts of well-formed UTF-8 without code points from U+E000 on compare by their bytes as they
// compare by their UTF-16 code units; that holds for nearly every path and is much cheaper.
bool sortsByBytes(const std::string& text) {
  bool ascii = std::all_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80u; });
  if (ascii) {
    return true;
  }
  bool belowE000 = std::all_of(text.begin(), text.end(),
                               [](char c) { return static_cast<unsigned char>(c) < 0xEEu; });
  return belowE000 && text::isValidUtf8(text);
}

struct SortEntry {
  std::string path;
  bool bytesOrder = false;
};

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

// The decisions of the walk: which directories it enters and which files it keeps.
class FileCollector {
 public:
  FileCollector(const std::vector<std::string>& include, const std::vector<std::string>& exclude)
      : m_include(compileAll(include)), m_exclude(compileAll(exclude)) {}

  bool entersDirectory(const std::string& walkPath) const {
    return m_exclude.empty() || !anyMatches(m_exclude, walkPath);
  }

  void visitFile(std::string walkPath) {
    if (m_include.empty() || !anyMatches(m_include, walkPath)) {
      return;
    }
    if (!m_exclude.empty() && anyMatches(m_exclude, walkPath)) {
      return;
    }
    m_files.push_back(std::move(walkPath));
  }

  std::vector<std::string>& files() { return m_files; }

 private:
  std::vector<GlobPattern> m_include;
  std::vector<GlobPattern> m_exclude;
  std::vector<std::string> m_files;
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
  std::vector<std::string> pending;
  if (rootKind == EntryKind::directory) {
    if (collector.entersDirectory(rootPath)) {
      pending.push_back(rootPath);
    }
  } else if (rootKind == EntryKind::regularFile) {
    collector.visitFile(rootPath);
  }

  // The order of the walk does not matter: the result is sorted.
  while (!pending.empty()) {
    std::string directory = std::move(pending.back());
    pending.pop_back();
    auto listing = adapter::listDirectory(directory);
    ++counted.directoriesListed;
    for (auto& entry : listing.entries) {
      ++counted.entriesSeen;
      if (entry.kind == EntryKind::directory) {
        std::string walkPath = childPath(directory, entry.name);
        if (collector.entersDirectory(walkPath)) {
          pending.push_back(std::move(walkPath));
        }
      } else if (entry.kind == EntryKind::regularFile) {
        collector.visitFile(childPath(directory, entry.name));
      }
    }
  }

  std::vector<SortEntry> found;
  found.reserve(collector.files().size());
  for (auto& path : collector.files()) {
    bool plain = sortsByBytes(path);
    found.push_back(SortEntry{std::move(path), plain});
  }
  std::stable_sort(found.begin(), found.end(), [](const SortEntry& a, const SortEntry& b) {
    if (a.bytesOrder && b.bytesOrder) {
      return a.path < b.path;
    }
    return precedesInUtf16Order(a.path, b.path);
  });
  std::vector<std::filesystem::path> files;
  files.reserve(found.size());
  for (auto& entry : found) {
    files.emplace_back(std::move(entry.path));
  }
  return files;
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
