// The main window as laid out: controls, texts, fonts, settings, tab order
// and the banner strip's moves.

#include "Unit1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QTest>
#include <QTextDocument>
#include <optional>

#include "FormHarness.h"
#include "LocalHttpServer.h"
#include "TempFolder.h"

namespace quennow::testing {
namespace {

// Builds the main window through FormHarness and compares it with fixed expectations, then drives
// it with key presses, clicks and direct calls to its banner handler. Tables of cases feed the
// parameterised tests, and the name field of a case becomes the suffix of its test name. Every
// test constructs its own window, so nothing carries over from one to the next. The tests that
// load a banner page script the server before they build the window, because the address goes in
// through the constructor. They then turn the event loop until the strip moves or is no longer
// busy, since the server answers from that same loop.
struct ControlCase {
  const char* name;
  const char* className;
  QRect geometry;
  const char* text;  // label and button caption, nullptr where there is none
};

class ControlLayoutTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlLayoutTest, HasItsKindPlaceAndText) {
  const ControlCase& c = GetParam();
  FormHarness harness;
  // Control throws when no child has this name, so a renamed or missing control ends the test with
  // its name in the message.
  const QWidget& control = harness.Control(c.name);
  // inherits also accepts subclasses, which is how the BannerView named WebBrowser1 passes as a
  // QTextBrowser.
  EXPECT_TRUE(control.inherits(c.className)) << control.metaObject()->className();
  // Geometry is relative to the parent, so the rectangles in the table only mean window
  // coordinates while the form itself is the parent.
  EXPECT_EQ(control.parentWidget(), harness.form.get());
  EXPECT_EQ(control.geometry(), c.geometry);
  // nullptr skips the check, whereas "" is a real expectation: Edit1 and Edit2 have to start
  // empty.
  if (c.text != nullptr) {
    // Labels, line edits and buttons share no text() in a common base class, but all have a "text"
    // property, so one lookup by name serves the three kinds.
    const QVariant text = control.property("text");
    EXPECT_EQ(text.toString(), QString::fromUtf8(c.text));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ControlLayoutTest,
    ::testing::Values(ControlCase{"Label2", "QLabel", {8, 8, 48, 13}, "原字符："},
                      ControlCase{"Edit1", "QLineEdit", {55, 5, 153, 21}, ""},
                      ControlCase{"Label3", "QLabel", {216, 8, 72, 13}, "替换后字符："},
                      ControlCase{"Edit2", "QLineEdit", {288, 5, 153, 21}, ""},
                      ControlCase{"m_list", "QTableView", {7, 29, 434, 240}, nullptr},
                      ControlCase{"Label1", "QLabel", {8, 276, 60, 13}, "导出格式："},
                      ControlCase{"ComboBox1", "QComboBox", {67, 272, 119, 21}, nullptr},
                      ControlCase{"Button6", "QPushButton", {191, 271, 54, 26}, "导入"},
                      ControlCase{"m_del", "QPushButton", {247, 271, 54, 26}, "删除"},
                      ControlCase{"m_delall", "QPushButton", {303, 271, 54, 26}, "清空"},
                      ControlCase{"Button1", "QPushButton", {359, 271, 82, 26}, "开始转换"},
                      // parked above the client area by FormCreate
                      ControlCase{"WebBrowser1", "QTextBrowser", {7, -50, 434, 14}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TForm1Test, WindowCaptionSizeAndButtons) {
  FormHarness harness;
  const TForm1& form = *harness.form;
  EXPECT_EQ(form.objectName(), QStringLiteral("Form1"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("QuennowV1.0 "));
  EXPECT_TRUE(form.isWindow());
  // Equal minimum and maximum sizes keep the user from resizing the window, which the fixed
  // control rectangles rely on. The height of 313 also sets where the banner strip ends up: 313 -
  // 14 = 299.
  EXPECT_EQ(form.minimumSize(), QSize(449, 313));
  EXPECT_EQ(form.maximumSize(), QSize(449, 313));
  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
  const QList<QSize> sizes = form.windowIcon().availableSizes();
  for (const int size : {16, 32, 48}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}

TEST(TForm1Test, FontsAreTahomaElevenPixelsWithChineseFallbackAndABoldRedStartButton) {
  FormHarness harness;
  const QFont font = harness.form->font();
  // value(0) gives an empty string for an empty list, so a font without families fails the
  // comparison instead of reading out of range.
  EXPECT_EQ(font.families().value(0), QStringLiteral("Tahoma"));
  EXPECT_EQ(font.pixelSize(), 11);
  // One family able to write Simplified Chinese is enough, wherever it stands in the list; Tahoma
  // in first place need not be the one.
  bool chinese = false;
  for (const QString& family : font.families()) {
    chinese = chinese || QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
  }
  EXPECT_TRUE(chinese) << "no family of the window font has Chinese glyphs";

  const QPushButton& start = harness.Control<QPushButton>("Button1");
  EXPECT_TRUE(start.font().bold());
  EXPECT_EQ(start.font().pixelSize(), 11);
  EXPECT_EQ(start.palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::red));
  // The bold face belongs to the start button alone. These samples would catch it being set on the
  // whole form, from which the controls inherit their font.
  for (const char* other : {"m_del", "m_delall", "Button6", "Label1", "Edit1"}) {
    EXPECT_FALSE(harness.Control(other).font().bold()) << other;
    EXPECT_EQ(harness.Control(other).font().pixelSize(), 11) << other;
  }
}

TEST(TForm1Test, ListIsAReportOfWholeRowsThatCannotBeEditedOrSorted) {
  FormHarness harness;
  // A row is needed for the editable check below: in an empty model index(0, 0) is invalid and
  // names no cell.
  harness.form->AddFileRow("a.txt");
  const QTableView& list = harness.List();
  EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list.selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(list.editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_FALSE(list.isSortingEnabled());
  EXPECT_TRUE(list.showGrid());
  EXPECT_FALSE(list.horizontalHeader()->isHidden());
  EXPECT_FALSE(list.model()->flags(list.model()->index(0, 0)).testFlag(Qt::ItemIsEditable));
  EXPECT_EQ(list.model()->columnCount(), 2);
  EXPECT_EQ(list.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("文件路径"));
  EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("状态"));
  // The two widths add up to 430, which fits within the 434 pixels of the list.
  EXPECT_EQ(list.columnWidth(0), 380);
  EXPECT_EQ(list.columnWidth(1), 50);
  // the selection stays visible while a button has the focus
  for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
    EXPECT_EQ(list.palette().color(QPalette::Inactive, role), list.palette().color(QPalette::Active, role));
  }
}

TEST(TForm1Test, ExportChoiceOffersThreeFormatsWithTheFirstSelected) {
  FormHarness harness;
  const QComboBox& combo = harness.Control<QComboBox>("ComboBox1");
  EXPECT_FALSE(combo.isEditable());
  // ASSERT stops here on a wrong count, so that the item texts are compared only when all three
  // entries exist.
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemText(0), QStringLiteral("原有格式"));
  EXPECT_EQ(combo.itemText(1), QStringLiteral("全部导出GBK"));
  EXPECT_EQ(combo.itemText(2), QStringLiteral("全部导出UTF-8"));
  EXPECT_EQ(combo.currentIndex(), 0);
}

// Under another code page the box names the one a run will write.
TEST(TForm1Test, ExportChoiceNamesTheCodePageOfTheRun) {
  // FormHarness is tied to Gbk(), so this test constructs TForm1 itself, once for each code page.
  // Only the middle entry changes with the page; the first and last stay as they are under GBK.
  for (const auto& [page, text] : {std::pair{54936, "全部导出GB18030"}, std::pair{950, "全部导出BIG5"}}) {
    // Declared before the form, the dialogs and the code page are destroyed after it and so
    // outlive it.
    ScriptedDialogs dialogs;
    SystemCalls& sys = SystemCalls::Real();
    const AnsiCodePage opened = AnsiCodePage::Open(page);
    TForm1 form(opened, dialogs, {}, QuietBanner(), sys);
    const QComboBox& combo = *form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("原有格式"));
    EXPECT_EQ(combo.itemText(1), QString::fromUtf8(text));
    EXPECT_EQ(combo.itemText(2), QStringLiteral("全部导出UTF-8"));
  }
}

// The window as the program opens it, with or without files from the
// command line, and once rows have come in after it showed: the keyboard on
// 开始转换, and the first Tab on 清空.
struct FirstFocusCase {
  const char* name;
  std::vector<std::string> commandLineFiles;
  // Rows added once the window is active, named f0.txt, f1.txt and so on; 0 leaves the list as the
  // constructor filled it.
  int rowsAddedAfterShow;
};

class FirstFocusTest : public ::testing::TestWithParam<FirstFocusCase> {};

TEST_P(FirstFocusTest, IsOnTheStartButtonAndTabGoesToClear) {
  FormHarness harness(GetParam().commandLineFiles);
  harness.form->show();
  harness.form->activateWindow();
  // Without an active window QApplication::focusWidget() is null, so the focus can be read only
  // after this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(harness.form.get()));
  for (int i = 0; i < GetParam().rowsAddedAfterShow; ++i) harness.form->AddFileRow("f" + std::to_string(i) + ".txt");
  // Delivers whatever the new rows have queued, so that a late focus change would show up in the
  // check below.
  QCoreApplication::processEvents();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Button1"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("m_delall"));
}

INSTANTIATE_TEST_SUITE_P(Starts, FirstFocusTest,
                         ::testing::Values(FirstFocusCase{"NoFiles", {}, 0},
                                           FirstFocusCase{"CommandLineFiles", {"a.txt", "b.txt"}, 0},
                                           FirstFocusCase{"ListFilledAfterShow", {}, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// Tab from the start button visits the controls in this order and wraps.
TEST(TForm1Test, FocusStartsOnTheStartButtonAndTabFollowsTheTabOrder) {
  FormHarness harness;
  harness.form->AddFileRow("a.txt");  // a list with cells would catch Tab itself
  harness.form->show();
  harness.form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(harness.form.get()));
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Button1"));

  QStringList visited;
  // The key goes to whichever widget has the focus at that moment, so each step continues from the
  // last. Nine steps are eight other controls plus the return to Button1; an additional tab stop
  // would push Button1 out of the ninth place.
  for (int step = 0; step < 9; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(visited, (QStringList{QStringLiteral("m_delall"), QStringLiteral("m_del"), QStringLiteral("Button6"),
                                  QStringLiteral("m_list"), QStringLiteral("WebBrowser1"),
                                  QStringLiteral("ComboBox1"), QStringLiteral("Edit1"), QStringLiteral("Edit2"),
                                  QStringLiteral("Button1")}));
}

TEST(TForm1Test, OpensCentredAndRaisedOnThePrimaryScreen) {
  FormHarness harness;
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  const QSize outer = harness.form->frameGeometry().size();
  // The position is read without showing the window, so construction must already have set it. It
  // is centred, then raised by 150 pixels. With an 800 by 800 screen and a 449 by 313 frame, x is
  // 351 / 2 = 175 and y is 487 / 2 - 150 = 93, as integer division drops the half.
  EXPECT_EQ(harness.form->pos(), QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2 - 150));
}

// topBefore is the strip's y when the handler is called and topAfter the y expected afterwards; x,
// width and height must not change.
struct BannerCase {
  const char* name;
  int topBefore;
  int topAfter;
};

class BannerDocumentCompleteTest : public ::testing::TestWithParam<BannerCase> {};

TEST_P(BannerDocumentCompleteTest, MovesOnlyAStripAboveFiftyToTheBottomEdge) {
  FormHarness harness;
  QWidget& strip = harness.Control("WebBrowser1");
  strip.move(strip.x(), GetParam().topBefore);
  // Called directly, with no page loaded, so the result depends on the strip's position alone.
  harness.form->WebBrowser1DocumentComplete();
  EXPECT_EQ(strip.geometry(), QRect(7, GetParam().topAfter, 434, 14));
}

// 49 and 50 pin the comparison as strict: a top of 49 moves to 299, a top of 50 stays. Any top
// below 50 ends at the same place, however far above it began.
INSTANTIATE_TEST_SUITE_P(Tops, BannerDocumentCompleteTest,
                         ::testing::Values(BannerCase{"Parked", -50, 299}, BannerCase{"FarAbove", -1000, 299},
                                           BannerCase{"JustBelowThreshold", 49, 299},
                                           BannerCase{"AtThreshold", 50, 50}, BannerCase{"Shown", 299, 299}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first call brings the strip to 299. That is no longer below 50, so the second call finds
// nothing to move.
TEST(BannerViewTest, RepeatedNotificationsLeaveTheShownStripInPlace) {
  FormHarness harness;
  harness.form->WebBrowser1DocumentComplete();
  harness.form->WebBrowser1DocumentComplete();
  EXPECT_EQ(harness.Control("WebBrowser1").geometry(), QRect(7, 299, 434, 14));
  // its bottom edge meets the client area's
  EXPECT_EQ(harness.Control("WebBrowser1").geometry().bottom() + 1, harness.form->height());
}

TEST(BannerViewTest, NeverFollowsLinksOrLoadsFilesByItself) {
  TempFolder folder;
  // The file really exists and is readable, so an empty result below means the strip declined to
  // load it, not that it was missing.
  const std::string page = folder.Write("page.html", "<p>secret</p>");
  FormHarness harness;
  auto& strip = harness.Control<QTextBrowser>("WebBrowser1");
  EXPECT_TRUE(strip.isReadOnly());
  EXPECT_FALSE(strip.openLinks());
  EXPECT_FALSE(strip.openExternalLinks());
  EXPECT_EQ(strip.textInteractionFlags(), Qt::NoTextInteraction);
  // An invalid QVariant is how loadResource reports that it has no content. The call is made
  // directly here, and through setSource in the next step.
  EXPECT_FALSE(strip.loadResource(QTextDocument::HtmlResource, QUrl::fromLocalFile(QString::fromStdString(page))).isValid());
  strip.setSource(QUrl::fromLocalFile(QString::fromStdString(page)));
  EXPECT_FALSE(strip.toPlainText().contains(QStringLiteral("secret")));
}

// The banner strip from start-up on, with its page served on 127.0.0.1.

using std::chrono::milliseconds;

// Far beyond what a load takes here, even under the sanitizers.
constexpr int kPatience = 30'000;
// Both positions differ only in y. Parked, the strip spans -50 to -37 and so lies wholly above the
// client area.
const QRect kParked(7, -50, 434, 14);
const QRect kShown(7, 299, 434, 14);

// Looks the strip up as a BannerView, not just a QTextBrowser, because the tests need Busy().
BannerView& Strip(const FormHarness& harness) { return harness.Control<BannerView>("WebBrowser1"); }

// Returns false if the strip is still busy after kPatience milliseconds. The result has to be
// checked, since a parked strip means nothing while a load is still under way.
[[nodiscard]] bool BannerSettled(const FormHarness& harness) {
  return QTest::qWaitFor([&] { return !Strip(harness).Busy(); }, kPatience);
}

TEST(BannerStripTest, StartsParkedAndComesIntoViewOnceItsPageHasLoaded) {
  LocalHttpServer server;
  // Scripted before the window exists; a request for an unscripted path would get a 404.
  server.Serve("/soft/quennow/", Page("<p>Quennow</p>"));
  FormHarness harness({"a.txt"}, {server.Address("/soft/quennow/"), kBannerTransferTimeout});
  BannerView& strip = Strip(harness);
  // start-up did not wait for the page
  EXPECT_EQ(strip.geometry(), kParked);
  EXPECT_EQ(harness.Paths(), QStringList{QStringLiteral("a.txt")});

  // Waits for the position itself, as the move into view is what the user sees; the text is
  // compared only after that.
  ASSERT_TRUE(QTest::qWaitFor([&] { return strip.y() == kShown.y(); }, kPatience));
  EXPECT_EQ(strip.geometry(), kShown);
  EXPECT_EQ(strip.toPlainText(), QStringLiteral("Quennow"));
  // A further notification must neither move the strip nor fetch the page again, which the single
  // recorded request confirms.
  harness.form->WebBrowser1DocumentComplete();
  EXPECT_EQ(strip.geometry(), kShown);
  EXPECT_EQ(server.Requests(), QList<QByteArray>{"/soft/quennow/"});
  EXPECT_TRUE(harness.dialogs.calls.empty());
}

struct UnavailableCase {
  const char* name;
  std::optional<HttpAnswer> answer;  // none: nothing listens at the address
  // Makes GoogleTest print the case by name rather than as raw bytes.
  friend void PrintTo(const UnavailableCase& c, std::ostream* out) { *out << c.name; }
};

class BannerUnavailableTest : public ::testing::TestWithParam<UnavailableCase> {};

TEST_P(BannerUnavailableTest, LeavesTheStripParkedSaysNothingAndTheWindowWorks) {
  LocalHttpServer server;
  const std::optional<HttpAnswer>& answer = GetParam().answer;
  // With no answer given the server stays unused and the window gets RefusingAddress() instead.
  if (answer) server.Serve("/soft/quennow/", *answer);
  TempFolder folder;
  const std::string listed = folder.Write("a.txt", "abc");
  // 300 ms: the silent server is given up on quickly
  FormHarness harness({listed}, {answer ? server.Address("/soft/quennow/") : RefusingAddress(), milliseconds(300)});
  // Only once the load has ended does a parked strip show that the failure left it there.
  ASSERT_TRUE(BannerSettled(harness));
  EXPECT_EQ(Strip(harness).geometry(), kParked);
  EXPECT_TRUE(harness.dialogs.calls.empty());

  // import, delete and a run work as ever
  const std::string imported = folder.Write("b.txt", "xbx");
  // Queued before the click, because the scripted dialog has to have its answer ready when the
  // import asks for files.
  harness.dialogs.choices.push_back(std::vector<std::string>{imported});
  harness.Click("Button6");
  // Row 0 is a.txt from the command line. Deleting it leaves only b.txt for the run, which turns
  // "xbx" into "xcx"; a.txt must keep "abc" on disk, as only its row was removed.
  harness.Select(0);
  harness.Click("m_del");
  ASSERT_EQ(harness.Paths(), Strings({imported}));
  harness.Control<QLineEdit>("Edit1").setText(QStringLiteral("b"));
  harness.Control<QLineEdit>("Edit2").setText(QStringLiteral("c"));
  ASSERT_TRUE(harness.Start());
  EXPECT_EQ(Content(imported), "xcx");
  EXPECT_EQ(Content(listed), "abc");
  EXPECT_EQ(harness.Statuses(), QStringList{QStringLiteral("OK")});
  // Counted over import, delete and run together, so a message about the banner arriving late
  // would also be noticed.
  ASSERT_EQ(harness.dialogs.calls.size(), 2u);
  EXPECT_EQ(harness.dialogs.calls.back(), Notice("已转换替换完毕"));
  EXPECT_EQ(Strip(harness).geometry(), kParked);
}

// Silence takes the request and never replies, so only the timeout can end it. The last case
// streams fifty times kBannerMaxBytes without a Content-Length, so no header tells the strip how
// large the body will be.
INSTANTIATE_TEST_SUITE_P(
    Failures, BannerUnavailableTest,
    ::testing::Values(UnavailableCase{"ConnectionRefused", std::nullopt},
                      UnavailableCase{"NotFound", ErrorPage(404, "Not Found", "<p>no such page</p>")},
                      UnavailableCase{"ServerError", ErrorPage(500, "Internal Server Error", "<p>oops</p>")},
                      UnavailableCase{"Silence", Silence()},
                      UnavailableCase{"FiftyMebibytes", Stream(50 * kBannerMaxBytes, false)}),
    [](const auto& info) { return std::string(info.param.name); });

struct AddressCase {
  const char* name;
  const char* address;
  friend void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.address; }
};

class BannerAddressRefusedTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(BannerAddressRefusedTest, ShowsTheErrorListsNoFileAndTheWindowGoesOn) {
  const std::string address = GetParam().address;
  FormHarness harness({"a.txt", "b.txt"}, {QString::fromStdString(address), kBannerTransferTimeout});
  EXPECT_EQ(harness.dialogs.calls,
            std::vector<DialogCall>{Error("Invalid URL \"" + address + "\": not a valid http or https address.")});
  // The two command-line files are not listed when the address is refused, though files can still
  // be imported afterwards, as the last step shows.
  EXPECT_TRUE(harness.Paths().isEmpty());
  EXPECT_EQ(Strip(harness).geometry(), kParked);
  EXPECT_FALSE(Strip(harness).Busy());  // nothing was requested

  harness.dialogs.choices.push_back(std::vector<std::string>{"c.txt"});
  harness.Click("Button6");
  EXPECT_EQ(harness.Paths(), QStringList{QStringLiteral("c.txt")});
}

// Ftp, LocalFile, Script and Data have a scheme other than http or https. NoHost and EmptyHost
// have the right scheme but no host, and BadHost has a space within the host name.
INSTANTIATE_TEST_SUITE_P(
    Addresses, BannerAddressRefusedTest,
    ::testing::Values(AddressCase{"NotAUrl", "not a url"}, AddressCase{"Empty", ""},
                      AddressCase{"Ftp", "ftp://x/"}, AddressCase{"LocalFile", "file:///etc/passwd"},
                      AddressCase{"Script", "javascript:alert(1)"}, AddressCase{"Data", "data:text/html,<p>x</p>"},
                      AddressCase{"NoHost", "http://"}, AddressCase{"EmptyHost", "https:///soft/quennow/"},
                      AddressCase{"BadHost", "http://www.quen now.com/soft/quennow/"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quennow::testing
