#pragma once
// The window's boxes and file dialog drawn by Qt: QMessageBox and the
// import dialog.

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UserDialogs.h"

class QMessageBox;
class QWidget;

namespace quennow {

class ImportDialog;

// What the import dialog is asked for, in Qt's terms.
struct QtFileChoice {
  QString title;
  QString filter;  // one Qt name filter, "description (patterns)"
};

// The Qt form of a FileChoice: "*.*" on the platform this window comes from
// also matches names without a dot, which "*" does here.
QtFileChoice QtFileChoiceOf(const FileChoice& choice);

class QtUserDialogs final : public UserDialogs {
 public:
  // The window that owns the question and the file dialog; until it is set
  // they stand on their own.
  void SetOwner(QWidget* owner) { owner_ = owner; }

  void Notice(std::string_view text) override;
  void Error(std::string_view text) override;
  bool Question(std::string_view text, std::string_view caption) override;
  std::optional<std::vector<std::string>> ChooseFiles(const FileChoice& choice) override;

  // The boxes as they are shown, built without running them (the tests check
  // their buttons and icons).
  static std::unique_ptr<QMessageBox> MakeNoticeBox(const QString& text);
  static std::unique_ptr<QMessageBox> MakeErrorBox(const QString& text);
  static std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* owner, const QString& text, const QString& caption);
  static std::unique_ptr<ImportDialog> MakeFileDialog(QWidget* owner, const QtFileChoice& choice,
                                                      const std::string& suggestion);

 private:
  QWidget* owner_ = nullptr;
  // After a successful choice the dialog suggests its first file next time.
  // Held in memory only: nothing is written anywhere.
  std::string lastChoice_;
};

}  // namespace quennow
