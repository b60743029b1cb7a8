/*
 * Carries out the window's list commands through the list and dialog interfaces, keeping no state
 * between calls. A drop runs in three steps: FilesOfDrop splits the paths into files to add and
 * counts of what was passed over, AddDroppedFiles appends those files, and LeftOutNotice turns the
 * counts into one message. Deletion checks for a selection here, then leaves the removal and the
 * new selection to RemoveSelectedRows.
 */
#include "FormCommands.h"

#include "AppTexts.h"
#include "BinaryFormats.h"
#include "FolderWalk.h"
#include "RowCommands.h"

namespace quennow {

std::string ExportFormatItem(std::size_t index, int codePage) {
  // Only the item at index 1 varies with the code page; the index is not checked, so it must lie
  // within kExportFormatItems.
  if (index != 1) return std::string(kExportFormatItems[index]);
  std::string name;
  switch (codePage) {
    case 936: return std::string(kExportFormatItems[index]);
    case 54936: name = "GB18030"; break;
    case 950: name = "BIG5"; break;
    case 932: name = "Shift_JIS"; break;
    case 949: name = "EUC-KR"; break;
    // A page without a case shows its number: 1252 gives the prefix followed by "CP1252".
    default: name = "CP" + std::to_string(codePage); break;
  }
  return std::string(kExportFormatPrefix) + name;
}

void ImportFiles(FileListControl& list, UserDialogs& dialogs) {
  const auto chosen = dialogs.ChooseFiles(kImportChoice);
  if (!chosen) return;
  for (const std::string& path : *chosen) list.AddFileRow(path);
}

namespace {

std::string_view LeftOutText(PassedOver reason) {
  switch (reason) {
    case PassedOver::Hidden: return kLeftOutHidden;
    case PassedOver::VersionControl: return kLeftOutVersionControl;
    case PassedOver::Ignored: return kLeftOutIgnored;
    case PassedOver::Link: return kLeftOutLink;
    case PassedOver::NotRegular: return kLeftOutNotRegular;
    case PassedOver::Backup: return kLeftOutBackup;
    case PassedOver::No: break;
  }
  return {};
}

// Reasons are matched by their text in a linear search, and a new one goes to the end, which keeps
// them in the order first met.
void Count(DropContents& contents, std::string_view reason) {
  for (auto& [text, count] : contents.leftOut) {
    if (text == reason) {
      ++count;
      return;
    }
  }
  contents.leftOut.emplace_back(reason, 1);
}

}  // namespace

DropContents FilesOfDrop(const std::vector<std::string>& dropped) {
  DropContents contents;
  for (const std::string& path : dropped) {
    if (!IsFolder(path)) {
      contents.files.push_back(path);
      continue;
    }
    FolderFiles found = FilesUnder(path);
    for (const WalkEntry& entry : found.passedOver) Count(contents, LeftOutText(entry.passedOver));
    for (std::string& file : found.files) {
      // This test applies to files found in folders only; a file dropped by itself has already
      // been added above.
      if (NotTextInFolder(file)) {
        Count(contents, kLeftOutNotText);
      } else {
        contents.files.push_back(std::move(file));
      }
    }
  }
  return contents;
}

std::string LeftOutNotice(const DropContents& contents) {
  std::size_t total = 0;
  std::string reasons;
  for (const auto& [text, count] : contents.leftOut) {
    total += count;
    // Counts of 2 and 1 give a total of 3 and two clauses joined by "，".
    reasons += (reasons.empty() ? "" : "，") + std::string(text) + " " + std::to_string(count) + " 项";
  }
  if (total == 0) return {};
  return std::string(kLeftOutNoticeStart) + std::to_string(total) + std::string(kLeftOutNoticeMiddle) + reasons;
}

void AddDroppedFiles(FileListControl& list, UserDialogs& dialogs, const std::vector<std::string>& dropped) {
  DropContents contents = FilesOfDrop(dropped);
  for (std::string& path : contents.files) list.AddFileRow(std::move(path));
  if (const std::string notice = LeftOutNotice(contents); !notice.empty()) dialogs.Notice(notice);
}

void DeleteSelectedRow(FileListControl& list, UserDialogs& dialogs) {
  if (list.SelectedPositions().empty()) {
    dialogs.Notice(kNothingSelectedNotice);
    return;
  }
  RemoveSelectedRows(list);
}

void ClearAllRows(FileListControl& list, UserDialogs& dialogs) {
  if (!dialogs.Question(kClearQuestion, kClearQuestionCaption)) return;
  list.RemoveAllRows();
}

}  // namespace quennow
