#include "ImportDialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyle>
#include <cstdlib>
#include <algorithm>
#include <cerrno>
#include <exception>

#include "Failure.h"
#include "FailureText.h"
#include "FolderListing.h"
#include "OpenDialogResult.h"
#include "ReadableName.h"
#include "QtUserDialogs.h"

namespace quennow {
namespace {

// The item's name bytes and whether it is a folder.
constexpr int kNameRole = Qt::UserRole;
constexpr int kFolderRole = Qt::UserRole + 1;

// In the window's own language, whatever the locale: the title is the
// window's, and English labels under it would read as a different program.
const QString kLookIn = QStringLiteral("查找范围：");
const QString kParentFolder = QStringLiteral("向上一级");
const QString kMyComputer = QStringLiteral("我的电脑");
const QString kFileName = QStringLiteral("文件名称(&N)：");
const QString kFileType = QStringLiteral("文件类型：");
const QString kOpen = QStringLiteral("打开");
const QString kCancel = QStringLiteral("取消");
// Before the names typed that name nothing, one a line.
const QString kNotFound = QStringLiteral("找不到文件：");

std::string CurrentFolder() {
  std::string folder(4096, '\0');
  while (getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    folder.resize(folder.size() * 2);
  }
  folder.resize(folder.find('\0'));
  return folder;
}

std::string ParentOf(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return folder;
  return slash == 0 ? std::string("/") : folder.substr(0, slash);
}

std::string Bytes(const QByteArray& bytes) { return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())); }

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home != nullptr && home[0] == '/' ? std::string(home) : std::string("/");
}

// Where the places box leads: the home folder, the root, and every mounted
// disk (a file system on a device), each by its bytes.
std::vector<std::string> Places() {
  std::vector<std::string> places{HomeFolder(), "/"};
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const std::string root = Bytes(QFile::encodeName(volume.rootPath()));
    if (!volume.isValid() || !volume.device().startsWith("/dev/") || root == "/") continue;
    if (std::find(places.begin(), places.end(), root) == places.end()) places.push_back(root);
  }
  return places;
}

bool Exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

QString Quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

}  // namespace

ImportDialog::ImportDialog(QWidget* owner, const QtFileChoice& choice, const std::string& suggestion)
    : QDialog(owner),
      layout_(this),
      lookInLabel_(kLookIn, this),
      lookIn_(this),
      up_(this),
      places_(this),
      files_(this),
      error_(this),
      nameLabel_(kFileName, this),
      name_(this),
      backspace_(QKeySequence(Qt::Key_Backspace), &files_, nullptr, nullptr, Qt::WidgetShortcut),
      typeLabel_(kFileType, this),
      type_(this),
      buttons_(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this) {
  setWindowTitle(choice.title);
  setSizeGripEnabled(true);
  lookIn_.setObjectName(QStringLiteral("lookIn"));
  up_.setObjectName(QStringLiteral("up"));
  up_.setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
  up_.setToolTip(kParentFolder);
  buttons_.button(QDialogButtonBox::Open)->setText(kOpen);
  buttons_.button(QDialogButtonBox::Cancel)->setText(kCancel);
  files_.setObjectName(QStringLiteral("files"));
  files_.setSelectionMode(QAbstractItemView::ExtendedSelection);
  files_.setUniformItemSizes(true);
  error_.setObjectName(QStringLiteral("error"));
  error_.setWordWrap(true);
  error_.hide();
  type_.addItem(choice.filter);
  type_.setObjectName(QStringLiteral("type"));
  name_.setObjectName(QStringLiteral("fileName"));
  nameLabel_.setBuddy(&name_);
  places_.setObjectName(QStringLiteral("places"));
  places_.setToolTip(kLookIn);
  for (const std::string& place : Places()) {
    places_.addItem(style()->standardIcon(place == HomeFolder() ? QStyle::SP_DirHomeIcon : QStyle::SP_DriveHDIcon),
                    ReadablePath(place), QByteArray(place.data(), static_cast<qsizetype>(place.size())));
  }
  // Shows no place of its own: it only leads to one.
  places_.setPlaceholderText(kMyComputer);
  places_.setCurrentIndex(-1);

  layout_.addWidget(&lookInLabel_, 0, 0);
  layout_.addWidget(&lookIn_, 0, 1);
  layout_.addWidget(&up_, 0, 2);
  layout_.addWidget(&places_, 0, 3);
  layout_.addWidget(&files_, 1, 0, 1, 4);
  layout_.addWidget(&error_, 2, 0, 1, 4);
  layout_.addWidget(&nameLabel_, 3, 0);
  layout_.addWidget(&name_, 3, 1, 1, 3);
  layout_.addWidget(&typeLabel_, 4, 0);
  layout_.addWidget(&type_, 4, 1, 1, 3);
  layout_.addWidget(&buttons_, 5, 0, 1, 4);
  resize(520, 360);

  connect(&buttons_, &QDialogButtonBox::accepted, this, [this] { OpenSelection(); });
  connect(&buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(&up_, &QToolButton::clicked, this, [this] { OpenFolder(ParentOf(folder_)); });
  connect(&files_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { ActivateItem(*item); });
  connect(&files_, &QListWidget::itemSelectionChanged, this, [this] { ShowSelectionAsName(); });
  connect(&name_, &QLineEdit::textEdited, this, [this] { UpdateOpenButton(); });
  name_.installEventFilter(this);
  connect(&name_, &QLineEdit::returnPressed, this, [this] { OpenSelection(); });
  // Enter belongs to the control that has it (a name, a folder to open), so
  // no button is pressed by it as well.
  for (QAbstractButton* button : buttons_.buttons()) {
    if (auto* push = qobject_cast<QPushButton*>(button)) push->setAutoDefault(false);
  }
  connect(&lookIn_, &QLineEdit::returnPressed, this, [this] { OpenTypedFolder(); });
  connect(&places_, &QComboBox::activated, this, [this](int index) {
    OpenFolder(Bytes(places_.itemData(index).toByteArray()));
    places_.setCurrentIndex(-1);
  });
  // Backspace in the list goes up a folder, as in the desktop's dialogs.
  connect(&backspace_, &QShortcut::activated, this, [this] { OpenFolder(ParentOf(folder_)); });

  const std::size_t slash = suggestion.rfind('/');
  if (slash == std::string::npos) {
    OpenFolder(CurrentFolder());
  } else {
    OpenFolder(slash == 0 ? std::string("/") : suggestion.substr(0, slash));
    const std::string name = suggestion.substr(slash + 1);
    for (int row = 0; row < files_.count(); ++row) {
      if (Bytes(files_.item(row)->data(kNameRole).toByteArray()) == name) {
        files_.setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        break;
      }
    }
  }
  UpdateOpenButton();
  // Typing as soon as the dialog shows goes into the name box and replaces
  // what it holds, as in the desktop's own dialogs.
  name_.setFocus();
  name_.selectAll();
}

bool ImportDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &name_ && event->type() == QEvent::KeyPress && !name_.isModified()) {
    // Unedited, the box only shows the selection: a name typed or pasted
    // replaces it instead of being added to its end.
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const bool printable = !key.text().isEmpty() && key.text().front().isPrint();
    if ((printable && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) ||
        key.matches(QKeySequence::Paste)) {
      name_.clear();
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ImportDialog::OpenFolder(std::string folder) {
  folder_ = std::move(folder);
  lookIn_.setText(ReadablePath(folder_));
  files_.clear();
  error_.hide();
  std::vector<FolderEntry> entries;
  try {
    entries = ListFolder(folder_);
  } catch (const Failure&) {
    ShowError(QString::fromStdString(UserMessageOf(std::current_exception())));
    return;
  }
  const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
  const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
  for (const FolderEntry& entry : entries) {
    files_.addItem(ReadablePath(entry.name));
    QListWidgetItem* item = files_.item(files_.count() - 1);
    item->setIcon(entry.isFolder ? folderIcon : fileIcon);
    item->setData(kNameRole, QByteArray(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
    item->setData(kFolderRole, entry.isFolder);
  }
}

std::vector<std::string> ImportDialog::SelectedPaths() const {
  std::vector<std::string> paths;
  for (int row = 0; row < files_.count(); ++row) {
    const QListWidgetItem& item = *files_.item(row);
    if (item.isSelected() && !item.data(kFolderRole).toBool()) {
      paths.push_back(JoinPath(folder_, Bytes(item.data(kNameRole).toByteArray())));
    }
  }
  return paths;
}

void ImportDialog::ActivateItem(QListWidgetItem& item) {
  if (item.data(kFolderRole).toBool()) {
    OpenFolder(JoinPath(folder_, Bytes(item.data(kNameRole).toByteArray())));
  } else {
    // Enter on one of several selected files imports them all, as 打开
    // does; a double-click has selected its file alone.
    if (!item.isSelected()) files_.setCurrentItem(&item, QItemSelectionModel::ClearAndSelect);
    OpenSelection();
  }
}

void ImportDialog::ShowSelectionAsName() {
  // The selected files' names, quoted when there are several, as a desktop
  // dialog shows them; unedited, the box stands for the selection itself,
  // so that names that are not UTF-8 keep their bytes.
  QStringList names;
  for (const QListWidgetItem* item : files_.selectedItems()) {
    if (!item->data(kFolderRole).toBool()) names << item->text();
  }
  if (names.size() == 1) {
    name_.setText(names.front());
  } else {
    for (QString& name : names) name = Quoted(name);
    name_.setText(names.join(QLatin1Char(' ')));
  }
  name_.setModified(false);
  UpdateOpenButton();
}

void ImportDialog::UpdateOpenButton() {
  buttons_.button(QDialogButtonBox::Open)
      ->setEnabled(!files_.selectedItems().isEmpty() || !name_.text().trimmed().isEmpty());
}

std::string ImportDialog::TypedPath(const QString& name) const {
  const std::string typed = Bytes(QFile::encodeName(name));
  if (typed.front() == '/') return typed;
  if (typed == "~" || typed.starts_with("~/")) return HomeFolder() + typed.substr(1);
  return JoinPath(folder_, typed);
}

void ImportDialog::OpenSelection() {
  if (name_.isModified() && !name_.text().trimmed().isEmpty()) {
    // Typed or pasted: a folder alone opens it; anything else is the choice,
    // as typed, whether or not it names a file yet.
    std::vector<std::string> paths;
    for (const std::string& name : TypedFileNames(name_.text().toStdString())) {
      paths.push_back(TypedPath(QString::fromStdString(name)));
    }
    if (paths.size() == 1 && IsFolder(paths.front())) {
      OpenFolder(paths.front());
      name_.clear();
      UpdateOpenButton();
      return;
    }
    // A name that names nothing is refused here, where it can be put right,
    // not later by a run.
    QStringList missing;
    for (const std::string& path : paths) {
      if (!Exists(path)) missing << QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    }
    if (!missing.isEmpty()) {
      ShowError(kNotFound + missing.join(QLatin1Char('\n')));
      return;
    }
    error_.hide();
    chosen_ = std::move(paths);
    accept();
    return;
  }
  const QList<QListWidgetItem*> selected = files_.selectedItems();
  // One folder alone opens it, as in any file dialog; files are the choice.
  if (selected.size() == 1 && selected.front()->data(kFolderRole).toBool()) {
    ActivateItem(*selected.front());
    return;
  }
  chosen_ = SelectedPaths();
  if (!chosen_.empty()) accept();
}

void ImportDialog::OpenTypedFolder() {
  // A typed path is the user's text, so its bytes are its UTF-8 form;
  // relative to the folder on show.
  // Unedited, the text is only the folder's readable form: read it again.
  if (!lookIn_.isModified()) {
    OpenFolder(folder_);
    return;
  }
  const std::string typed = Bytes(QFile::encodeName(lookIn_.text()));
  OpenFolder(!typed.empty() && typed.front() == '/' ? typed : JoinPath(folder_, typed));
}

void ImportDialog::ShowError(const QString& text) {
  error_.setText(text);
  error_.show();
}

}  // namespace quennow
