#include "data/bundle/zip_bundle.hpp"

#include <fmt/format.h>

#include <unordered_set>
#include <utility>

#include "adapter/directory_listing.hpp"
#include "data/bundle/zip_writer.hpp"
#include "util/json_codec.hpp"

namespace ostrevane::data {
namespace {

constexpr std::string_view kMetaName = ".meta";

// The metadata as compact JSON, through CoreJson's tree form: the record becomes a tree, and
// the tree is rendered.
std::string metaJson(const BundleMetadata& metadata) {
  return util::CoreJson.asCompactJsonString(util::CoreJson.asJsonObject(metadata));
}

// Closes the archive after `failure` and raises it, with the closing failure attached.
[[noreturn]] void closeAndThrow(ZipWriter& writer, const std::string& failure,
                                std::error_code code) {
  // Without this close, destroying the writer would discard the queued members and leave the file
  // empty.
  const ZipCloseResult closed = writer.close();
  throw BundleError(failure, code,
                    closed.ok() ? std::nullopt : std::optional<std::string>(closed.message()));
}

// The regular files directly inside `staging`, in listing order. A symbolic link counts as
// the file it points to.
std::vector<std::string> stagedFiles(const std::filesystem::path& staging) {
  const adapter::DirectoryListing listing = adapter::listDirectory(staging);
  // A partial listing is refused, since using it would drop files from the archive unnoticed.
  if (!listing.complete) {
    throw std::system_error(std::make_error_code(std::errc::io_error), "listing ended early");
  }
  std::vector<std::string> names;
  names.reserve(listing.entries.size());
  for (const adapter::DirectoryEntry& entry : listing.entries) {
    // A dangling link makes is_regular_file return false instead of throwing, so it is passed
    // over, as is a link to a directory.
    std::error_code ignored;
    if (entry.kind == adapter::EntryKind::regularFile ||
        (entry.kind == adapter::EntryKind::symbolicLink &&
         std::filesystem::is_regular_file(staging / entry.name, ignored))) {
      names.push_back(entry.name);
    }
  }
  return names;
}

ZipWriter createArchive(const std::filesystem::path& archive) {
  std::error_code ignored;
  // When this fails, creating the archive below reports it.
  std::filesystem::create_directories(archive.parent_path(), ignored);
  // std::system_error is caught before its base std::exception; in the other order the error code
  // would be lost.
  try {
    return ZipWriter::create(archive);
  } catch (const std::system_error& error) {
    throw BundleError(error.what(), error.code());
  } catch (const std::exception& error) {
    throw BundleError(error.what());
  }
}

}  // namespace

void zipBundle(const BundleMetadata& metadata, std::string events,
               const std::filesystem::path& archive) {
  ZipWriter writer = createArchive(archive);
  try {
    writer.addBytes(kMetaName, metaJson(metadata));
    writer.addBytes(metadata.events.toString(), std::move(events));
  } catch (const std::exception& error) {
    closeAndThrow(writer, error.what(), {});
  }
  const ZipCloseResult closed = writer.close();
  if (!closed.ok()) {
    throw BundleError(closed.message());
  }
}

std::vector<std::string> zipBundle(const BundleMetadata& metadata,
                                   const std::filesystem::path& staging,
                                   const std::filesystem::path& archive,
                                   const std::optional<DeflatedPrefix>& eventsPrefix,
                                   const std::vector<InPlaceMember>& inPlace) {
  ZipWriter writer = createArchive(archive);
  std::error_code ignored;

  std::filesystem::path directory = std::filesystem::absolute(staging, ignored);
  if (directory.empty()) {
    directory = staging;
  }
  directory = directory.lexically_normal();

  try {
    writer.addBytes(kMetaName, metaJson(metadata));
  } catch (const std::exception& error) {
    closeAndThrow(writer, error.what(), {});
  }

  std::vector<std::string> names;
  try {
    names = stagedFiles(directory);
  } catch (const std::system_error& error) {
    closeAndThrow(writer,
                  fmt::format("Could not list the staging directory {}: {}", directory.string(),
                              error.code().message()),
                  error.code());
  }

  // The rule of isValidLocation, with the location texts made once for the whole directory.
  std::unordered_set<std::string> locations;
  locations.reserve(metadata.files.size() + 1);
  const std::string eventsName = metadata.events.toString();
  locations.insert(eventsName);
  for (const BundleFile& file : metadata.files) {
    locations.insert(file.location.toString());
  }
  const auto add = [&](const std::string& name, const std::filesystem::path& file) {
    try {
      writer.addFile(name, file,
                     name == eventsName ? eventsPrefix : std::optional<DeflatedPrefix>());
    } catch (const std::system_error& error) {
      closeAndThrow(writer, error.what(), error.code());
    } catch (const std::exception& error) {
      closeAndThrow(writer, error.what(), {});
    }
  };
  for (const std::string& name : names) {
    // Taken out of the set, so that no name becomes two members.
    if (name == kMetaName || locations.erase(name) == 0) {
      continue;
    }
    add(name, directory / name);
  }
  for (const InPlaceMember& member : inPlace) {
    if (member.location == kMetaName || locations.erase(member.location) == 0) {
      continue;
    }
    add(member.location, member.file);
  }

  const ZipCloseResult closed = writer.close();
  if (!closed.ok()) {
    throw BundleError(closed.message());
  }
  return closed.cutEntries();
}

}  // namespace ostrevane::data
