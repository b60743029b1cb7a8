#include "FormCommands.h"

#include "AppTexts.h"
#include "FolderWalk.h"

namespace quennow {

void ImportFiles(FileListControl& list, UserDialogs& dialogs) {
  const auto chosen = dialogs.ChooseFiles(kImportChoice);
  if (!chosen) return;
  for (const std::string& path : *chosen) list.AddFileRow(path);
}

std::vector<std::string> FilesOfDrop(const std::vector<std::string>& dropped) {
  std::vector<std::string> files;
  for (const std::string& path : dropped) {
    if (IsFolder(path)) {
      for (std::string& file : FilesUnder(path).files) files.push_back(std::move(file));
    } else {
      files.push_back(path);
    }
  }
  return files;
}

void AddDroppedFiles(FileListControl& list, const std::vector<std::string>& dropped) {
  for (std::string& path : FilesOfDrop(dropped)) list.AddFileRow(std::move(path));
}

void DeleteSelectedRow(FileListControl& list, UserDialogs& dialogs) {
  const int selected = list.SelectedPosition();
  if (selected < 0) {
    dialogs.Notice(kNothingSelectedNotice);
    return;
  }
  list.RemoveRow(static_cast<std::size_t>(selected));
  const int count = static_cast<int>(list.Rows().Count());
  list.SelectPosition(selected == count ? count - 1 : selected);
}

void ClearAllRows(FileListControl& list, UserDialogs& dialogs) {
  if (!dialogs.Question(kClearQuestion, kClearQuestionCaption)) return;
  list.RemoveAllRows();
}

}  // namespace quennow
