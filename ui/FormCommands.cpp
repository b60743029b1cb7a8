#include "FormCommands.h"

#include "AppTexts.h"
#include "ConvertAll.h"
#include "Failure.h"
#include "MessageRules.h"
#include "UserText.h"

namespace quennow {
namespace {


ExportFormat FormatAt(int index) {
  switch (index) {
    case 1: return ExportFormat::ExportGbk;
    case 2: return ExportFormat::ExportUtf8;
    default: return ExportFormat::ExportKeep;
  }
}

}  // namespace

void StartConversion(const AnsiCodePage& page, FileListControl& list, const TypedSettings& typed,
                     UserDialogs& dialogs, SystemCalls& sys) {
  std::string_view notice = kRunFinishedNotice;
  if (list.Rows().Count() < 1) {
    notice = kEmptyListNotice;
  } else {
    RunSettings settings;
    // A character the code page lacks is refused here, before any file is
    // touched: written as "?", it would search for (or put in) a real "?".
    settings.search = EncodeUserText(page, typed.search, TypedField::TypedSearch);
    settings.replacement = EncodeUserText(page, typed.replacement, TypedField::TypedReplacement);
    settings.format = FormatAt(typed.formatIndex);
    // The run holds the window's thread until it ends: the list cannot
    // change under it, so the span of paths stays valid throughout.
    ConvertAll(page, list.Rows().Paths(), settings, [&list](std::size_t row) { list.MarkDone(row); }, sys);
  }
  dialogs.Notice(notice);
}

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
