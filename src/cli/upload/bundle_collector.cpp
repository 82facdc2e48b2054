#include "cli/upload/bundle_collector.hpp"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "adapter/file_copy.hpp"
#include "adapter/temporary_path.hpp"
#include "cli/files/file_discovery.hpp"
#include "cli/run/print_info.hpp"
#include "cli/upload/event_lines.hpp"
#include "data/attributes/data_event_attribute_keys.hpp"
#include "data/builders/file.hpp"
#include "data/bundle/bundle_location.hpp"
#include "data/bundle/zip_bundle.hpp"
#include "port/ostrevane_randoms.hpp"
#include "text/control_characters.hpp"

namespace ostrevane::cli::upload {
namespace {

using data::BundleFile;
using data::BundleLocation;
using data::DataEvent;
using data::DataEventId;
using Keys = data::attributes::DataEventAttributeKeys;

constexpr std::string_view kStagingPrefix = "ostrevane-collection";
constexpr std::string_view kAttachmentsPathPrefix = "attachments/";

[[noreturn]] void failStaging(std::error_code error, const std::filesystem::path& source,
                              const std::filesystem::path& target) {
  throw std::system_error(error, "cannot stage " + text::escapeControlCharacters(source.string()) +
                                     " as " + target.string());
}

// The line of a member cut at the bound for a file that reports no size; `path` as given.
std::string cutNotice(std::string_view path) {
  return text::escapeControlCharacters(path) + ": only the first " +
         std::to_string(adapter::kSizelessFileLimit) +
         " bytes are uploaded (limit for a file that reports no size)";
}

// Copies the regular file `source` into the staging directory as `target`, never replacing
// anything there. Anything else fails, as a missing file does. True when the copy was cut.
bool stageFile(const std::filesystem::path& source, const std::filesystem::path& target) {
  const adapter::FileCopy copy = adapter::copyFileExclusively(source, target);
  if (!copy) {
    failStaging(std::make_error_code(std::errc::file_exists), source, target);
  }
  return copy.cut;
}

// The same for an attachment, except that a directory gives an empty directory and copies
// nothing (the bundle writer then skips it).
bool stageAttachment(const std::filesystem::path& source, const std::filesystem::path& target) {
  std::error_code error;
  if (std::filesystem::is_directory(source, error)) {
    if (!std::filesystem::create_directory(target, error)) {
      failStaging(error ? error : std::make_error_code(std::errc::file_exists), source, target);
    }
    return false;
  }
  return stageFile(source, target);
}

// "bb<millis>.zip", and on a clash "bb<millis>-1.zip", "bb<millis>-2.zip", …: two bundles
// made within one millisecond must not make the second upload fail, nor replace the first. The
// copy is written in a temporary directory of its own beside them, which a termination signal
// removes, and takes its name only once whole: a cancelled run leaves the whole copy or none.
// The directory (".bb<millis>.zip.XXXXXX") is one that a "bb*.zip" pattern does not find.
std::filesystem::path keepBuildCopy(const std::filesystem::path& archive,
                                    const std::filesystem::path& workingDirectory,
                                    std::int64_t millis) {
  const std::filesystem::path folder = workingDirectory / "build";
  std::filesystem::create_directories(folder);
  const std::string stem = "bb" + std::to_string(millis);
  const adapter::TemporaryPath pending =
      adapter::TemporaryPath::createDirectory("." + stem + ".zip.", folder);
  const std::filesystem::path whole = pending.path() / (stem + ".zip");
  // The directory is new and private: nothing can be in the copy's way.
  static_cast<void>(adapter::copyFileExclusively(archive, whole));
  for (unsigned clash = 0;; ++clash) {
    std::string name = stem;
    if (clash > 0) {
      name += '-';
      name += std::to_string(clash);
    }
    name += ".zip";
    std::filesystem::path copy = folder / name;
    if (adapter::renameExclusively(whole, copy)) {
      return copy;
    }
  }
}

// The events member, written as the events are validated: one JSON line each, CR LF after
// every line, whatever the platform's line end. Into a file, or (made without a path) into
// memory.
class EventsMember {
 public:
  EventsMember() = default;
  EventsMember(std::filesystem::path path, const char* mode)
      : m_path(std::move(path)), m_file(std::fopen(m_path.c_str(), mode)) {
    if (!m_file) {
      throw std::system_error(errno, std::generic_category(), "cannot create " + m_path.string());
    }
    static_cast<void>(std::setvbuf(m_file.get(), nullptr, _IOFBF, std::size_t{1} << 20));
  }

  void write(std::string_view lines) {
    if (!m_file) {
      m_bytes.append(lines);
    } else if (std::fwrite(lines.data(), 1, lines.size(), m_file.get()) != lines.size()) {
      throw std::system_error(errno, std::generic_category(), "cannot write " + m_path.string());
    }
  }

  void close() {
    if (m_file && std::fclose(m_file.release()) != 0) {
      throw std::system_error(errno, std::generic_category(), "cannot write " + m_path.string());
    }
  }

  // The bytes written into memory.
  std::string takeBytes() { return std::move(m_bytes); }

 private:
  struct Closer {
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
  };
  std::filesystem::path m_path;
  std::unique_ptr<std::FILE, Closer> m_file;
  std::string m_bytes;
};

// Events per batch, and batches in flight: enough to keep the cores busy, few enough that the
// events held at once stay a small, fixed number.
constexpr std::size_t kBatchEvents = 256;

std::size_t batchesInFlight() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores, 1, 8);
}

// Validation and the events member in one pass over the spooled records, batch by batch on
// the cores and joined in order; the first invalid event in that order decides. The verbose
// lines of the member follow the count, which is known only at the end, so they wait.
void collectUnpreparedLines(EventSpool& spool, const BundleCollector::Rewrite& rewrite,
                            const std::vector<DataEvent>& attachmentEvents,
                            const data::AttributeMap& defaults, bool verbose, EventsMember& member,
                            std::optional<core::OstrevaneFailure>& invalid,
                            std::vector<std::string>& collectedLines) {
  // A batch holds either spooled records (decoded and rewritten here) or the attachments'
  // file events.
  struct Batch {
    std::vector<std::string> records;
    std::vector<DataEvent> events;
  };
  const auto validate = [&defaults, &rewrite, verbose](Batch batch) {
    EventLines done;
    for (std::string& record : batch.records) {
      DataEvent event = EventSpool::decode(record);
      if (!done.add(rewrite ? rewrite(std::move(event)) : std::move(event), defaults, verbose)) {
        return done;
      }
    }
    for (const DataEvent& event : batch.events) {
      if (!done.add(event, defaults, verbose)) {
        return done;
      }
    }
    return done;
  };
  if (spool.size() + attachmentEvents.size() <= kBatchEvents) {
    // One batch: starting a thread for it would cost more than the batch itself.
    Batch all;
    spool.forEachRecord([&all](std::string&& record) {
      all.records.push_back(std::move(record));
      return true;
    });
    all.events = attachmentEvents;
    EventLines done = validate(std::move(all));
    member.write(done.lines);
    invalid = std::move(done.invalid);
    collectedLines = std::move(done.collected);
    return;
  }
  std::deque<std::future<EventLines>> inFlight;
  const auto join = [&] {
    EventLines done = inFlight.front().get();
    inFlight.pop_front();
    if (invalid) {
      return;
    }
    member.write(done.lines);
    if (done.invalid) {
      invalid = std::move(done.invalid);
      return;
    }
    collectedLines.insert(collectedLines.end(), std::make_move_iterator(done.collected.begin()),
                          std::make_move_iterator(done.collected.end()));
  };
  const std::size_t limit = batchesInFlight();
  Batch batch;
  const auto launch = [&] {
    inFlight.push_back(std::async(std::launch::async, validate, std::move(batch)));
    batch = {};
    while (inFlight.size() >= limit && !invalid) {
      join();
    }
  };
  spool.forEachRecord([&](std::string&& record) {
    batch.records.push_back(std::move(record));
    if (batch.records.size() == kBatchEvents) {
      launch();
    }
    return !invalid;
  });
  if (!invalid && !batch.records.empty()) {
    launch();
  }
  while (!inFlight.empty()) {
    join();
  }
  if (!invalid) {
    batch.events = attachmentEvents;
    launch();
    while (!inFlight.empty()) {
      join();
    }
  }
}

}  // namespace

BundleCollector::BundleCollector(run::Infrastructure& infra, UploadDirectories directories,
                                 Notice notice)
    : m_infra(&infra), m_directories(std::move(directories)), m_notice(std::move(notice)) {
  if (!m_notice) {
    m_notice = [&infra](const std::string& line) { infra.getTerminal().printlnError(line); };
  }
}

core::OstrevaneResult<void> BundleCollector::collectBundle(
    const std::filesystem::path& zipFile, const std::vector<DataEvent>& dataEvents) {
  EventSpool spool(m_directories.temporaryDirectory);
  for (const DataEvent& event : dataEvents) {
    spool.append(event);
  }
  return collectBundle(zipFile, spool);
}

core::OstrevaneResult<void> BundleCollector::collectBundle(const std::filesystem::path& zipFile,
                                                           EventSpool& spool,
                                                           const Rewrite& rewrite) {
  run::Infrastructure& infra = *m_infra;
  const bool verbose = infra.getVerbose();
  const auto log = [&](const std::string& message) { run::logVerbose(infra, message); };
  const std::filesystem::path& workingDirectory = m_directories.workingDirectory;
  port::OstrevaneRandoms& randoms = infra.getRandoms();

  // A few events without files make a bundle in memory: no staging directory is needed.
  const bool inMemory = !spool.prepared() && spool.size() <= kBatchEvents &&
                        spool.fileEvents().empty() && spool.attached().empty();
  std::optional<adapter::TemporaryPath> staging;
  if (!inMemory) {
    staging.emplace(
        adapter::TemporaryPath::createDirectory(kStagingPrefix, m_directories.temporaryDirectory));
  }
  const std::filesystem::path stagingDir = staging ? staging->path() : std::filesystem::path();

  const BundleLocation eventsLocation = BundleLocation::random(randoms);
  // The file events of the attachments, which follow the spooled events.
  std::vector<DataEvent> attachmentEvents;
  std::vector<BundleFile> files;
  std::vector<data::InPlaceMember> inPlace;
  // The path to name for each member read where it lies, should the archive find it cut.
  std::unordered_map<std::string, std::string> inPlacePaths;

  const std::vector<DataEvent>& fileEvents = spool.fileEvents();
  if (verbose) {
    log("Collecting " + std::to_string(fileEvents.size()) + " files into bundle");
  }
  for (const DataEvent& event : fileEvents) {
    BundleLocation location = BundleLocation::random(randoms);
    std::string path = data::attribute(event, Keys::FILE_PATH);
    std::string name = data::attribute(event, Keys::FILE_NAME);
    std::string contentType = data::attribute(event, Keys::FILE_CONTENT_TYPE);
    // An empty path names no file, not the working directory: it fails, and is named, as given.
    if (stageFile(path.empty() ? std::filesystem::path() : workingDirectory / path,
                  stagingDir / location.toString())) {
      m_notice(cutNotice(path));
    }
    if (verbose) {
      log("File event " + event.id().toString() + " added as bundle location " +
          location.toString() + ": " + text::escapeControlCharacters(name) + " as " +
          text::escapeControlCharacters(contentType) + " from " +
          text::escapeControlCharacters(path));
    }
    files.push_back(BundleFile{event.id(), std::move(location), std::move(name), std::move(path),
                               std::move(contentType)});
  }

  const std::string attachmentsPrefix =
      files::normalisedAbsolutePathText(infra.getAttachmentsDir(), workingDirectory) + "/";
  for (const EventSpool::Attached& event : spool.attached()) {
    if (verbose) {
      log("Collecting attachments for event " + event.id.toString() +
          " into bundle: " + std::to_string(event.attachments.size()));
    }
    for (const data::DataEventAttachment& attachment : event.attachments) {
      const std::string absolute =
          files::normalisedAbsolutePathText(attachment.path, workingDirectory);
      std::error_code ignored;
      if (!std::filesystem::exists(absolute, ignored)) {
        if (verbose) {
          log("Ignoring attachment file " + text::escapeControlCharacters(absolute) +
              " as doesn't exist");
        }
        continue;
      }
      // A prefix test on the text with the separator after the directory's name, so that a
      // sibling directory whose name merely begins with the same letters is outside.
      if (absolute.compare(0, attachmentsPrefix.size(), attachmentsPrefix) != 0) {
        if (verbose) {
          log("Ignoring attachment file " + text::escapeControlCharacters(absolute) +
              " as not in attachments directory");
        }
        continue;
      }
      BundleLocation location = BundleLocation::random(randoms);
      DataEventId id = port::random(DataEventId::factory(), randoms);
      std::string bundlePath = std::string(kAttachmentsPathPrefix) + attachment.name;
      attachmentEvents.push_back(data::builders::File(
          id, infra.getClock().millis(), attachment.name, bundlePath, attachment.contentType,
          data::attributes::FileCategory::attachment, event.id.toString()));
      files.push_back(
          BundleFile{id, location, attachment.name, bundlePath, attachment.contentType});
      // An attachment is a file the run wrote itself, in a directory of its own: the archive
      // reads it where it lies. Anything but a regular file gets a copy of the file that passed
      // the test: through a symbolic link, the unresolved path with ".." could name a file
      // outside the attachments directory.
      if (std::filesystem::symlink_status(absolute, ignored).type() ==
          std::filesystem::file_type::regular) {
        inPlace.push_back(data::InPlaceMember{location.toString(), absolute});
        inPlacePaths.emplace(location.toString(), absolute);
      } else if (stageAttachment(absolute, stagingDir / location.toString())) {
        m_notice(cutNotice(absolute));
      }
      if (verbose) {
        log("Attachment added for event " + id.toString() + " related to " + event.id.toString() +
            " as bundle location " + location.toString() + ": " +
            text::escapeControlCharacters(attachment.name) + " as " +
            text::escapeControlCharacters(attachment.contentType) + " with path " +
            text::escapeControlCharacters(bundlePath));
      }
    }
  }

  const data::AttributeMap defaults =
      spool.prepared() ? spool.preparation().defaults : infra.getEnvironmentContext().attributes();
  if (verbose) {
    log("Including default attributes for all events (additional " +
        std::to_string(defaults.size()) + ")");
    for (const auto& entry : defaults) {
      log("Attribute " + entry.key + " = " + entry.value);
    }
  }

  std::optional<core::OstrevaneFailure> invalid;
  std::vector<std::string> collectedLines;
  const std::filesystem::path memberPath = stagingDir / eventsLocation.toString();
  std::optional<EventsMember> member;
  std::optional<data::DeflatedPrefix> eventsPrefix;
  if (spool.prepared()) {
    // The spool's file holds the lines already: it becomes the member, and the attachments'
    // file events follow it.
    const std::filesystem::path& lines = spool.finishLines();
    invalid = spool.invalid();
    if (!invalid) {
      // What the spool deflated ahead stands for the member's first bytes.
      eventsPrefix = spool.deflatedPrefix();
      collectedLines = spool.collected();
      if (::link(lines.c_str(), memberPath.c_str()) != 0 &&
          !adapter::copyFileExclusively(lines, memberPath)) {
        throw std::system_error(std::make_error_code(std::errc::file_exists),
                                "cannot stage " + lines.string() + " as " + memberPath.string());
      }
      member.emplace(memberPath, "ab");
      EventLines attached;
      for (const DataEvent& event : attachmentEvents) {
        attached.add(event, defaults, verbose);
      }
      invalid = std::move(attached.invalid);
      member->write(attached.lines);
      collectedLines.insert(collectedLines.end(),
                            std::make_move_iterator(attached.collected.begin()),
                            std::make_move_iterator(attached.collected.end()));
    }
  } else {
    collectUnpreparedLines(spool, rewrite, attachmentEvents, defaults, verbose,
                           inMemory ? member.emplace() : member.emplace(memberPath, "wb"), invalid,
                           collectedLines);
  }
  if (invalid) {
    return core::OstrevaneResult<void>::failure(*invalid);
  }
  member->close();
  if (verbose) {
    const std::size_t total = static_cast<std::size_t>(spool.size()) + attachmentEvents.size();
    log("Collecting " + std::to_string(total) + " events into bundle (additional " +
        std::to_string(attachmentEvents.size()) + ") ");
    for (const std::string& line : collectedLines) {
      log(line);
    }
  }

  // The events were made on many threads; give the memory they left free back to the system
  // before the archive's buffers are taken, so that the two never add up.
  static_cast<void>(::malloc_trim(0));
  log("Creating bundle archive");
  if (inMemory) {
    data::zipBundle(data::BundleMetadata{eventsLocation, std::move(files)}, member->takeBytes(),
                    zipFile);
  } else {
    // Staged copies have the size that their copy gave them: only a member read where it lies
    // can be cut here.
    for (const std::string& cut :
         data::zipBundle(data::BundleMetadata{eventsLocation, std::move(files)}, stagingDir,
                         zipFile, eventsPrefix, inPlace)) {
      if (const auto found = inPlacePaths.find(cut); found != inPlacePaths.end()) {
        m_notice(cutNotice(found->second));
      }
    }
  }

  keepBuildCopy(zipFile, workingDirectory, infra.getClock().millis());

  if (verbose) {
    log("Created bundle archive (" + std::to_string(std::filesystem::file_size(zipFile)) +
        " bytes)");
  }

  if (staging) {
    staging->remove();
  }
  return core::OstrevaneResult<void>::success();
}

}  // namespace ostrevane::cli::upload
