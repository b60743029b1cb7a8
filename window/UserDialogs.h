#pragma once
// Every modal box and the file dialog the window shows, behind one interface
// so that tests can answer them from a script instead of blocking on them.

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMessageBox;
class QWidget;

namespace quennow {

class ImportDialog;

// What the import dialog is asked for.
struct FileChoice {
  QString title;
  QString filter;  // one Qt name filter, "description (patterns)"
};

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;

  // A plain notice: no icon, one "OK" that Enter and Esc also close, caption
  // "Quennow", centred on the screen.
  virtual void Notice(const QString& text) = 0;

  // The error box of a failed handler: stop icon, one "OK", caption "Quennow".
  virtual void Error(const QString& text) = 0;

  // A Yes/No question owned by `owner`, Yes being the default. True on Yes.
  virtual bool Question(QWidget& owner, const QString& text, const QString& caption) = 0;

  // Several existing files chosen in a modal dialog owned by `owner`: their
  // full paths as the file system's bytes, in the dialog's order, or nullopt
  // when the user cancels.
  virtual std::optional<std::vector<std::string>> ChooseFiles(QWidget& owner, const FileChoice& choice) = 0;
};

// The real boxes: QMessageBox and QFileDialog.
class QtUserDialogs final : public UserDialogs {
 public:
  void Notice(const QString& text) override;
  void Error(const QString& text) override;
  bool Question(QWidget& owner, const QString& text, const QString& caption) override;
  std::optional<std::vector<std::string>> ChooseFiles(QWidget& owner, const FileChoice& choice) override;

  // The boxes as they are shown, built without running them (the tests check
  // their buttons and icons).
  static std::unique_ptr<QMessageBox> MakeNoticeBox(const QString& text);
  static std::unique_ptr<QMessageBox> MakeErrorBox(const QString& text);
  static std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* owner, const QString& text, const QString& caption);
  static std::unique_ptr<ImportDialog> MakeFileDialog(QWidget* owner, const FileChoice& choice,
                                                      const std::string& suggestion);

 private:
  // After a successful choice the dialog suggests its first file next time.
  // Held in memory only: nothing is written anywhere.
  std::string lastChoice_;
};

}  // namespace quennow
