// The Win32 window as the system builds it: its controls, their places and
// tab order, and the shared commands carried out on the real list view.

#include "Form1.h"

#include <commctrl.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppTexts.h"
#include "CodePages.h"
#include "ConversionRun.h"
#include "GatedSystemCalls.h"
#include "ScriptedDialogs.h"
#include "Win32Dialogs.h"
#include "TempDir.h"
#include "WideText.h"

namespace quennow::testing {
namespace {

// A banner address that is refused at once and never leaves the machine.
constexpr wchar_t kQuietBanner[] = L"http://127.0.0.1:1/soft/quennow/";

// The window's messages until `done` holds, for as long as a stuck run is
// given; false if it never does.
template <class Condition>
bool PumpUntil(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // A closed window posts the end of the program: not this test's.
      if (message.message != WM_QUIT) ::DispatchMessageW(&message);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

// The folders the list's menu would show, recorded instead of opened.
class RecordingFolders final : public FolderOpener {
 public:
  void ShowInFolder(const std::string& path) override { shown.push_back(path); }
  std::vector<std::string> shown;
};

class Win32Form {
 public:
  // The window stays hidden: showing one costs seconds under Wine.
  explicit Win32Form(const std::wstring& commandLine = L"Quennow.exe", const AnsiCodePage& page = Gbk())
      : form(page, dialogs, commandLine, kQuietBanner, sys, &folders) {}

  // 开始转换, then the window's messages until the run has ended (开始转换
  // is enabled again).
  bool Start() {
    Click(IdButton1);
    return WaitForRunEnd();
  }
  bool WaitForRunEnd() {
    return PumpUntil([&] { return ::IsWindowEnabled(Item(IdButton1)) != FALSE; });
  }
  bool ButtonsEnabled(bool enabled) const {
    for (const int id : {IdButton1, IdButton6, IdDel, IdDelAll}) {
      if ((::IsWindowEnabled(Item(id)) != FALSE) != enabled) return false;
    }
    return true;
  }

  HWND Item(int id) const { return ::GetDlgItem(form.Handle(), id); }

  void Click(int id) {
    ::SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
  }

  std::vector<std::wstring> Column(int column) const {
    std::vector<std::wstring> texts;
    const HWND list = Item(IdList);
    for (int row = 0; row < ListView_GetItemCount(list); ++row) {
      wchar_t text[512] = {};
      ListView_GetItemText(list, row, column, text, 512);
      texts.emplace_back(text);
    }
    return texts;
  }

  int Selected() const { return ListView_GetNextItem(Item(IdList), -1, LVNI_SELECTED); }
  // The row alone selected, as after a click; AlsoSelect as after a Ctrl-click.
  void Select(int row) {
    ListView_SetItemState(Item(IdList), -1, 0, LVIS_SELECTED);
    AlsoSelect(row);
  }
  void AlsoSelect(int row) { ListView_SetItemState(Item(IdList), row, LVIS_SELECTED, LVIS_SELECTED); }

  // A control's bounds in the client area.
  RECT Bounds(int id) const {
    RECT bounds{};
    ::GetWindowRect(Item(id), &bounds);
    ::MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
  }

  static std::wstring Text(HWND window) {
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return text;
  }

  ScriptedDialogs dialogs;
  GatedSystemCalls sys;
  RecordingFolders folders;
  TForm1 form;
};

struct ControlCase {
  const char* name;
  int id;
  const wchar_t* windowClass;
  RECT bounds;  // left, top, right, bottom
  const wchar_t* text;
};

class Form1ControlTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(Form1ControlTest, StandsWhereTheLayoutPutsIt) {
  const ControlCase& c = GetParam();
  Win32Form harness;
  const HWND control = harness.Item(c.id);
  ASSERT_NE(control, nullptr);
  wchar_t windowClass[64] = {};
  ::GetClassNameW(control, windowClass, 64);
  EXPECT_EQ(::_wcsicmp(windowClass, c.windowClass), 0) << quennow::Utf8Of(windowClass);
  const RECT bounds = harness.Bounds(c.id);
  EXPECT_EQ(bounds.left, c.bounds.left);
  EXPECT_EQ(bounds.top, c.bounds.top);
  EXPECT_EQ(bounds.right - bounds.left, c.bounds.right);
  if (c.id != IdComboBox1) {  // the drop-down list's field takes the height its font needs
    EXPECT_EQ(bounds.bottom - bounds.top, c.bounds.bottom);
  }
  EXPECT_EQ(Win32Form::Text(control), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, Form1ControlTest,
    ::testing::Values(ControlCase{"Label2", IdLabel2, L"Static", {8, 8, 48, 13}, L"原字符："},
                      ControlCase{"Edit1", IdEdit1, L"Edit", {55, 5, 153, 21}, L""},
                      ControlCase{"Label3", IdLabel3, L"Static", {216, 8, 72, 13}, L"替换后字符："},
                      ControlCase{"Edit2", IdEdit2, L"Edit", {288, 5, 153, 21}, L""},
                      ControlCase{"List", IdList, L"SysListView32", {7, 29, 434, 240}, L""},
                      ControlCase{"Label1", IdLabel1, L"Static", {8, 276, 60, 13}, L"导出格式："},
                      ControlCase{"ComboBox1", IdComboBox1, L"ComboBox", {67, 272, 119, 21}, L"原有格式"},
                      ControlCase{"Button6", IdButton6, L"Button", {191, 271, 54, 26}, L"导入"},
                      ControlCase{"Delete", IdDel, L"Button", {247, 271, 54, 26}, L"删除"},
                      ControlCase{"Clear", IdDelAll, L"Button", {303, 271, 54, 26}, L"清空"},
                      ControlCase{"Button1", IdButton1, L"Button", {359, 271, 82, 26}, L"开始转换"},
                      // parked above the client area until its page has come
                      ControlCase{"WebBrowser1", IdWebBrowser1, L"Static", {7, -50, 434, 14}, L""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Form1Test, FixedWindowWithItsCaptionAndNoMaximise) {
  Win32Form harness;
  const HWND window = harness.form.Handle();
  EXPECT_EQ(Win32Form::Text(window), L"QuennowV1.0 ");
  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, 449);
  EXPECT_EQ(client.bottom, 313);
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_EQ(::GetMenu(window), nullptr);
}

// The taskbar button is the application window's, titled "Quennow"; the
// main window, which it owns, has a caption of its own and no button.
TEST(Form1Test, TheTaskbarButtonBelongsToTheApplicationWindowTitledQuennow) {
  Win32Form harness;
  const HWND application = harness.form.ApplicationHandle();
  EXPECT_EQ(::GetWindow(harness.form.Handle(), GW_OWNER), application);
  EXPECT_EQ(Win32Form::Text(application), L"Quennow");
  EXPECT_EQ(::GetWindow(application, GW_OWNER), nullptr);
  EXPECT_FALSE(::GetWindowLongPtrW(application, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(::GetWindowLongPtrW(harness.form.Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
  RECT bounds{};
  ::GetWindowRect(application, &bounds);
  EXPECT_EQ(bounds.right - bounds.left, 0);
  EXPECT_EQ(bounds.bottom - bounds.top, 0);
}

TEST(Form1Test, TheListHasItsTwoColumnsAndTheFormatsTheirThreeItems) {
  Win32Form harness;
  const HWND list = harness.Item(IdList);
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(list, GWL_STYLE));
  EXPECT_EQ(style & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
  EXPECT_FALSE(style & LVS_SINGLESEL);  // several rows for the list's menu and Delete
  EXPECT_TRUE(style & LVS_SHOWSELALWAYS);
  const DWORD extended = ListView_GetExtendedListViewStyle(list);
  EXPECT_TRUE(extended & LVS_EX_GRIDLINES);
  EXPECT_TRUE(extended & LVS_EX_FULLROWSELECT);
  const std::pair<const wchar_t*, int> columns[] = {{L"文件路径", 380}, {L"状态", 50}};
  for (int i = 0; i < 2; ++i) {
    wchar_t title[32] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = title;
    column.cchTextMax = 32;
    ASSERT_TRUE(ListView_GetColumn(list, i, &column));
    EXPECT_STREQ(title, columns[i].first);
    EXPECT_EQ(column.cx, columns[i].second);
  }
  const HWND combo = harness.Item(IdComboBox1);
  EXPECT_EQ(::GetWindowLongPtrW(combo, GWL_STYLE) & 3, CBS_DROPDOWNLIST);
  ASSERT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
  const wchar_t* items[] = {L"原有格式", L"全部导出GBK", L"全部导出UTF-8"};
  for (int i = 0; i < 3; ++i) {
    wchar_t item[32] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, items[i]);
  }
  EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
}

// A long list's vertical scroll bar takes room from the path column, never
// adds a horizontal one.
TEST(Form1Test, TheColumnsFitBesideTheVerticalScrollBar) {
  Win32Form harness;
  const HWND list = harness.Item(IdList);
  const int pathWidth = ListView_GetColumnWidth(list, 0);
  for (int i = 0; i < 40; ++i) harness.form.AddFileRow("f" + std::to_string(i) + ".txt");
  RECT client{};
  ::GetClientRect(list, &client);
  EXPECT_LE(ListView_GetColumnWidth(list, 0) + ListView_GetColumnWidth(list, 1), client.right);
  EXPECT_LT(ListView_GetColumnWidth(list, 0), pathWidth);
  EXPECT_EQ(::GetWindowLongPtrW(list, GWL_STYLE) & WS_HSCROLL, 0);
  harness.dialogs.answers.push_back(true);
  harness.Click(IdDelAll);
  ASSERT_EQ(harness.Column(0).size(), 0u);
  EXPECT_EQ(ListView_GetColumnWidth(list, 0), pathWidth);
}

// Under another code page the format box names the one a run will write.
TEST(Form1Test, ExportChoiceNamesTheCodePageOfTheRun) {
  // (Wine has no table for 54936; the Linux test covers it.)
  for (const auto& [number, text] : {std::pair{950, L"全部导出BIG5"}, std::pair{932, L"全部导出Shift_JIS"}}) {
    static std::map<int, AnsiCodePage> pages;
    const AnsiCodePage& page = pages.try_emplace(number, AnsiCodePage::Open(number)).first->second;
    Win32Form harness(L"Quennow.exe", page);
    wchar_t item[32] = {};
    ::SendMessageW(harness.Item(IdComboBox1), CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, text);
  }
}

TEST(Form1Test, TabWalksTheControlsInTheirOrder) {
  Win32Form harness;
  const int order[] = {IdButton1, IdDelAll, IdDel, IdButton6, IdList, IdComboBox1, IdEdit1, IdEdit2, IdButton1};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    EXPECT_EQ(::GetNextDlgTabItem(harness.form.Handle(), harness.Item(order[i]), FALSE), harness.Item(order[i + 1]))
        << "after control " << order[i];
  }
}

TEST(Form1Test, CommandLineFilesAreRowsInOrder) {
  Win32Form harness(L"\"C:\\Program Files\\Quennow.exe\" a.txt \"C:\\My Files\\b.txt\" \"\" ก.txt a.txt");
  // a.txt named twice is one row
  EXPECT_EQ(harness.Column(0), (std::vector<std::wstring>{L"a.txt", L"C:\\My Files\\b.txt", L"ก.txt"}));
  EXPECT_EQ(harness.Column(1), std::vector<std::wstring>(3, L"待命"));
  EXPECT_EQ(harness.Selected(), -1);
  EXPECT_TRUE(harness.dialogs.calls.empty());
}

TEST(Form1Test, DeleteOnTheRealListSelectsTheRowThatFollowed) {
  Win32Form harness(L"Quennow.exe A B C D");
  harness.Select(1);
  harness.Click(IdDel);
  EXPECT_EQ(harness.Column(0), (std::vector<std::wstring>{L"A", L"C", L"D"}));
  EXPECT_EQ(harness.Selected(), 1);
  harness.Select(2);
  harness.Click(IdDel);
  EXPECT_EQ(harness.Column(0), (std::vector<std::wstring>{L"A", L"C"}));
  EXPECT_EQ(harness.Selected(), 1);
  EXPECT_TRUE(harness.dialogs.calls.empty());
}

TEST(Form1Test, ClearAnsweredYesEmptiesTheList) {
  Win32Form harness(L"Quennow.exe A B");
  harness.dialogs.answers.push_back(true);
  harness.Click(IdDelAll);
  EXPECT_TRUE(harness.Column(0).empty());
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Question("确定要清空列表？？", "转换替换")});
}

TEST(Form1Test, StartRunsOverTheRowsWithTheTypedTextsAndChosenFormat) {
  TempDir folder;
  WriteFile(folder / "旧.txt", "old \xBE\xC9\xB9\xAB\xCB\xBE");  // GBK "旧公司"
  Win32Form harness(L"Quennow.exe \"" + Wide(folder / "旧.txt") + L"\"");
  ::SetWindowTextW(harness.Item(IdEdit1), L"old");
  ::SetWindowTextW(harness.Item(IdEdit2), L"新");
  ::SendMessageW(harness.Item(IdComboBox1), CB_SETCURSEL, 2, 0);

  ASSERT_TRUE(harness.Start());

  EXPECT_EQ(ReadFile(folder / "旧.txt"), "新 旧公司");
  EXPECT_EQ(ReadFile(folder / "旧.txt.bak"), "old \xBE\xC9\xB9\xAB\xCB\xBE");
  EXPECT_EQ(harness.Column(1), std::vector<std::wstring>{L"OK"});
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Notice("已转换替换完毕")});
}

TEST(Form1Test, AFailureOfAHandlerEndsInTheErrorBox) {
  Win32Form harness(L"Quennow.exe C:\\no\\such\\file.txt");
  ::SetWindowTextW(harness.Item(IdEdit1), L"ก");  // no GBK character
  ASSERT_TRUE(harness.Start());
  ASSERT_EQ(harness.dialogs.calls.size(), 1u);
  EXPECT_EQ(harness.dialogs.calls[0].kind, DialogKind::Error);
  EXPECT_TRUE(harness.dialogs.calls[0].text.starts_with("原字符中含有代码页 936 无法表示的字符")) << harness.dialogs.calls[0].text;
  EXPECT_EQ(harness.Column(1), std::vector<std::wstring>{L"待命"});
}

// A file that cannot be opened fails its row, which keeps the reason.
TEST(Form1Test, AFailedFileShowsFailedInItsRow) {
  Win32Form harness(L"Quennow.exe C:\\no\\such\\file.txt");
  ASSERT_TRUE(harness.Start());
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Notice(FailedFilesNotice(0, 1))});
  EXPECT_EQ(harness.Column(1), std::vector<std::wstring>{L"失败"});
}

TEST(Form1Test, TheBannerComesIntoViewWhenItsTextArrivesAndStaysThere) {
  Win32Form harness;
  for (const char16_t* text : {u"Quennow 1.0 已发布", u"frame"}) {
    auto owned = std::make_unique<std::u16string>(text);
    ::SendMessageW(harness.form.Handle(), kBannerArrived, 0, reinterpret_cast<LPARAM>(owned.release()));
    const RECT bounds = harness.Bounds(IdWebBrowser1);
    EXPECT_EQ(bounds.left, 7);
    EXPECT_EQ(bounds.top, 299);
    EXPECT_EQ(bounds.bottom, 313);
    EXPECT_EQ(Win32Form::Text(harness.Item(IdWebBrowser1)), Wide(std::u16string_view(text)));
  }
}


// Four GBK files, "中国" each, listed in a window whose run stands at one of
// them until the test lets it go.
struct RunningForm {
  explicit RunningForm(int heldFile) {
    std::wstring commandLine = L"Quennow.exe";
    for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt"}) {
      WriteFile(folder / name, kGbkChina);
      paths.push_back(folder / name);
      commandLine += L" \"" + Wide(paths.back()) + L"\"";
    }
    harness = std::make_unique<Win32Form>(commandLine);
    ::SetWindowTextW(harness->Item(IdEdit1), L"中");
    ::SetWindowTextW(harness->Item(IdEdit2), L"文");
    harness->sys.Hold(paths[static_cast<std::size_t>(heldFile)]);
    // As after a click on it.
    ::SetFocus(harness->Item(IdButton1));
    harness->Click(IdButton1);
  }

  static constexpr const char* kGbkChina = "\xD6\xD0\xB9\xFA";    // 中国
  static constexpr const char* kGbkChanged = "\xCE\xC4\xB9\xFA";  // 文国
  TempDir folder;
  std::vector<std::string> paths;
  std::unique_ptr<Win32Form> harness;
};

TEST(Form1RunTest, RowsTurnOkDuringTheRunWithTheTaskbarShowingItAndTheButtonsWaiting) {
  RunningForm running(2);
  Win32Form& harness = *running.harness;
  ASSERT_TRUE(harness.sys.WaitUntilReached());
  ASSERT_TRUE(PumpUntil([&] { return harness.Column(1)[1] == L"OK"; }));

  EXPECT_EQ(harness.Column(1), (std::vector<std::wstring>{L"OK", L"OK", L"待命", L"待命"}));
  EXPECT_TRUE(harness.ButtonsEnabled(false));
  // The keyboard is left where Esc reaches the window.
  EXPECT_EQ(::GetFocus(), harness.Item(IdList));
  EXPECT_EQ(harness.form.Taskbar().State(), TBPF_NORMAL);
  EXPECT_EQ(harness.form.Taskbar().Completed(), 200u);
  EXPECT_EQ(harness.form.Taskbar().Total(), 400u);
  EXPECT_TRUE(harness.dialogs.calls.empty());

  harness.sys.Release();
  ASSERT_TRUE(harness.WaitForRunEnd());
  EXPECT_EQ(harness.Column(1), std::vector<std::wstring>(4, L"OK"));
  EXPECT_TRUE(harness.ButtonsEnabled(true));
  EXPECT_EQ(harness.form.Taskbar().State(), TBPF_NOPROGRESS);
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Notice(kRunFinishedNotice)});
}

TEST(Form1RunTest, EscAnsweredYesStopsAfterTheCurrentFileAndLeavesTheRestUntouched) {
  RunningForm running(1);
  Win32Form& harness = *running.harness;
  ASSERT_TRUE(harness.sys.WaitUntilReached());
  // Files are prepared on several threads: the held one may be reached
  // before the first is in place. Once it is, the held file is the current.
  ASSERT_TRUE(PumpUntil([&] { return harness.Column(1)[0] == L"OK"; }));
  harness.dialogs.answers.push_back(true);
  // Esc, as the dialog navigation sends it.
  ::SendMessageW(harness.form.Handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  harness.sys.Release();
  ASSERT_TRUE(harness.WaitForRunEnd());

  EXPECT_EQ(harness.Column(1), (std::vector<std::wstring>{L"OK", L"OK", L"待命", L"待命"}));
  EXPECT_EQ(harness.dialogs.calls, (std::vector<DialogCall>{Question(kStopQuestion, kClearQuestionCaption),
                                                            Notice(StoppedNotice(2))}));
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ReadFile(running.paths[i]), i < 2 ? RunningForm::kGbkChanged : RunningForm::kGbkChina) << i;
    EXPECT_EQ(Exists(running.paths[i] + ".bak"), i < 2) << i;
  }
}

TEST(Form1RunTest, CloseAnsweredYesClosesTheWindowOnlyAfterTheCurrentFile) {
  RunningForm running(0);
  Win32Form& harness = *running.harness;
  ASSERT_TRUE(harness.sys.WaitUntilReached());
  harness.dialogs.answers.push_back(true);
  ::SendMessageW(harness.form.Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindow(harness.form.Handle()));

  harness.sys.Release();
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(harness.form.Handle()); }));
  EXPECT_EQ(ReadFile(running.paths[0]), RunningForm::kGbkChanged);
  EXPECT_EQ(ReadFile(running.paths[1]), RunningForm::kGbkChina);
  EXPECT_EQ(harness.dialogs.calls, (std::vector<DialogCall>{Question(kStopQuestion, kClearQuestionCaption),
                                                            Notice(StoppedNotice(1))}));
}

// A drop as Explorer hands it over: the DROPFILES header, then the paths,
// each ended by a NUL, and one NUL more. The list frees it.
HGLOBAL DropOf(const std::vector<std::wstring>& paths) {
  std::wstring names;
  for (const std::wstring& path : paths) names += path + L'\0';
  names += L'\0';
  const HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
  auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::copy(names.begin(), names.end(), reinterpret_cast<wchar_t*>(header + 1));
  ::GlobalUnlock(memory);
  return memory;
}

void Drop(Win32Form& harness, const std::vector<std::wstring>& paths) {
  ::SendMessageW(harness.Item(IdList), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(paths)), 0);
}

TEST(Form1DropTest, DroppedFilesAndFoldersAreRowsInTheOrderOfTheDrop) {
  TempDir folder;
  std::filesystem::create_directories(PathOf(folder / "d\\sub"));
  for (const char* name : {"b.txt", "a.txt", "d\\x.txt", "d\\x.txt.bak", "d\\sub\\y.txt", "d\\.hidden.txt"}) {
    WriteFile(folder / name, "x");
  }
  WriteFile(folder / "d\\z.png", "\x89PNG\r\n\x1a\n");
  Win32Form harness(L"Quennow.exe first.txt");

  Drop(harness, {Wide(folder / "b.txt"), Wide(folder / "d"), Wide(folder / "a.txt")});

  // A folder gives its files without backups, depth first in name order,
  // joined by the system's separator.
  EXPECT_EQ(harness.Column(0),
            (std::vector<std::wstring>{L"first.txt", Wide(folder / "b.txt"), Wide(folder / "d\\sub\\y.txt"),
                                       Wide(folder / "d\\x.txt"), Wide(folder / "a.txt")}));
  EXPECT_EQ(harness.Column(1), std::vector<std::wstring>(5, L"待命"));
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Notice(
                                       "文件夹中有 3 项未加入列表：隐藏的文件或文件夹 1 项，备份文件 1 项，非文本文件 1 项")});
}

TEST(Form1DropTest, ADropDuringARunChangesNothing) {
  RunningForm running(0);
  Win32Form& harness = *running.harness;
  ASSERT_TRUE(harness.sys.WaitUntilReached());
  Drop(harness, {Wide(running.folder / "new.txt")});
  EXPECT_EQ(harness.Column(0).size(), 4u);
  harness.sys.Release();
  ASSERT_TRUE(harness.WaitForRunEnd());
  EXPECT_EQ(harness.Column(0).size(), 4u);
}

// The list's menu as the system draws it: its entries, " (off)" after a
// greyed one, read from a timer while the menu's own loop runs, and the
// menu closed. Empty when no menu opened.
std::vector<std::wstring> menuSeen;
int menuTicks = 0;

void CALLBACK ReadAndCloseMenu(HWND, UINT, UINT_PTR, DWORD) {
  const HWND popup = ::FindWindowW(L"#32768", nullptr);
  if (popup != nullptr && ::IsWindowVisible(popup)) {
    const auto menu = reinterpret_cast<HMENU>(::SendMessageW(popup, MN_GETHMENU, 0, 0));
    // Read once, however often the timer comes before the menu has gone.
    const int count = menuSeen.empty() ? ::GetMenuItemCount(menu) : 0;
    for (int item = 0; item < count; ++item) {
      wchar_t text[64] = {};
      ::GetMenuStringW(menu, static_cast<UINT>(item), text, 64, MF_BYPOSITION);
      const bool greyed = (::GetMenuState(menu, static_cast<UINT>(item), MF_BYPOSITION) & MF_GRAYED) != 0;
      menuSeen.push_back(std::wstring(text) + (greyed ? L" (off)" : L""));
    }
    ::EndMenu();
    return;
  }
  // A menu that never shows is not waited for.
  if (++menuTicks > 100) ::EndMenu();
}

// WM_CONTEXTMENU from the list at `at` (screen pixels), or from the keys
// for (-1, -1).
std::vector<std::wstring> MenuOf(Win32Form& harness, POINT at) {
  menuSeen.clear();
  menuTicks = 0;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &ReadAndCloseMenu);
  ::SendMessageW(harness.form.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(harness.Item(IdList)),
                 MAKELPARAM(at.x, at.y));
  ::KillTimer(nullptr, timer);
  return menuSeen;
}

POINT RowOnScreen(Win32Form& harness, int row) {
  RECT bounds{};
  ListView_GetItemRect(harness.Item(IdList), row, &bounds, LVIR_BOUNDS);
  POINT at{bounds.left + 20, (bounds.top + bounds.bottom) / 2};
  ::ClientToScreen(harness.Item(IdList), &at);
  return at;
}

const std::vector<std::wstring> kAllEntries{L"还原", L"打开所在文件夹", L"从列表中删除"};

TEST(Form1ListMenuTest, OpensOverASelectedRowFromTheMouseOrTheKeysAndNowhereElse) {
  Win32Form harness(L"Quennow.exe A B C");
  EXPECT_TRUE(MenuOf(harness, RowOnScreen(harness, 1)).empty()) << "no row selected";
  harness.Select(1);
  EXPECT_EQ(MenuOf(harness, RowOnScreen(harness, 1)), kAllEntries);
  EXPECT_EQ(MenuOf(harness, POINT{-1, -1}), kAllEntries);
  POINT below{20, 200};
  ::ClientToScreen(harness.Item(IdList), &below);
  EXPECT_TRUE(MenuOf(harness, below).empty());
}

TEST(Form1ListMenuTest, SeveralSelectedRowsGoByDeleteOrTheMenu) {
  Win32Form harness(L"Quennow.exe A B C D E");
  harness.Select(1);
  harness.AlsoSelect(3);
  ::SendMessageW(harness.Item(IdList), WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(harness.Column(0), (std::vector<std::wstring>{L"A", L"C", L"E"}));
  EXPECT_EQ(harness.Selected(), 1);
  harness.AlsoSelect(2);
  harness.Click(IdMenuRemove);
  EXPECT_EQ(harness.Column(0), std::vector<std::wstring>{L"A"});
  EXPECT_TRUE(harness.dialogs.calls.empty());
}

TEST(Form1ListMenuTest, OpenFolderShowsTheFirstSelectedRowsFile) {
  Win32Form harness(L"Quennow.exe A dir\\B C");
  harness.Select(2);
  harness.AlsoSelect(1);
  harness.Click(IdMenuOpenFolder);
  EXPECT_EQ(harness.folders.shown, std::vector<std::string>{"dir\\B"});
}

TEST(Form1ListMenuTest, RestorePutsBackTheRunsBackupAndTheRowWaitsAgain) {
  TempDir folder;
  WriteFile(folder / "a.txt", "old");
  Win32Form harness(L"Quennow.exe \"" + Wide(folder / "a.txt") + L"\"");
  ::SetWindowTextW(harness.Item(IdEdit1), L"old");
  ::SetWindowTextW(harness.Item(IdEdit2), L"new");
  ASSERT_TRUE(harness.Start());
  ASSERT_EQ(ReadFile(folder / "a.txt"), "new");
  harness.dialogs.calls.clear();

  harness.Select(0);
  harness.Click(IdMenuRestore);

  EXPECT_EQ(ReadFile(folder / "a.txt"), "old");
  EXPECT_EQ(ReadFile(folder / "a.txt.bak.undone"), "new");
  EXPECT_EQ(harness.Column(1), std::vector<std::wstring>{L"待命"});
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Notice("已还原 1 个文件")});
}

// The rows and files of a run stay as they are until it ends.
TEST(Form1ListMenuTest, DuringARunOnlyOpenFolderIsLeft) {
  RunningForm running(0);
  Win32Form& harness = *running.harness;
  ASSERT_TRUE(harness.sys.WaitUntilReached());
  harness.Select(2);
  EXPECT_EQ(MenuOf(harness, POINT{-1, -1}),
            (std::vector<std::wstring>{L"还原 (off)", L"打开所在文件夹", L"从列表中删除 (off)"}));
  ::SendMessageW(harness.Item(IdList), WM_KEYDOWN, VK_DELETE, 0);
  harness.Click(IdMenuRemove);
  harness.Click(IdMenuRestore);
  EXPECT_EQ(harness.Column(0).size(), 4u);
  harness.sys.Release();
  ASSERT_TRUE(harness.WaitForRunEnd());
}

// A failed row's reason: the list's tooltip asks for it on hover, and a
// double-click shows it; other rows have neither.
TEST(Form1FailedRowTest, TheReasonIsTheTooltipAndTheDoubleClicksBox) {
  TempDir folder;
  WriteFile(folder / "ok.txt", "x");
  Win32Form harness(L"Quennow.exe \"" + Wide(folder / "ok.txt") + L"\" C:\\no\\such\\file.txt");
  ASSERT_TRUE(harness.Start());
  ASSERT_EQ(harness.Column(1), (std::vector<std::wstring>{L"OK", L"失败"}));
  harness.dialogs.calls.clear();
  const auto notify = [&](NMHDR& header) {
    header.hwndFrom = harness.Item(IdList);
    header.idFrom = IdList;
    ::SendMessageW(harness.form.Handle(), WM_NOTIFY, IdList, reinterpret_cast<LPARAM>(&header));
  };
  std::vector<std::wstring> tips;
  for (int row = 0; row < 2; ++row) {
    wchar_t text[1024] = {};
    NMLVGETINFOTIPW tip{};
    tip.hdr.code = LVN_GETINFOTIPW;
    tip.pszText = text;
    tip.cchTextMax = 1024;
    tip.iItem = row;
    notify(tip.hdr);
    tips.emplace_back(text);

    NMITEMACTIVATE click{};
    click.hdr.code = NM_DBLCLK;
    click.iItem = row;
    notify(click.hdr);
  }
  EXPECT_EQ(tips[0], L"");
  EXPECT_TRUE(tips[1].starts_with(L"打不开文件：Cannot open file \"C:\\no\\such\\file.txt\"")) << Utf8Of(tips[1]);
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Error(Utf8Of(tips[1]))});
}

// The window as the program shows it: the keyboard on 开始转换, Tab next on
// 清空, whether files came from the command line or not, and after the list
// has filled.
TEST(Form1FocusTest, ShownTheFocusIsOnTheStartButtonAndStaysThereAsRowsComeIn) {
  for (const wchar_t* commandLine : {L"Quennow.exe", L"Quennow.exe a.txt b.txt"}) {
    Win32Form harness(commandLine);
    harness.form.Show(SW_SHOWNORMAL);
    EXPECT_EQ(::GetFocus(), harness.Item(IdButton1)) << Utf8Of(commandLine);
    for (int i = 0; i < 30; ++i) harness.form.AddFileRow("f" + std::to_string(i) + ".txt");
    PumpUntil([] { return true; });
    EXPECT_EQ(::GetFocus(), harness.Item(IdButton1)) << Utf8Of(commandLine);
    EXPECT_EQ(::GetNextDlgTabItem(harness.form.Handle(), ::GetFocus(), FALSE), harness.Item(IdDelAll));
  }
}

// The system's boxes, closed from a timer: the control that had the
// keyboard has it again once a box has closed.
void CALLBACK AnswerTheBox(HWND, UINT, UINT_PTR, DWORD) {
  const DWORD thread = ::GetCurrentThreadId();
  ::EnumThreadWindows(
      thread,
      [](HWND window, LPARAM) -> BOOL {
        wchar_t windowClass[16] = {};
        ::GetClassNameW(window, windowClass, 16);
        if (std::wstring_view(windowClass) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
        // Yes where it asks, OK where it tells.
        const int answer = ::GetDlgItem(window, IDYES) != nullptr ? IDYES : IDOK;
        ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
        return FALSE;
      },
      0);
}

TEST(Win32DialogsTest, TheFocusGoesBackToItsControlOnceABoxCloses) {
  Win32Form harness;
  harness.form.Show(SW_SHOWNORMAL);
  Win32Dialogs dialogs;
  dialogs.SetOwner(harness.form.Handle());
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &AnswerTheBox);
  for (const int id : {IdEdit2, IdList}) {
    ::SetFocus(harness.Item(id));
    ASSERT_EQ(::GetFocus(), harness.Item(id));
    dialogs.Notice("x");
    EXPECT_EQ(::GetFocus(), harness.Item(id)) << "after a notice, control " << id;
    EXPECT_TRUE(dialogs.Question("x?", "转换替换"));
    EXPECT_EQ(::GetFocus(), harness.Item(id)) << "after a question, control " << id;
  }
  ::KillTimer(nullptr, timer);
}


}  // namespace
}  // namespace quennow::testing
