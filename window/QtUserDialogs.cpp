#include "QtUserDialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>

#include "AppTexts.h"
#include "ImportDialog.h"

namespace quennow {
namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::unique_ptr<QMessageBox> MakeOkBox(QMessageBox::Icon icon, const QString& text) {
  // No parent: the box stands centred on the screen rather than on the window.
  auto box = std::make_unique<QMessageBox>(icon, FromUtf8(kApplicationTitle), text, QMessageBox::Ok);
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);
  return box;
}

}  // namespace

QtFileChoice QtFileChoiceOf(const FileChoice& choice) {
  const QString pattern = choice.pattern == "*.*" ? QStringLiteral("*") : FromUtf8(choice.pattern);
  return {FromUtf8(choice.title), FromUtf8(choice.typeName) + QStringLiteral(" (") + pattern + QLatin1Char(')')};
}

std::unique_ptr<QMessageBox> QtUserDialogs::MakeNoticeBox(const QString& text) {
  auto box = MakeOkBox(QMessageBox::NoIcon, text);
  // QMessageBox keeps a column for its icon even when it shows none, which
  // pushes the text off the box's middle: hide the empty icon and let the
  // text take the whole width, centred in it.
  auto* icon = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
  auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* grid = qobject_cast<QGridLayout*>(box->layout());
  if (icon != nullptr && label != nullptr && grid != nullptr) {
    icon->hide();
    grid->removeWidget(icon);
    grid->removeWidget(label);
    grid->addWidget(label, 0, 0, 1, grid->columnCount());
    label->setAlignment(Qt::AlignCenter);
  }
  return box;
}

std::unique_ptr<QMessageBox> QtUserDialogs::MakeErrorBox(const QString& text) {
  return MakeOkBox(QMessageBox::Critical, text);
}

std::unique_ptr<QMessageBox> QtUserDialogs::MakeQuestionBox(QWidget* owner, const QString& text,
                                                            const QString& caption) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Question, caption, text,
                                           QMessageBox::Yes | QMessageBox::No, owner);
  box->setDefaultButton(QMessageBox::Yes);
  box->setEscapeButton(QMessageBox::No);
  return box;
}

std::unique_ptr<ImportDialog> QtUserDialogs::MakeFileDialog(QWidget* owner, const QtFileChoice& choice,
                                                            const std::string& suggestion) {
  return std::make_unique<ImportDialog>(owner, choice, suggestion);
}

void QtUserDialogs::Notice(std::string_view text) { MakeNoticeBox(FromUtf8(text))->exec(); }

void QtUserDialogs::Error(std::string_view text) { MakeErrorBox(FromUtf8(text))->exec(); }

bool QtUserDialogs::Question(std::string_view text, std::string_view caption) {
  return MakeQuestionBox(owner_, FromUtf8(text), FromUtf8(caption))->exec() == QMessageBox::Yes;
}

std::optional<std::vector<std::string>> QtUserDialogs::ChooseFiles(const FileChoice& choice) {
  const auto dialog = MakeFileDialog(owner_, QtFileChoiceOf(choice), lastChoice_);
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  // The names exactly as the file system holds them, the same form the
  // command line gives them in.
  std::vector<std::string> paths = dialog->ChosenPaths();
  if (!paths.empty()) lastChoice_ = paths.front();
  return paths;
}

}  // namespace quennow
