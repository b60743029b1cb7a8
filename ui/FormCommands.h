#pragma once
// What the window's buttons do, whatever toolkit draws them: the three list
// commands with their selection rules (the start button's run is in
// ConversionRun.h). A front end hands them its list through FileListControl
// and its boxes through UserDialogs, and calls them from inside RunGuarded.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FileRows.h"
#include "UserDialogs.h"

namespace quennow {

// The file list as a front end shows it.
class FileListControl {
 public:
  virtual ~FileListControl() = default;

  virtual const FileRows& Rows() const = 0;
  // Appends one row: the path as given, status "待命"; neither selected nor
  // scrolled into view. Nothing when a row holds the same file already,
  // however named (FileRows::NewFileIdentity); no other check of any kind.
  virtual void AddFileRow(std::string path) = 0;
  // Removes one row; the rows after it move up.
  virtual void RemoveRow(std::size_t position) = 0;
  virtual void RemoveAllRows() = 0;
  // Marks one row "OK" as a run finishes its file.
  virtual void MarkDone(std::size_t row) = 0;
  // Marks one row "待命" again, as after its file's backup is put back.
  virtual void MarkWaiting(std::size_t row) = 0;
  // Marks one row "失败" with its reason (FailedRowReason) as a run fails on
  // its file.
  virtual void MarkFailed(std::size_t row, std::string reason) = 0;
  // Shows how far a run has come in the row's file ("37%") in its status
  // column; a percent below 0 shows its status again.
  virtual void ShowProgress(std::size_t row, int percent) = 0;
  // Scrolls the row into view, the selection left as it is.
  virtual void ShowRow(std::size_t row) = 0;
  // The selected rows, in row order (the user may select several).
  virtual std::vector<std::size_t> SelectedPositions() const = 0;
  // Selects one whole row alone, or none for -1; the focus mark and the
  // scroll position stay where they are.
  virtual void SelectPosition(int position) = 0;
};

// What the user typed and chose for a run, as the controls hold it.
struct TypedSettings {
  std::u16string search;       // Edit1
  std::u16string replacement;  // Edit2
  int formatIndex = 0;         // ComboBox1's selected position
};

// The format box's item at `index` (an ExportFormat value) for a run in
// `codePage`: kExportFormatItems, with the code page's own name in the
// second item (全部导出GB18030 under 54936, 全部导出BIG5 under 950), so that
// the box says what a run will write.
std::string ExportFormatItem(std::size_t index, int codePage);

// The import button: the files chosen in the dialog appended in the dialog's
// order; nothing changes on cancel.
void ImportFiles(FileListControl& list, UserDialogs& dialogs);

// What a drop of `dropped` paths adds to the list, in the order given: a
// folder gives FilesUnder(folder) less the files that are not text (a
// binary format, or NUL bytes near the start); anything else is taken as it
// is. `leftOut` counts what the folders' walks passed over, by reason, in
// the order first met. Throws Failure, before anything is added, when a
// folder cannot be read.
struct DropContents {
  std::vector<std::string> files;
  std::vector<std::pair<std::string_view, std::size_t>> leftOut;  // AppTexts.h's kLeftOut* texts
};
DropContents FilesOfDrop(const std::vector<std::string>& dropped);

// The notice after a drop that left parts of folders out; empty when none was.
std::string LeftOutNotice(const DropContents& contents);

// Files and folders dropped on the list: the rows of FilesOfDrop appended in
// order, then the notice of what was left out, if anything was. Every folder
// is read before the first row goes in, so a folder that cannot be read adds
// nothing.
void AddDroppedFiles(FileListControl& list, UserDialogs& dialogs, const std::vector<std::string>& dropped);

// The delete button: the selected rows removed and the row that followed the
// first of them selected (the new last row when none did; none when the list
// is now empty). With no row selected, the notice "请选择要删除的文件".
void DeleteSelectedRow(FileListControl& list, UserDialogs& dialogs);

// The clear button: asks "确定要清空列表？？" under "转换替换", even for an empty
// list, and removes every row on Yes.
void ClearAllRows(FileListControl& list, UserDialogs& dialogs);

}  // namespace quennow
