#pragma once
// What the file list's own menu and keys do, whatever toolkit draws them:
// 还原 puts back the newest backup of each selected row's file (one step, as
// `quennow-cli --restore` does), 打开所在文件夹 shows the folder of the first
// one, 从列表中删除 and the Delete key remove them all.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "FormCommands.h"
#include "SystemCalls.h"
#include "UserDialogs.h"

namespace quennow {

// The menu's entries, in its order.
enum class RowMenuItem : std::size_t { MenuRestore, MenuOpenFolder, MenuRemove };
inline constexpr std::size_t kRowMenuSize = 3;

// The entry's text (UTF-8).
std::string_view RowMenuText(RowMenuItem item);

// Which entries can be chosen: none without a selected row; during a run the
// rows stay as they are and their files are the run's, so only
// 打开所在文件夹 is left.
std::array<bool, kRowMenuSize> RowMenuEnabled(const FileListControl& list, bool running);

// Shows a file's folder in the system's file manager (the file selected in
// it where the system can). Behind an interface so that tests open nothing.
class FolderOpener {
 public:
  virtual ~FolderOpener() = default;
  // `path`: a row's path, as listed (possibly relative to the current
  // folder). Throws Failure when the file manager cannot be started.
  virtual void ShowInFolder(const std::string& path) = 0;
};

// 还原 on the selected rows, in row order: each file's newest backup goes
// back (RestoreBackup); a restored row is "待命" again. One box afterwards:
// a notice with the count restored, or an error box with every file that
// could not be restored, each after the clause 无法还原, and the count of
// those that were. Nothing without a selected row.
void RestoreSelectedRows(FileListControl& list, UserDialogs& dialogs, SystemCalls& sys);

// 打开所在文件夹: the folder of the first selected row's file.
void OpenSelectedRowFolder(const FileListControl& list, FolderOpener& opener);

// 从列表中删除 and the Delete key: every selected row removed, and the row
// that followed the first of them selected (the new last row when none
// did; none when the list is now empty). Nothing without a selected row.
void RemoveSelectedRows(FileListControl& list);

// A menu entry chosen: what it does, unless it is no longer enabled (chosen
// from a menu opened before a run began: the run's rows stay as they are).
void ChooseRowMenuItem(RowMenuItem item, bool running, FileListControl& list, UserDialogs& dialogs,
                       SystemCalls& sys, FolderOpener& opener);

// The box after 还原: "已还原 N 个文件", or the problems one a line, then
// that count when any file was restored.
std::string RestoreReport(std::size_t restored, const std::vector<std::string>& problems);

}  // namespace quennow
