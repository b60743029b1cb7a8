#pragma once
// The main window: the file list, the search and replacement texts, the
// export format, the four buttons and the banner strip.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QWidget>
#include <chrono>
#include <string>
#include <vector>

#include "AnsiCodePage.h"
#include "BannerRules.h"
#include "BannerView.h"
#include "ConversionRun.h"
#include "FileListModel.h"
#include "FileListView.h"
#include "FormCommands.h"
#include "RowCommands.h"
#include "UserDialogs.h"

namespace quennow {

// Where the banner strip takes its page from.
struct BannerSource {
  QString address = QString::fromLatin1(kBannerUrl);
  std::chrono::milliseconds transferTimeout = kBannerTransferTimeout;
};

class TForm1 final : public QWidget, private FileListControl, private RunView {
  Q_OBJECT

 public:
  // Builds the window with its controls, then runs FormCreate, which places
  // the window, parks the banner strip, asks it for the page of `banner` and
  // lists `commandLineFiles`. The dialogs, `sys` (through which runs and
  // restores reach the files) and `folders` (the list menu's
  // 打开所在文件夹) must outlive the window.
  TForm1(const AnsiCodePage& page, UserDialogs& dialogs, const std::vector<std::string>& commandLineFiles,
         const BannerSource& banner = {}, SystemCalls& sys = SystemCalls::Real(), FolderOpener* folders = nullptr);

  // Appends one row: `path` exactly as given (the file system's bytes) and
  // the status "待命". No check of any kind: duplicates, empty texts and
  // names of nothing are listed as they are; a run reports what fails.
  void AddFileRow(std::string path) override;

  // A document finished loading in the banner strip: bring the strip into
  // view unless it is there already. Safe to call any number of times.
  void WebBrowser1DocumentComplete();

 protected:
  void showEvent(QShowEvent* event) override;
  // During a run, Esc and closing the window ask whether to stop; a window
  // closed by a stop closes once its run has ended.
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  template <class Handler>
  void OnClick(QPushButton& button, Handler handler);

  void FormCreate(const std::vector<std::string>& commandLineFiles);
  void Button1Click();
  void Button6Click();
  void m_delClick();
  void m_delallClick();
  // Files and folders dropped on the list, in the order of the drop.
  void m_listDragDrop(const std::vector<std::string>& dropped);
  // A double-click on a failed row shows why it failed.
  void m_listDblClick(int row);
  // The list's own menu, with what a run leaves of it.
  void m_listMenuPopup(QPoint globalPosition);
  void m_listMenuChosen(RowMenuItem item);
  void m_listDeleteKey();

  // The list as the shared commands see it.
  const FileRows& Rows() const override { return rows_.Rows(); }
  void RemoveRow(std::size_t position) override { rows_.Remove(static_cast<int>(position)); }
  void RemoveAllRows() override { rows_.Clear(); }
  void MarkDone(std::size_t row) override { rows_.MarkDone(row); }
  void MarkWaiting(std::size_t row) override { rows_.MarkWaiting(row); }
  void MarkFailed(std::size_t row, std::string reason) override { rows_.MarkFailed(row, std::move(reason)); }
  void ShowProgress(std::size_t row, int percent) override { rows_.ShowProgress(row, percent); }
  void ShowRow(std::size_t row) override;
  std::vector<std::size_t> SelectedPositions() const override;
  void SelectPosition(int position) override;

  // The run, as this window shows it.
  void PostDeliver() override;
  void RunStateChanged(bool running) override;

  const AnsiCodePage page_;
  UserDialogs& dialogs_;
  SystemCalls& sys_;
  FolderOpener& folders_;
  const QString bannerAddress_;
  // Declared before the controls: the list view must go before its model.
  FileListModel rows_;

  QPushButton Button1;
  QPushButton m_delall;
  QPushButton m_del;
  QPushButton Button6;
  FileListView m_list;
  BannerView WebBrowser1;
  QLabel Label1;
  QComboBox ComboBox1;
  QLabel Label2;
  QLabel Label3;
  QLineEdit Edit1;
  QLineEdit Edit2;
  // The list's menu: 还原, 打开所在文件夹, 从列表中删除, in RowMenuItem order.
  QMenu m_listMenu;
  // Last, so that it goes first: a window destroyed during a run waits
  // there for the current file's end.
  ConversionRun run_{*this, dialogs_, *this};
  bool closeAfterRun_ = false;
};

}  // namespace quennow
