#pragma once
// The import dialog: a modal choice of several files, read by the file
// system's bytes. Qt's own file dialog decodes every name as UTF-8 and leaves
// out the names that are not (GBK names from Windows archives and disks), and
// it keeps a history under the user's configuration folder; this one lists
// every entry, hands back each chosen path exactly as stored, and keeps
// nothing.

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <string>
#include <vector>

namespace quennow {

struct QtFileChoice;

class ImportDialog final : public QDialog {
  Q_OBJECT

 public:
  // Opens in the folder of `suggestion` with that file selected, or in the
  // current folder when there is no suggestion.
  ImportDialog(QWidget* owner, const QtFileChoice& choice, const std::string& suggestion);

  // Lists `folder` (the file system's bytes); a folder that cannot be read
  // shows why instead of its entries.
  void OpenFolder(std::string folder);
  const std::string& Folder() const { return folder_; }

  // The full paths of the chosen files, in the list's order.
  std::vector<std::string> SelectedPaths() const;

 private:
  void ActivateItem(QListWidgetItem& item);
  void OpenSelection();
  void OpenTypedFolder();
  void ShowError(const QString& text);

  std::string folder_;  // absolute
  // Before the controls, so that it goes after them.
  QGridLayout layout_;
  QLabel lookInLabel_;
  QLineEdit lookIn_;
  QToolButton up_;
  QListWidget files_;
  QLabel error_;
  QLabel typeLabel_;
  QComboBox type_;
  QDialogButtonBox buttons_;
};

}  // namespace quennow
