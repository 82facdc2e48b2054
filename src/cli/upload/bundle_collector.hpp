#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/run/infrastructure.hpp"
#include "cli/upload/event_spool.hpp"
#include "cli/upload/upload_directories.hpp"
#include "core/ostrevane_result.hpp"
#include "data/data_event.hpp"

namespace ostrevane::cli::upload {

// Turns the events of one upload into the bundle archive: stages a copy of every file event's
// file, takes every attachment inside the run's attachments directory (each under a fresh
// bundle location; a regular file is read where it lies), adds a file event per accepted
// attachment, adds the environment
// context's attributes to every event and validates it, writes the events member as JSON
// Lines (CR LF after every line), zips the staging directory with ".meta", and keeps a copy of
// the archive as "build/bb<millis>.zip" under the working directory, whole or (after a
// termination signal) not at all.
//
// A member whose file reported a size of 0 and went on past the bound for such a file is kept
// as its first bytes and said in one line, "<path>: only the first 67108864 bytes are uploaded
// (limit for a file that reports no size)", the path as the event gave it (for an attachment,
// its absolute path), control characters escaped.
class BundleCollector {
 public:
  // Where the line of a cut member goes; by default the terminal's standard error.
  using Notice = std::function<void(const std::string&)>;

  explicit BundleCollector(run::Infrastructure& infra,
                           UploadDirectories directories = UploadDirectories::ofProcess(),
                           Notice notice = {});

  // Writes the archive into `zipFile` (replacing it). Returns success, or the failure of the
  // first event in list order that fails validation; then nothing is zipped or copied. Raises
  // every other problem: a file event without a readable "file.path", "file.name" or
  // "file.contentType" (AttributeReadFailure), a file that cannot be copied (a file event's path
  // that names no regular file among them: a directory, a FIFO, an empty path), an I/O error of
  // the events member or the archive, a "build" copy that cannot be made. The staging
  // directory ("ostrevane-collection…" in the temporary directory) is removed on every way out; a
  // bundle of a few events without files is made in memory and needs none.
  core::OstrevaneResult<void> collectBundle(const std::filesystem::path& zipFile,
                                            const std::vector<data::DataEvent>& dataEvents);

  // The same for the events of `spool`, each passed through `rewrite` (when given) as it is
  // read back, before the environment's attributes and validation; the file events and
  // attachments are those the spool recorded. The bundle is the one the list of the rewritten
  // events would give. A prepared spool (EventSpool::Preparation) made its lines with its own
  // rewrite and defaults already; its file becomes the events member and `rewrite` is not used.
  using Rewrite = std::function<data::DataEvent(data::DataEvent&&)>;
  core::OstrevaneResult<void> collectBundle(const std::filesystem::path& zipFile, EventSpool& spool,
                                            const Rewrite& rewrite = {});

 private:
  run::Infrastructure* m_infra;
  UploadDirectories m_directories;
  Notice m_notice;
};

}  // namespace ostrevane::cli::upload
