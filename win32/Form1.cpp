#include "Form1.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <memory>

#include "AppTexts.h"
#include "BannerFetch.h"
#include "BannerRules.h"
#include "CommandLine.h"
#include "ErrorGuard.h"
#include "ExplorerFolders.h"
#include "Failure.h"
#include "FormGeometry.h"
#include "WideText.h"
#include "WindowPlacement.h"

namespace quennow {
namespace {

constexpr wchar_t kWindowClass[] = L"TForm1";
constexpr int kComboItemHeight = 13;
// Room for the drop-down list of the three formats below the box.
constexpr int kComboDroppedHeight = 21 + 3 * kComboItemHeight + 8;
// Fixed frame, caption, system menu and minimise: no sizing, no maximise.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;

std::wstring TextOf(HWND control) {
  const int length = ::GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(control, text.data(), length + 1)));
  return text;
}

HICON ProgramIcon(HINSTANCE instance) {
  // The icon resource of the program file, under either of the usual names.
  if (HICON icon = ::LoadIconW(instance, MAKEINTRESOURCEW(1))) return icon;
  if (HICON icon = ::LoadIconW(instance, L"MAINICON")) return icon;
  return ::LoadIconW(nullptr, IDI_APPLICATION);
}

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = ProgramIcon(instance);
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  if (!::RegisterClassExW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw Failure("Cannot register the window class");
  }
}

FolderOpener& Explorer() {
  static ExplorerFolders explorer;
  return explorer;
}

struct MenuDeleter {
  void operator()(HMENU menu) const noexcept { ::DestroyMenu(menu); }
};
using MenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

}  // namespace

TForm1::TForm1(const AnsiCodePage& page, UserDialogs& dialogs, const std::wstring& commandLine,
               const std::wstring& bannerUrl, SystemCalls& sys, FolderOpener* folders)
    : page_(page), dialogs_(dialogs), sys_(sys), folders_(folders != nullptr ? *folders : Explorer()) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  RegisterWindowClass(instance, &TForm1::WindowProc);
  if (const HDC screen = ::GetDC(nullptr)) {
    dpi_ = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
  }
  RECT outer{0, 0, Scaled(kClientWidth), Scaled(kClientHeight)};
  ::AdjustWindowRectEx(&outer, kWindowStyle, FALSE, kWindowExStyle);
  // The window procedure learns `this` from WM_NCCREATE; window_ is set there.
  ::CreateWindowExW(kWindowExStyle, kWindowClass, Wide(kWindowCaption).c_str(), kWindowStyle, CW_USEDEFAULT,
                    CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, application_.Handle(),
                    nullptr, instance, this);
  if (window_ == nullptr) throw Failure("Cannot create the main window");
  application_.SetMain(window_);
  BuildControls();
  RunGuarded(dialogs_, [&] { FormCreate(commandLine, bannerUrl); });
}

TForm1::~TForm1() {
  if (m_list != nullptr && ::IsWindow(m_list)) ::RemoveWindowSubclass(m_list, &TForm1::ListProc, 1);
  if (window_ != nullptr && ::IsWindow(window_)) {
    // Destroyed here, the window must no longer call back into this object.
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
}

int TForm1::Scaled(int pixels) const { return ::MulDiv(pixels, dpi_, USER_DEFAULT_SCREEN_DPI); }

HWND TForm1::Control(const wchar_t* windowClass, std::string_view text, DWORD style, DWORD exStyle, int id,
                     int left, int top, int width, int height) {
  const HWND control = ::CreateWindowExW(
      exStyle, windowClass, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, Scaled(left), Scaled(top),
      Scaled(width), Scaled(height), window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      ::GetModuleHandleW(nullptr), nullptr);
  if (control == nullptr) throw Failure("Cannot create a control of the main window");
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  return control;
}

void TForm1::BuildControls() {
  LOGFONTW face{};
  face.lfHeight = -Scaled(kFontPixels);
  face.lfWeight = FW_NORMAL;
  face.lfCharSet = DEFAULT_CHARSET;
  ::lstrcpynW(face.lfFaceName, L"Tahoma", LF_FACESIZE);
  font_.reset(::CreateFontIndirectW(&face));
  face.lfWeight = FW_BOLD;
  boldFont_.reset(::CreateFontIndirectW(&face));
  if (!font_ || !boldFont_) throw Failure("Cannot create the window's font");

  // Created in tab order: the dialog navigation of the message loop follows
  // the order in which the controls were made. The labels take no focus.
  Button1 = Control(WC_BUTTONW, kStartButton, BS_OWNERDRAW | WS_TABSTOP, 0, IdButton1, 359, 271, 82, 26);
  ::SendMessageW(Button1, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_.get()), FALSE);
  m_delall = Control(WC_BUTTONW, kClearButton, BS_PUSHBUTTON | WS_TABSTOP, 0, IdDelAll, 303, 271, 54, 26);
  m_del = Control(WC_BUTTONW, kDeleteButton, BS_PUSHBUTTON | WS_TABSTOP, 0, IdDel, 247, 271, 54, 26);
  Button6 = Control(WC_BUTTONW, kImportButton, BS_PUSHBUTTON | WS_TABSTOP, 0, IdButton6, 191, 271, 54, 26);

  // A virtual list: it asks for each cell's text, so 10,000 rows cost no
  // more than the ones on screen, and the rows live in rows_ alone.
  // Several rows with Ctrl and Shift, for the list's menu and Delete.
  m_list = Control(WC_LISTVIEWW, "", LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA |
                                         LVS_NOSORTHEADER | WS_TABSTOP,
                   WS_EX_CLIENTEDGE, IdList, 7, 29, 434, 240);
  // LVS_EX_INFOTIP: a failed row's reason is one hover away.
  ListView_SetExtendedListViewStyle(m_list, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
  // Files dropped on the list come to it as WM_DROPFILES, which a list view
  // ignores: its procedure is wrapped to take them.
  if (!::SetWindowSubclass(m_list, &TForm1::ListProc, 1, reinterpret_cast<DWORD_PTR>(this))) {
    throw Failure("Cannot take files dropped on the file list");
  }
  ::DragAcceptFiles(m_list, TRUE);
  const std::pair<std::string_view, int> columns[] = {{kPathColumn, kPathColumnWidth},
                                                      {kStatusColumn, kStatusColumnWidth}};
  for (int i = 0; i < 2; ++i) {
    std::wstring title = Wide(columns[i].first);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    column.cx = Scaled(columns[i].second);
    column.pszText = title.data();
    if (ListView_InsertColumn(m_list, i, &column) != i) throw Failure("Cannot create the file list's columns");
  }

  // Never hidden: parked above the client area until its page has come.
  WebBrowser1 = Control(WC_STATICW, "", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, IdWebBrowser1, kBannerLeft,
                        kBannerShownTop, kBannerWidth, kBannerHeight);
  bannerTop_ = kBannerShownTop;

  ComboBox1 = Control(WC_COMBOBOXW, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, IdComboBox1, 67, 272, 119,
                      kComboDroppedHeight);
  // The item positions are the ExportFormat values.
  for (std::size_t item = 0; item < std::size(kExportFormatItems); ++item) {
    ::SendMessageW(ComboBox1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(ExportFormatItem(item, page_.Number())).c_str()));
  }
  ::SendMessageW(ComboBox1, CB_SETITEMHEIGHT, 0, Scaled(kComboItemHeight));
  ::SendMessageW(ComboBox1, CB_SETCURSEL, 0, 0);

  Edit1 = Control(WC_EDITW, "", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, IdEdit1, 55, 5, 153, 21);
  Edit2 = Control(WC_EDITW, "", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, IdEdit2, 288, 5, 153, 21);

  Control(WC_STATICW, kSearchLabel, SS_LEFT | SS_NOPREFIX, 0, IdLabel2, 8, 8, 48, 13);
  Control(WC_STATICW, kReplacementLabel, SS_LEFT | SS_NOPREFIX, 0, IdLabel3, 216, 8, 72, 13);
  Control(WC_STATICW, kFormatLabel, SS_LEFT | SS_NOPREFIX, 0, IdLabel1, 8, 276, 60, 13);
}

void TForm1::Show(int showCommand) {
  // A maximised or a minimised start is honoured; any other opens normally.
  const int state = showCommand == SW_SHOWMAXIMIZED      ? SW_SHOWMAXIMIZED
                    : showCommand == SW_SHOWMINNOACTIVE ? SW_SHOWMINNOACTIVE
                                                        : SW_SHOWNORMAL;
  if (state == SW_SHOWMINNOACTIVE) {
    // The main window is shown, but with its owner minimised, which keeps it
    // out of sight until the taskbar button brings both back.
    ::ShowWindow(window_, SW_SHOWNOACTIVATE);
    ::ShowWindow(application_.Handle(), SW_SHOWMINNOACTIVE);
    return;
  }
  ::ShowWindow(application_.Handle(), SW_SHOWNOACTIVATE);
  ::ShowWindow(window_, state);
  ::UpdateWindow(window_);
  ::SetFocus(Button1);
}

void TForm1::FormCreate(const std::wstring& commandLine, const std::wstring& bannerUrl) {
  // The primary screen's whole size, not its work area.
  RECT outer{};
  ::GetWindowRect(window_, &outer);
  const ScreenPoint at = CentredPlacement(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
                                          outer.right - outer.left, outer.bottom - outer.top);
  ::SetWindowPos(window_, nullptr, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Parked before the page is asked for, so that no page can find it
  // elsewhere. An address the fetch refuses ends FormCreate here: the error
  // box shows it and the command-line files are not listed.
  MoveBannerStrip(kBannerParkedTop);
  StartBannerFetch(window_, kBannerArrived, bannerUrl);
  for (const std::u16string& path : WindowsCommandLineFiles(Units(commandLine))) AddFileRow(Wtf8FromUtf16(path));
}

void TForm1::MoveBannerStrip(int top) {
  bannerTop_ = top;
  ::SetWindowPos(WebBrowser1, nullptr, Scaled(kBannerLeft), Scaled(top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::WebBrowser1DocumentComplete(std::u16string text) {
  ::SetWindowTextW(WebBrowser1, Wide(text).c_str());
  MoveBannerStrip(BannerTopAfterDocumentComplete(bannerTop_));
}

void TForm1::Button1Click() {
  const TypedSettings typed{Units(TextOf(Edit1)), Units(TextOf(Edit2)),
                            static_cast<int>(::SendMessageW(ComboBox1, CB_GETCURSEL, 0, 0))};
  run_.Start(page_, typed, sys_);
}

LRESULT CALLBACK TForm1::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR form) noexcept {
  if (message != WM_DROPFILES) return ::DefSubclassProc(list, message, wParam, lParam);
  auto& self = *reinterpret_cast<TForm1*>(form);
  const auto drop = reinterpret_cast<HDROP>(wParam);
  RunGuarded(self.dialogs_, [&] { self.m_listDragDrop(drop); });
  ::DragFinish(drop);
  return 0;
}

void TForm1::m_listDragDrop(HDROP drop) {
  // The rows of a run stay as they are until it ends.
  if (run_.Running()) return;
  std::vector<std::string> dropped;
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::wstring path(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    path.resize(::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
    dropped.push_back(Wtf8FromUtf16(Units(path)));
  }
  AddDroppedFiles(*this, dialogs_, dropped);
}

void TForm1::PostDeliver() {
  // Called on the run's thread; the window's thread reads the report.
  ::PostMessageW(window_, kRunDelivery, 0, 0);
}

void TForm1::RunStateChanged(bool running) {
  // A disabled control loses the keyboard with nowhere for it to go, and
  // Esc would reach no one: the list takes it first.
  const HWND focus = ::GetFocus();
  if (running && (focus == Button1 || focus == Button6 || focus == m_del || focus == m_delall)) ::SetFocus(m_list);
  for (const HWND button : {Button1, Button6, m_del, m_delall}) ::EnableWindow(button, running ? FALSE : TRUE);
  ::DragAcceptFiles(m_list, running ? FALSE : TRUE);
  if (running) return;
  taskbar_.Clear(application_.Handle());
  if (closeAfterRun_) ::DestroyWindow(window_);
}

void TForm1::RunProgress(std::uint64_t completed, std::uint64_t total) {
  // The button belongs to the application window.
  taskbar_.Show(application_.Handle(), completed, total);
}

void TForm1::AskToStop(bool thenClose) {
  if (run_.AskToStop() && thenClose) closeAfterRun_ = true;
}

void TForm1::AddFileRow(std::string path) {
  rows_.Append(std::move(path));
  ShowRowCount();
}

void TForm1::RemoveRow(std::size_t position) {
  rows_.Remove(position);
  ShowRowCount();
}

void TForm1::RemoveAllRows() {
  rows_.Clear();
  ShowRowCount();
}

void TForm1::MarkDone(std::size_t row) {
  rows_.MarkDone(row);
  ListView_RedrawItems(m_list, static_cast<int>(row), static_cast<int>(row));
}

void TForm1::MarkWaiting(std::size_t row) {
  rows_.MarkWaiting(row);
  ListView_RedrawItems(m_list, static_cast<int>(row), static_cast<int>(row));
}

void TForm1::MarkFailed(std::size_t row, std::string reason) {
  rows_.MarkFailed(row, std::move(reason));
  ListView_RedrawItems(m_list, static_cast<int>(row), static_cast<int>(row));
}

void TForm1::ShowProgress(std::size_t row, int percent) {
  rows_.ShowProgress(row, percent);
  ListView_RedrawItems(m_list, static_cast<int>(row), static_cast<int>(row));
}

void TForm1::ShowRow(std::size_t row) { ListView_EnsureVisible(m_list, static_cast<int>(row), FALSE); }

void TForm1::ShowRowCount() {
  // Neither scrolls nor moves the selection.
  ListView_SetItemCountEx(m_list, static_cast<int>(rows_.Count()), LVSICF_NOSCROLL);
  // Once a vertical scroll bar takes its room, the two columns no longer
  // fit and a horizontal one would follow: the path column gives way.
  RECT client{};
  ::GetClientRect(m_list, &client);
  const int fitting = client.right - ListView_GetColumnWidth(m_list, 1);
  const int path = std::min(Scaled(kPathColumnWidth), fitting);
  if (path > 0 && path != ListView_GetColumnWidth(m_list, 0)) ListView_SetColumnWidth(m_list, 0, path);
}

std::vector<std::size_t> TForm1::SelectedPositions() const {
  std::vector<std::size_t> rows;
  for (int row = ListView_GetNextItem(m_list, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(m_list, row, LVNI_SELECTED)) {
    rows.push_back(static_cast<std::size_t>(row));
  }
  return rows;
}

void TForm1::m_listContextMenu(int x, int y) {
  POINT at{x, y};
  if (x == -1 && y == -1) {
    // From the keys: under the focused row's start, or the list's corner.
    RECT row{};
    const int focused = ListView_GetNextItem(m_list, -1, LVNI_FOCUSED);
    at = focused >= 0 && ListView_GetItemRect(m_list, focused, &row, LVIR_LABEL) ? POINT{row.left + 8, row.bottom}
                                                                                 : POINT{8, 8};
    ::ClientToScreen(m_list, &at);
  } else {
    // The click has selected the row under it; below the rows there is
    // nothing for the menu to act on.
    LVHITTESTINFO hit{};
    hit.pt = at;
    ::ScreenToClient(m_list, &hit.pt);
    if (ListView_HitTest(m_list, &hit) < 0) return;
  }
  const std::array<bool, kRowMenuSize> enabled = RowMenuEnabled(*this, run_.Running());
  if (!enabled[static_cast<std::size_t>(RowMenuItem::MenuOpenFolder)]) return;
  const MenuHandle menu(::CreatePopupMenu());
  if (!menu) throw Failure("Cannot create the file list's menu");
  for (std::size_t item = 0; item < kRowMenuSize; ++item) {
    const std::wstring text = Wide(RowMenuText(static_cast<RowMenuItem>(item)));
    ::AppendMenuW(menu.get(), MF_STRING | (enabled[item] ? MF_ENABLED : MF_GRAYED), IdMenuRestore + item,
                  text.c_str());
  }
  // The choice comes back as WM_COMMAND once the menu has closed.
  ::TrackPopupMenuEx(menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, window_, nullptr);
}

void TForm1::m_listMenuChosen(RowMenuItem item) {
  ChooseRowMenuItem(item, run_.Running(), *this, dialogs_, sys_, folders_);
}

void TForm1::SelectPosition(int position) {
  ListView_SetItemState(m_list, -1, 0, LVIS_SELECTED);
  if (position >= 0) ListView_SetItemState(m_list, position, LVIS_SELECTED, LVIS_SELECTED);
}

LRESULT TForm1::ListNotification(const NMHDR& header) {
  if (header.code == LVN_GETINFOTIPW) {
    auto& tip = const_cast<NMLVGETINFOTIPW&>(reinterpret_cast<const NMLVGETINFOTIPW&>(header));
    const auto row = static_cast<std::size_t>(tip.iItem);
    if (row < rows_.Count() && rows_.Status(row) == RowStatus::StatusFailed && tip.pszText != nullptr) {
      cellText_ = Wide(rows_.Reason(row));
      ::lstrcpynW(tip.pszText, cellText_.c_str(), tip.cchTextMax);
    }
    return 0;
  }
  if (header.code == LVN_KEYDOWN) {
    if (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_DELETE) m_listMenuChosen(RowMenuItem::MenuRemove);
    return 0;
  }
  if (header.code == NM_DBLCLK) {
    // A double-click on a failed row shows why it failed.
    const auto row = static_cast<std::size_t>(reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
    if (row < rows_.Count() && rows_.Status(row) == RowStatus::StatusFailed) {
      RunGuarded(dialogs_, [&] { dialogs_.Error(rows_.Reason(row)); });
    }
    return 0;
  }
  if (header.code != LVN_GETDISPINFOW) return 0;
  auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
  const auto row = static_cast<std::size_t>(info.item.iItem);
  if (!(info.item.mask & LVIF_TEXT) || info.item.pszText == nullptr || row >= rows_.Count()) return 0;
  cellText_ = info.item.iSubItem == 0 ? Wide(rows_.Path(row)) : Wide(rows_.StatusColumn(row));
  ::lstrcpynW(info.item.pszText, cellText_.c_str(), info.item.cchTextMax);
  return 0;
}

void TForm1::DrawStartButton(const DRAWITEMSTRUCT& item) const {
  // Drawn here for its red, bold text, which a plain push button cannot show.
  RECT bounds = item.rcItem;
  const bool pushed = (item.itemState & ODS_SELECTED) != 0;
  ::DrawFrameControl(item.hDC, &bounds, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  if (pushed) ::OffsetRect(&bounds, 1, 1);
  const std::wstring text = TextOf(item.hwndItem);
  ::SetBkMode(item.hDC, TRANSPARENT);
  // Red while it can be pressed; greyed like the others during a run.
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  ::SetTextColor(item.hDC, disabled ? ::GetSysColor(COLOR_GRAYTEXT) : RGB(255, 0, 0));
  const HGDIOBJ previous = ::SelectObject(item.hDC, boldFont_.get());
  ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &bounds,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(item.hDC, previous);
  if (item.itemState & ODS_FOCUS) {
    RECT focus = item.rcItem;
    ::InflateRect(&focus, -4, -4);
    ::DrawFocusRect(item.hDC, &focus);
  }
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  LRESULT result = 0;
  // Every handler's failure ends in the error box: nothing leaves for the
  // system, which could not carry a C++ exception back.
  bool handled = false;
  RunGuarded(form->dialogs_, [&] {
    result = form->OnMessage(message, wParam, lParam);
    handled = true;
  });
  return handled ? result : 0;
}

LRESULT TForm1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
          case IdButton1: Button1Click(); return 0;
          case IdButton6: ImportFiles(*this, dialogs_); return 0;
          case IdDel: DeleteSelectedRow(*this, dialogs_); return 0;
          case IdDelAll: ClearAllRows(*this, dialogs_); return 0;
          case IdMenuRestore: m_listMenuChosen(RowMenuItem::MenuRestore); return 0;
          case IdMenuOpenFolder: m_listMenuChosen(RowMenuItem::MenuOpenFolder); return 0;
          case IdMenuRemove: m_listMenuChosen(RowMenuItem::MenuRemove); return 0;
          // Esc, as the dialog navigation reports it.
          case IDCANCEL: AskToStop(false); return 0;
          default: break;
        }
      }
      break;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      if (header.idFrom == IdList) return ListNotification(header);
      break;
    }
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) == m_list) {
        m_listContextMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
      }
      break;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.CtlID == IdButton1) {
        DrawStartButton(item);
        return TRUE;
      }
      break;
    }
    case kBannerArrived: {
      const std::unique_ptr<std::u16string> text(reinterpret_cast<std::u16string*>(lParam));
      WebBrowser1DocumentComplete(std::move(*text));
      return 0;
    }
    case WM_SYSCOMMAND:
      // Minimised, the application goes to its taskbar button with every
      // window it owns.
      if ((wParam & 0xFFF0) == SC_MINIMIZE) {
        ::ShowWindow(application_.Handle(), SW_MINIMIZE);
        return 0;
      }
      break;
    case kRunDelivery:
      run_.Deliver();
      return 0;
    case WM_CLOSE:
      // During a run the window stays until the run has stopped at a
      // file's end.
      if (!run_.Running()) break;
      AskToStop(true);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace quennow
