/*
 * Checks how bundle metadata and data files become a zip archive, and what is left when that
 * fails. Most tests stage files in a temporary directory, run zipBundle and read the archive back;
 * others hand over the events from memory or files to be read in place. The archive starts with
 * .meta, then come the staged files that the metadata names, in directory order, then the in-place
 * members in the order given. A failure part-way must leave a readable archive with the members
 * before it, so those tests open the archive after catching the error.
 */
#include "data/bundle/zip_bundle.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adapter/directory_listing.hpp"
#include "data/bundle/zip_inspection.hpp"
#include "support/temp_dir.hpp"

namespace ostrevane::data {
namespace {

namespace fs = std::filesystem;
using ::ostrevane::testing::entryNames;
using ::ostrevane::testing::readArchive;
using ::ostrevane::testing::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

const std::string kEvents = "0b6e0c52-3c8e-4d7a-9f21-5a1b8f3d7e10";
const std::string kReport = "5c2d9e8a-1f4b-4c6d-8e7f-90a1b2c3d4e5";
const std::string kLog = "a8f7e6d5-c4b3-4a29-8817-f6e5d4c3b2a1";
// The metadata names this location, but no test stages a regular file for it, so it appears in
// .meta and not as a member.
const std::string kNeverStaged = "11111111-2222-4333-8444-555555555555";
// An event id, not a location: a file refers to it through relatedTo, and isValidLocation must
// reject it.
const std::string kReportEvent = "9e8d7c6b-5a49-4382-b716-05f4e3d2c1b0";
const std::string kLogEvent = "0a1b2c3d-4e5f-4a6b-9c8d-7e6f5a4b3c2d";

BundleFile bundleFile(const std::string& event, const std::string& location,
                      const std::string& name) {
  // The /work path is plain metadata that .meta repeats. No test creates such a file, as contents
  // come from the staging directory or an in-place path.
  return BundleFile{DataEventId::parse(event), BundleLocation::parse(location), name,
                    "/work/" + name, "text/plain"};
}

BundleMetadata metadataWithFiles() {
  return BundleMetadata{
      BundleLocation::parse(kEvents),
      {bundleFile(kReportEvent, kReport, "report.xml"), bundleFile(kLogEvent, kLog, "build.log"),
       bundleFile(kLogEvent, kNeverStaged, "lost.txt")}};
}

// The staged names that zipBundle writes, in the order in which the directory lists them.
std::vector<std::string> listedOrder(const fs::path& staging,
                                     const std::vector<std::string>& wanted) {
  // Runs over the listing rather than over the wanted names, because directory order depends on
  // the file system and cannot be written down in a test. A wanted name that is not listed is left
  // out.
  std::vector<std::string> order;
  for (const adapter::DirectoryEntry& entry : adapter::listDirectory(staging).entries) {
    if (std::find(wanted.begin(), wanted.end(), entry.name) != wanted.end()) {
      order.push_back(entry.name);
    }
  }
  return order;
}

class ZipBundleTest : public ::testing::Test {
 protected:
  fs::path stage(const std::string& name, const std::string& content) const {
    return m_dir.write("staging/" + name, content);
  }
  fs::path staging() const { return m_dir.path() / "staging"; }
  fs::path archive() const { return m_dir.path() / "out" / "bundle.zip"; }

  TempDir m_dir;
};

TEST_F(ZipBundleTest, WritesMetaFirstThenTheStagedLocationsOnly) {
  const std::string events = "{\"type\":\"note\"}\r\n{\"type\":\"file\"}\r\n";
  const std::string report(200000, 'r');
  stage(kEvents, events);
  stage(kReport, report);
  stage(kLog, "log line\n");
  // None of these belongs in the archive.
  stage(".meta", "a stale metadata file");
  stage("notes.txt", "not a location");
  // Names are compared as text, so the upper-case spelling does not count, although it would parse
  // to the same UUID as kLog.
  std::string upper = kLog;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return static_cast<char>(std::toupper(c)); });
  stage(upper, "an upper-case location");
  // The metadata does name this location, but a directory does not become a member; its entry in
  // the files list of .meta stays all the same.
  m_dir.write("staging/" + kNeverStaged + "/inside", "a directory named as a location");

  zipBundle(metadataWithFiles(), staging(), archive());

  const auto entries = readArchive(archive());
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, ".meta");
  EXPECT_EQ(
      entries[0].content,
      "{\"events\":\"" + kEvents +
          "\",\"files\":["
          "{\"relatedTo\":\"" +
          kReportEvent + "\",\"location\":\"" + kReport +
          "\",\"name\":\"report.xml\",\"path\":\"/work/report.xml\",\"contentType\":\"text/"
          "plain\"},"
          "{\"relatedTo\":\"" +
          kLogEvent + "\",\"location\":\"" + kLog +
          "\",\"name\":\"build.log\",\"path\":\"/work/build.log\",\"contentType\":\"text/plain\"},"
          "{\"relatedTo\":\"" +
          kLogEvent + "\",\"location\":\"" + kNeverStaged +
          "\",\"name\":\"lost.txt\",\"path\":\"/work/lost.txt\",\"contentType\":\"text/plain\"}]}");
  const std::vector<std::string> names = entryNames(entries);
  // Leaves out .meta, whose place is fixed, and compares the rest with the actual listing. As that
  // order varies, the contents below are matched by name and not by index.
  const std::vector<std::string> members(names.begin() + 1, names.end());
  EXPECT_EQ(members, listedOrder(staging(), {kEvents, kReport, kLog}));
  for (const auto& entry : entries) {
    if (entry.name == kEvents) {
      EXPECT_EQ(entry.content, events);
    } else if (entry.name == kReport) {
      EXPECT_EQ(entry.content, report);
    } else if (entry.name == kLog) {
      EXPECT_EQ(entry.content, "log line\n");
    }
  }
  ::ostrevane::testing::expectDefaultDeflate(archive());
  ::ostrevane::testing::expectExternalReadersAccept(archive(), entryNames(entries));
}

TEST_F(ZipBundleTest, ABundleWithoutFilesHoldsMetaAndTheEvents) {
  stage(kEvents, "");
  // Gives zipBundle a path relative to the current directory instead of an absolute one. The
  // staging directory already exists here, because stage has written into it.
  const fs::path relative = fs::relative(staging() / ".." / "staging" / ".", fs::current_path());
  zipBundle(BundleMetadata{BundleLocation::parse(kEvents)}, relative, archive());

  const auto entries = readArchive(archive());
  ASSERT_THAT(entryNames(entries), ElementsAre(".meta", kEvents));
  EXPECT_EQ(entries[0].content, "{\"events\":\"" + kEvents + "\",\"files\":[]}");
  EXPECT_EQ(entries[1].content, "");
  ::ostrevane::testing::expectDefaultDeflate(archive());
  ::ostrevane::testing::expectExternalReadersAccept(archive(), entryNames(entries));
}

TEST_F(ZipBundleTest, InPlaceMembersFollowTheStagedOnesInTheirOrder) {
  stage(kEvents, "{}\r\n");
  const fs::path log = m_dir.write("elsewhere/build.log", "log line\n");
  const fs::path report = m_dir.write("elsewhere/report.xml", "<testsuite/>");
  const fs::path stray = m_dir.write("elsewhere/stray.txt", "not a location");
  // Two of the six become members: the first kLog and kReport, in this order although the metadata
  // names kReport first. The later kLog and kEvents point to the stray file, so if they replaced
  // the member already there, the contents checked below would differ.
  const std::vector<InPlaceMember> inPlace{
      {kLog, log},       {".meta", stray},      // never a member of its own
      {kReport, report}, {"notes.txt", stray},  // no location of the metadata
      {kEvents, stray},                         // staged already
      {kLog, stray},                            // a member already
  };

  // The result names the members that were cut short, so here it has to be empty.
  EXPECT_THAT(zipBundle(metadataWithFiles(), staging(), archive(), std::nullopt, inPlace),
              ElementsAre());

  const auto entries = readArchive(archive());
  ASSERT_THAT(entryNames(entries), ElementsAre(".meta", kEvents, kLog, kReport));
  EXPECT_EQ(entries[1].content, "{}\r\n");
  EXPECT_EQ(entries[2].content, "log line\n");
  EXPECT_EQ(entries[3].content, "<testsuite/>");
  ::ostrevane::testing::expectExternalReadersAccept(archive(), entryNames(entries));

  // A file that is gone leaves the members before it, as a staged one does.
  fs::remove(report);
  // Otherwise the last check could read the archive of the first run. The second run writes kLog
  // and then fails on the missing report.
  fs::remove(archive());
  try {
    zipBundle(metadataWithFiles(), staging(), archive(), std::nullopt, inPlace);
    FAIL() << "zipped a missing file";
  } catch (const BundleError& error) {
    EXPECT_THAT(error.what(), HasSubstr(report.string()));
  }
  // readArchive opens the file with libzip's consistency checks, so this also shows that the
  // archive got its central directory although zipBundle threw.
  EXPECT_THAT(entryNames(readArchive(archive())), ElementsAre(".meta", kEvents, kLog));
}

// A member whose file reports no size and goes on past the bound for such a file (the page map
// of the process does) holds its first bytes, and is named; the others are not.
TEST_F(ZipBundleTest, AMemberCutAtTheBoundForAFileWithoutASizeIsNamed) {
  stage(kEvents, "{}\r\n");
  const fs::path report = m_dir.write("elsewhere/report.xml", "<testsuite/>");
  // The member that is cut comes first, which shows that the one after it is still written in
  // full.
  const std::vector<InPlaceMember> inPlace{{kLog, "/proc/self/pagemap"}, {kReport, report}};

  EXPECT_THAT(zipBundle(metadataWithFiles(), staging(), archive(), std::nullopt, inPlace),
              ElementsAre(kLog));

  const auto entries = readArchive(archive());
  ASSERT_THAT(entryNames(entries), ElementsAre(".meta", kEvents, kLog, kReport));
  EXPECT_EQ(entries[2].content.size(), adapter::kSizelessFileLimit);
  EXPECT_EQ(entries[3].content, "<testsuite/>");
}

TEST_F(ZipBundleTest, ABundleFromMemoryHoldsMetaAndTheEvents) {
  const std::string events = "{\"type\":\"note\"}\r\n";
  // The second argument is the event data itself and not a path, so no staging directory is set
  // up.
  zipBundle(BundleMetadata{BundleLocation::parse(kEvents)}, events, archive());

  const auto entries = readArchive(archive());
  ASSERT_THAT(entryNames(entries), ElementsAre(".meta", kEvents));
  EXPECT_EQ(entries[0].content, "{\"events\":\"" + kEvents + "\",\"files\":[]}");
  EXPECT_EQ(entries[1].content, events);
  ::ostrevane::testing::expectDefaultDeflate(archive());
  ::ostrevane::testing::expectExternalReadersAccept(archive(), entryNames(entries));
}

TEST_F(ZipBundleTest, AStagingDirectoryThatCannotBeListedLeavesMetaAlone) {
  const fs::path notADirectory = m_dir.write("plain-file", "x");
  for (const fs::path& staged : {m_dir.path() / "missing", notADirectory}) {
    SCOPED_TRACE(staged);
    // Each round needs a fresh archive, or the second could pass on what the first left behind. In
    // the first round there is nothing to remove, and fs::remove just returns false.
    fs::remove(archive());
    try {
      zipBundle(metadataWithFiles(), staged, archive());
      FAIL() << "zipped a staging directory that cannot be listed";
    } catch (const BundleError& error) {
      EXPECT_THAT(error.what(),
                  HasSubstr("Could not list the staging directory " + staged.string()));
      // A listing error carries a system error code and must not be reported as a failure to close
      // the archive.
      EXPECT_TRUE(error.code());
      EXPECT_FALSE(error.closeFailure());
    }
    EXPECT_THAT(entryNames(readArchive(archive())), ElementsAre(".meta"));
  }
}

TEST_F(ZipBundleTest, AFileThatCannotBeReadLeavesTheMembersBeforeIt) {
  if (!fs::exists("/proc/self/mem")) {
    GTEST_SKIP() << "no /proc/self/mem to fail a read";
  }
  stage(kEvents, "{}\n");
  stage(kReport, "report");
  // Opens fine, but reading it from offset 0 fails with an input/output error.
  fs::create_symlink("/proc/self/mem", staging() / kLog);

  try {
    zipBundle(metadataWithFiles(), staging(), archive());
    FAIL() << "zipped an unreadable file";
  } catch (const BundleError& error) {
    EXPECT_THAT(error.what(), HasSubstr((staging() / kLog).string()));
  }
  const std::vector<std::string> order = listedOrder(staging(), {kEvents, kReport, kLog});
  std::vector<std::string> expected{".meta"};
  // Which members come before the failing one depends on the listing. If it gives kReport, kLog,
  // kEvents, the archive holds .meta and kReport; if kLog comes first, it holds .meta alone.
  expected.insert(expected.end(), order.begin(), std::find(order.begin(), order.end(), kLog));
  EXPECT_EQ(entryNames(readArchive(archive())), expected);
}

TEST_F(ZipBundleTest, AFileThatCannotBeOpenedLeavesTheMembersBeforeIt) {
  // Permission checks go by the effective user id, and root normally passes them whatever the file
  // mode says, so the expected error would not come.
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root opens files without read permission";
  }
  stage(kEvents, "{}\n");
  stage(kReport, "report");
  const fs::path locked = stage(kLog, "secret");
  // This blocks opening the file but not listing it, which depends on the directory's permissions,
  // so kLog keeps its place in listedOrder.
  fs::permissions(locked, fs::perms::none);

  try {
    zipBundle(metadataWithFiles(), staging(), archive());
    FAIL() << "zipped a file that cannot be opened";
  } catch (const BundleError& error) {
    EXPECT_EQ(error.code(), std::errc::permission_denied);
    EXPECT_THAT(error.what(), HasSubstr(locked.string()));
  }
  const std::vector<std::string> order = listedOrder(staging(), {kEvents, kReport, kLog});
  std::vector<std::string> expected{".meta"};
  expected.insert(expected.end(), order.begin(), std::find(order.begin(), order.end(), kLog));
  EXPECT_EQ(entryNames(readArchive(archive())), expected);
}

TEST_F(ZipBundleTest, AnArchivePathThatCannotBeCreatedFails) {
  stage(kEvents, "{}\n");
  // A regular file stands where the archive's parent directory would be, so no archive can be
  // written and the error is all there is to check.
  const fs::path blocker = m_dir.write("blocker", "a file where a directory is due");
  try {
    zipBundle(metadataWithFiles(), staging(), blocker / "bundle.zip");
    FAIL() << "wrote an archive below a regular file";
  } catch (const BundleError& error) {
    EXPECT_EQ(error.code(), std::errc::not_a_directory);
    EXPECT_THAT(error.what(), HasSubstr((blocker / "bundle.zip").string()));
  }
}

TEST(BundleMetadata, IsValidLocationComparesExactly) {
  const BundleMetadata metadata = metadataWithFiles();
  const BundleMetadata withoutFiles{BundleLocation::parse(kEvents)};
  std::string upper = kReport;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return static_cast<char>(std::toupper(c)); });
  const struct {
    // Held by reference, so both metadata objects must outlive the array.
    const BundleMetadata& metadata;
    std::string name;
    bool valid;
  } cases[] = {
      {withoutFiles, ".meta", true},    {withoutFiles, kEvents, true},
      {withoutFiles, kReport, false},   {metadata, kReport, true},
      {metadata, kNeverStaged, true},   {metadata, upper, false},
      {metadata, kReportEvent, false},  {metadata, "", false},
      {metadata, " " + kReport, false}, {metadata, "meta", false},
  };
  // The answer rests on the metadata alone: kNeverStaged is valid though nothing is staged, and
  // .meta and the events location are valid even without files. The text must match exactly, so
  // upper case or a leading blank fails.
  for (const auto& c : cases) {
    EXPECT_EQ(c.metadata.isValidLocation(c.name), c.valid) << "'" << c.name << "'";
  }
}

TEST(BundleLocation, IsAUuidValueWithItsQualifiedName) {
  // Parsing accepts either case and toString writes lower case, so both spellings give equal
  // locations. isValidLocation, in contrast, takes text and does not normalize it.
  const BundleLocation location = BundleLocation::parse("5C2D9E8A-1F4B-4C6D-8E7F-90A1B2C3D4E5");
  EXPECT_EQ(location.toString(), kReport);
  EXPECT_EQ(location, BundleLocation::parse(kReport));
  try {
    (void)BundleLocation::parse("not-a-uuid");
    FAIL();
  } catch (const InvalidArgument& error) {
    // The message puts the class name before the text of the underlying parse error, which ends
    // with the rejected input.
    EXPECT_STREQ(error.what(),
                 "ostrevane.data.BundleLocation: ostrevane.core.InvalidArgument Invalid UUID "
                 "string: not-a-uuid");
  }
}

}  // namespace
}  // namespace ostrevane::data
