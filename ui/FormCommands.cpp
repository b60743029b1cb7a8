#include "FormCommands.h"

#include "AppTexts.h"

namespace quennow {

void ImportFiles(FileListControl& list, UserDialogs& dialogs) {
  const auto chosen = dialogs.ChooseFiles(kImportChoice);
  if (!chosen) return;
  for (const std::string& path : *chosen) list.AddFileRow(path);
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
