/*
 * Builds the message boxes and the file dialog and runs them modally. The Make functions return a
 * configured box that has not been shown and that the caller owns. Notice, Error, Question and
 * ChooseFiles each build one that way, block in exec() and drop it on return. The only state kept
 * between calls is lastChoice_, which ChooseFiles reads before its dialog opens and replaces after
 * an accepted choice.
 */
#include "UserDialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

#include "AppTitle.h"

namespace quennow {
namespace {

std::unique_ptr<QMessageBox> MakeOkBox(QMessageBox::Icon icon, const QString& text) {
  // No parent: the box stands centred on the screen rather than on the window.
  auto box = std::make_unique<QMessageBox>(icon, ApplicationTitle(), text, QMessageBox::Ok);
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);
  return box;
}

}  // namespace

std::unique_ptr<QMessageBox> QtUserDialogs::MakeNoticeBox(const QString& text) {
  return MakeOkBox(QMessageBox::NoIcon, text);
}

std::unique_ptr<QMessageBox> QtUserDialogs::MakeErrorBox(const QString& text) {
  return MakeOkBox(QMessageBox::Critical, text);
}

std::unique_ptr<QMessageBox> QtUserDialogs::MakeQuestionBox(QWidget* owner, const QString& text,
                                                            const QString& caption) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Question, caption, text,
                                           QMessageBox::Yes | QMessageBox::No, owner);
  box->setDefaultButton(QMessageBox::Yes);
  // Esc and the title bar's close button answer No, so dismissing the box makes Question return
  // false.
  box->setEscapeButton(QMessageBox::No);
  return box;
}

std::unique_ptr<QFileDialog> QtUserDialogs::MakeFileDialog(QWidget* owner, const FileChoice& choice,
                                                           const QString& suggestion) {
  auto dialog = std::make_unique<QFileDialog>(owner, choice.title);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setNameFilter(choice.filter);
  // The suggestion is empty until a choice has been accepted; the dialog then opens with no file
  // preselected.
  if (!suggestion.isEmpty()) dialog->selectFile(suggestion);
  return dialog;
}

void QtUserDialogs::Notice(const QString& text) { MakeNoticeBox(text)->exec(); }

void QtUserDialogs::Error(const QString& text) { MakeErrorBox(text)->exec(); }

bool QtUserDialogs::Question(QWidget& owner, const QString& text, const QString& caption) {
  return MakeQuestionBox(&owner, text, caption)->exec() == QMessageBox::Yes;
}

std::optional<std::vector<std::string>> QtUserDialogs::ChooseFiles(QWidget& owner, const FileChoice& choice) {
  const auto dialog = MakeFileDialog(&owner, choice, lastChoice_);
  // Cancelling returns before lastChoice_ is touched, so the earlier suggestion survives.
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog->selectedFiles();
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(chosen.size()));
  // encodeName gives the names back as the file system's bytes, the same
  // form the command line gives them in.
  for (const QString& name : chosen) paths.push_back(QFile::encodeName(name).toStdString());
  // front() needs a non-empty list. After /a/x.txt and /a/y.txt are chosen, the next dialog
  // suggests /a/x.txt.
  if (!chosen.isEmpty()) lastChoice_ = chosen.front();
  return paths;
}

}  // namespace quennow
