/*
 * Runs the row menu's entries on the list's selected rows. ChooseRowMenuItem checks RowMenuEnabled
 * again at the moment of choice, then passes control to the restore, folder or remove command.
 * Each command reads the selection once at its start and works from that copy. Restoring gathers
 * results over all the rows and shows them in a single box worded by RestoreReport.
 */
#include "RowCommands.h"

#include <exception>
#include <set>

#include "AppTexts.h"
#include "BackupRestore.h"
#include "FailureText.h"

namespace quennow {

std::string_view RowMenuText(RowMenuItem item) {
  switch (item) {
    case RowMenuItem::MenuRestore: return kRestoreItem;
    case RowMenuItem::MenuOpenFolder: return kOpenFolderItem;
    case RowMenuItem::MenuRemove: break;
  }
  return kRemoveItem;
}

std::array<bool, kRowMenuSize> RowMenuEnabled(const FileListControl& list, bool running) {
  const bool selected = !list.SelectedPositions().empty();
  // The order must match RowMenuItem, since ChooseRowMenuItem uses the enum value as the index.
  return {selected && !running, selected, selected && !running};
}

std::string RestoreReport(std::size_t restored, const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& problem : problems) text += problem + "\n";
  if (restored > 0 || problems.empty()) {
    text += std::string(kRestoredStart) + std::to_string(restored) + std::string(kRestoredEnd);
  } else {
    // Reached only with at least one problem, so the text ends in a newline, which is taken off
    // because no count follows.
    text.pop_back();
  }
  return text;
}

void RestoreSelectedRows(FileListControl& list, UserDialogs& dialogs, SystemCalls& sys) {
  const std::vector<std::size_t> rows = list.SelectedPositions();
  if (rows.empty()) return;
  // As `--restore` over the same files: one file's first backup is never
  // taken for a later one of another listed with it ("app.log.2.bak" for
  // "app.log").
  std::set<std::string> restoring;
  // Every selected path is gathered before the first restore, so that the lambda below gives the
  // same answer for each row.
  for (const std::size_t row : rows) restoring.insert(list.Rows().Path(row));
  RestoreSettings settings;
  settings.restoredToo = [&](const std::string& path) { return restoring.contains(path); };

  std::size_t restored = 0;
  std::vector<std::string> problems;
  bool failed = false;
  for (const std::size_t row : rows) {
    // The try covers one row at a time, so a file that fails does not keep the later ones from
    // being restored.
    try {
      const RestoreOutcome outcome = RestoreBackup(list.Rows().Path(row), sys, settings);
      if (!outcome.restored) {
        // The path holds its newest backup already: nothing changed.
        problems.push_back(outcome.message);
        // This leaves failed unset: if no row throws, the report is shown as a notice and not as
        // an error.
        continue;
      }
    } catch (const std::exception&) {
      problems.push_back(std::string(kRestoreFailedClause) + UserMessageOf(std::current_exception()));
      failed = true;
      continue;
    }
    ++restored;
    list.MarkWaiting(row);
  }
  const std::string report = RestoreReport(restored, problems);
  if (failed) {
    dialogs.Error(report);
  } else {
    dialogs.Notice(report);
  }
}

void OpenSelectedRowFolder(const FileListControl& list, FolderOpener& opener) {
  const std::vector<std::size_t> rows = list.SelectedPositions();
  if (!rows.empty()) opener.ShowInFolder(list.Rows().Path(rows.front()));
}

void ChooseRowMenuItem(RowMenuItem item, bool running, FileListControl& list, UserDialogs& dialogs,
                       SystemCalls& sys, FolderOpener& opener) {
  if (!RowMenuEnabled(list, running)[static_cast<std::size_t>(item)]) return;
  switch (item) {
    case RowMenuItem::MenuRestore: RestoreSelectedRows(list, dialogs, sys); break;
    case RowMenuItem::MenuOpenFolder: OpenSelectedRowFolder(list, opener); break;
    case RowMenuItem::MenuRemove: RemoveSelectedRows(list); break;
  }
}

void RemoveSelectedRows(FileListControl& list) {
  const std::vector<std::size_t> rows = list.SelectedPositions();
  if (rows.empty()) return;
  // From the last, so that the positions still to go stay where they were.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) list.RemoveRow(*row);
  const int count = static_cast<int>(list.Rows().Count());
  const int first = static_cast<int>(rows.front());
  // Removing rows 1 and 3 of 5 leaves 3, and position 1 now holds the old row 2. Removing rows 3
  // and 4 leaves 3, so the last, 2, is selected. An emptied list gives 0 - 1 = -1, which selects
  // none.
  list.SelectPosition(first < count ? first : count - 1);
}

}  // namespace quennow
