// Folders read by bytes: every name as stored, in a fixed order.

#include "FolderListing.h"
#include "FormCommands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Failure.h"
#include "TempFolder.h"
#include "Unprivileged.h"

namespace quennow::testing {
namespace {

TEST(FolderListingTest, ListsEveryNameAsItsBytesFoldersFirst) {
  TempFolder folder;
  for (const char* name : {"b", "\xD6\xD0", "\xFF\xFE", ".dot", "A"}) folder.Write(name, "x");
  ASSERT_EQ(mkdir((folder / "zdir").c_str(), 0700), 0);
  ASSERT_EQ(symlink((folder / "zdir").c_str(), (folder / "link-to-dir").c_str()), 0);
  ASSERT_EQ(symlink((folder / "nothing").c_str(), (folder / "dangling").c_str()), 0);

  std::vector<std::pair<std::string, bool>> listed;
  for (const FolderEntry& entry : ListFolder(folder.Path())) listed.emplace_back(entry.name, entry.isFolder);

  const std::vector<std::pair<std::string, bool>> expected{
      {"link-to-dir", true}, {"zdir", true}, {".dot", false}, {"A", false}, {"b", false}, {"dangling", false},
      {"\xD6\xD0", false}, {"\xFF\xFE", false}};
  EXPECT_EQ(listed, expected);
}

TEST(FolderListingTest, JoinsWithExactlyOneSlash) {
  EXPECT_EQ(JoinPath("/", "a"), "/a");
  EXPECT_EQ(JoinPath("/d", "a"), "/d/a");
  EXPECT_EQ(JoinPath("/d/", "a"), "/d/a");
  EXPECT_EQ(JoinPath("", "a"), "a");
}

// An unreadable folder in a drop refuses the whole drop with its name; run
// as an ordinary user, since root reads every folder.
TEST(FolderListingTest, UnreadableFolderIsRefusedByName) {
  TempFolder folder;
  ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
  const std::string locked = folder / "locked";
  ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
  folder.Write("locked/a.txt", "a");
  ASSERT_EQ(chmod(locked.c_str(), 0311), 0);  // may enter, may not list
  const std::string result = RunUnprivileged([&] {
    try {
      FilesOfDrop({folder / "x.txt", locked});
      return std::string("no failure");
    } catch (const Failure& e) {
      return std::string(e.what());
    }
  });
  EXPECT_EQ(result, "Cannot open folder \"" + locked + "\". Permission denied");
  const std::string listing = RunUnprivileged([&] {
    try {
      ListFolder(locked);
      return std::string("no failure");
    } catch (const Failure& e) {
      return std::string(e.what());
    }
  });
  EXPECT_EQ(listing, result);
}

}  // namespace
}  // namespace quennow::testing
