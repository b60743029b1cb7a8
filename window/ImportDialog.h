#pragma once
// The import dialog: a modal choice of several files, read by the file
// system's bytes. Qt's own file dialog decodes every name as UTF-8 and leaves
// out the names that are not (GBK names from Windows archives and disks), and
// it keeps a history under the user's configuration folder; this one lists
// every entry, hands back each chosen path exactly as stored, and keeps
// nothing. Names can also be typed or pasted into its file-name box, several
// in double quotes; Backspace goes up a folder, typing in the list jumps to a
// name, and the places box leads to the home folder and the mounted disks.

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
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

  // The full paths of the files selected in the list, in the list's order.
  std::vector<std::string> SelectedPaths() const;
  // What the dialog was accepted with: the names typed into the file-name
  // box (their UTF-8 bytes, relative ones in the folder on show), or, when
  // the box holds only what the selection put there, SelectedPaths().
  const std::vector<std::string>& ChosenPaths() const { return chosen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ActivateItem(QListWidgetItem& item);
  void OpenSelection();
  void OpenTypedFolder();
  void ShowError(const QString& text);
  // The path of a name typed by the user, in the folder on show.
  std::string TypedPath(const QString& name) const;
  void ShowSelectionAsName();
  void UpdateOpenButton();

  std::string folder_;  // absolute
  std::vector<std::string> chosen_;
  // Before the controls, so that it goes after them.
  QGridLayout layout_;
  QLabel lookInLabel_;
  QLineEdit lookIn_;
  QToolButton up_;
  QComboBox places_;
  QListWidget files_;
  QLabel error_;
  QLabel nameLabel_;
  QLineEdit name_;
  QShortcut backspace_;
  QLabel typeLabel_;
  QComboBox type_;
  QDialogButtonBox buttons_;
};

}  // namespace quennow
