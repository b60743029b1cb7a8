#pragma once
// The main window drawn with the system's own controls: two edit boxes, the
// report list with its two columns, the drop-down list of export formats,
// the four push buttons and the banner strip. The rules behind them are the
// shared ones (FormCommands.h); this class only shows them.

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <type_traits>

#include "AnsiCodePage.h"
#include "ApplicationWindow.h"
#include "ConversionRun.h"
#include "FormCommands.h"
#include "RowCommands.h"
#include "TaskbarProgress.h"
#include "UserDialogs.h"

namespace quennow {

struct FontDeleter {
  void operator()(HFONT font) const noexcept { ::DeleteObject(font); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// Control identifiers. 1 and 2 are IDOK and IDCANCEL, which the dialog
// navigation sends for Enter and Esc: no control has them, so those keys
// press no button.
enum ControlId : int {
  IdButton1 = 101,
  IdDelAll,
  IdDel,
  IdButton6,
  IdList,
  IdWebBrowser1,
  IdComboBox1,
  IdEdit1,
  IdEdit2,
  IdLabel1,
  IdLabel2,
  IdLabel3,
  // The file list's menu, in RowMenuItem order.
  IdMenuRestore = 201,
  IdMenuOpenFolder,
  IdMenuRemove,
};

// The message that brings the banner's text back from its fetch.
inline constexpr UINT kBannerArrived = WM_APP + 1;
// The message by which a run's thread asks for a delivery.
inline constexpr UINT kRunDelivery = WM_APP + 2;

class TForm1 final : private FileListControl, private RunView {
 public:
  // Builds the window and its controls, then runs FormCreate, which places
  // the window, parks the banner strip, asks for the page at `bannerUrl` and
  // lists the files of `commandLine` (the process's command line). The
  // window is not shown yet. Throws Failure when it cannot be built. The
  // dialogs, `sys` (through which runs and restores reach the files) and
  // `folders` (the list menu's 打开所在文件夹; Explorer when none is given)
  // must outlive it.
  TForm1(const AnsiCodePage& page, UserDialogs& dialogs, const std::wstring& commandLine,
         const std::wstring& bannerUrl, SystemCalls& sys = SystemCalls::Real(), FolderOpener* folders = nullptr);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND Handle() const { return window_; }
  // The window titled "Quennow" that owns this one and its taskbar button.
  HWND ApplicationHandle() const { return application_.Handle(); }

  // Shows the window in the start-up show state and puts the keyboard focus
  // on the first control in tab order.
  void Show(int showCommand);

  // Appends one row: `path` in the engine's form and the status "待命".
  void AddFileRow(std::string path) override;

  // The run's progress as the taskbar button was last told it (tests).
  const TaskbarProgress& Taskbar() const { return taskbar_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void BuildControls();
  HWND Control(const wchar_t* windowClass, std::string_view text, DWORD style, DWORD exStyle, int id, int left,
               int top, int width, int height);
  int Scaled(int pixels) const;

  void FormCreate(const std::wstring& commandLine, const std::wstring& bannerUrl);
  // Files and folders dropped on the list (WM_DROPFILES), in the drop's
  // order; the list's own procedure hands the message here.
  static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR form) noexcept;
  void m_listDragDrop(HDROP drop);
  void Button1Click();
  void WebBrowser1DocumentComplete(std::u16string text);
  LRESULT ListNotification(const NMHDR& header);
  // The list's menu at a point of the screen; (-1, -1) for the menu key or
  // Shift+F10, which open it under the focused row.
  void m_listContextMenu(int x, int y);
  void m_listMenuChosen(RowMenuItem item);
  void DrawStartButton(const DRAWITEMSTRUCT& item) const;
  void MoveBannerStrip(int top);

  const FileRows& Rows() const override { return rows_; }
  void RemoveRow(std::size_t position) override;
  void RemoveAllRows() override;
  void MarkDone(std::size_t row) override;
  void MarkWaiting(std::size_t row) override;
  void MarkFailed(std::size_t row, std::string reason) override;
  void ShowProgress(std::size_t row, int percent) override;
  void ShowRow(std::size_t row) override;
  std::vector<std::size_t> SelectedPositions() const override;
  void SelectPosition(int position) override;
  void ShowRowCount();

  // The run, as this window shows it.
  void PostDeliver() override;
  void RunStateChanged(bool running) override;
  void RunProgress(std::uint64_t completed, std::uint64_t total) override;
  // Esc and closing the window during a run ask whether to stop.
  void AskToStop(bool thenClose);

  const AnsiCodePage page_;
  UserDialogs& dialogs_;
  SystemCalls& sys_;
  FolderOpener& folders_;
  FileRows rows_;
  int dpi_ = USER_DEFAULT_SCREEN_DPI;
  int bannerTop_ = 0;  // in layout pixels
  ApplicationWindow application_;
  HWND window_ = nullptr;
  FontHandle font_;
  FontHandle boldFont_;
  HWND Button1 = nullptr;
  HWND m_delall = nullptr;
  HWND m_del = nullptr;
  HWND Button6 = nullptr;
  HWND m_list = nullptr;
  HWND WebBrowser1 = nullptr;
  HWND ComboBox1 = nullptr;
  HWND Edit1 = nullptr;
  HWND Edit2 = nullptr;
  // The list view asks for each cell's text; its copy is made here.
  std::wstring cellText_;
  TaskbarProgress taskbar_;
  // Last, so that it goes first: a window destroyed during a run waits
  // there for the current file's end.
  ConversionRun run_{*this, dialogs_, *this};
  bool closeAfterRun_ = false;
};

}  // namespace quennow
