#pragma once
// A main window under test with scripted dialogs, and ways to read and drive
// it as a user would: by control name, through its buttons.

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QItemSelectionModel>
#include <QTableView>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CodePages.h"
#include "GatedSystemCalls.h"
#include "LocalHttpServer.h"
#include "ScriptedDialogs.h"
#include "Unit1.h"

namespace quennow::testing {

// A banner address that fails at once and never leaves the machine.
inline BannerSource QuietBanner() { return {RefusingAddress(), kBannerTransferTimeout}; }

// The folders the list's menu would show, recorded instead of opened.
class RecordingFolders final : public FolderOpener {
 public:
  void ShowInFolder(const std::string& path) override { shown.push_back(path); }
  std::vector<std::string> shown;
};

class FormHarness {
 public:
  explicit FormHarness(const std::vector<std::string>& commandLineFiles = {},
                       const BannerSource& banner = QuietBanner())
      : form(std::make_unique<TForm1>(Gbk(), dialogs, commandLineFiles, banner, sys, &folders)) {}

  template <class Widget = QWidget>
  Widget& Control(const char* name) const {
    auto* widget = form->findChild<Widget*>(QString::fromLatin1(name));
    if (widget == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return *widget;
  }

  void Click(const char* button) { Control<QAbstractButton>(button).click(); }

  // 开始转换, then the window's events until the run has ended (开始转换 is
  // enabled again); false when it has not ended within the time a stuck
  // run is given.
  bool Start() {
    Click("Button1");
    return WaitForRunEnd();
  }
  bool WaitForRunEnd() {
    const QAbstractButton& start = Control<QAbstractButton>("Button1");
    const QDeadlineTimer deadline(20'000);
    while (!start.isEnabled() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return start.isEnabled();
  }

  QTableView& List() const { return Control<QTableView>("m_list"); }

  QString Cell(int row, int column) const { return List().model()->index(row, column).data().toString(); }

  // Column 0 (the paths as shown) and column 1 (the statuses) of every row.
  QStringList Paths() const { return Column(0); }
  QStringList Statuses() const { return Column(1); }

  int Selected() const {
    const QModelIndexList rows = List().selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.front().row() : (rows.empty() ? -1 : -2);
  }

  void Select(int row) {
    List().selectionModel()->select(List().model()->index(row, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }

  ScriptedDialogs dialogs;
  // Runs pass through it; a test may hold one file there.
  GatedSystemCalls sys;
  RecordingFolders folders;
  std::unique_ptr<TForm1> form;

 private:
  QStringList Column(int column) const {
    QStringList texts;
    for (int row = 0; row < List().model()->rowCount(); ++row) texts << Cell(row, column);
    return texts;
  }
};

inline QStringList Strings(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& text : texts) list << QString::fromStdString(text);
  return list;
}

}  // namespace quennow::testing
