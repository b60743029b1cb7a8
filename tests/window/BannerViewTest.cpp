// The banner strip as a control: loading its page from a real HTTP server on
// 127.0.0.1, and what it does with answers that are no banner.

#include "BannerView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <memory>
#include <ostream>
#include <random>

#include "BannerMarkup.h"
#include "LocalHttpServer.h"
#include "TempFolder.h"

namespace quennow::testing {
namespace {

using std::chrono::milliseconds;

// Far beyond what any of these loads takes, even under the sanitizers; a
// load that needs it has gone wrong.
constexpr int kPatience = 30'000;

// A strip on its own, laid out where the window puts it when shown.
struct Strip {
  // The default of ten seconds keeps the timeout out of the way of loads that are expected to
  // finish; a case that waits for the timeout itself passes a shorter one.
  explicit Strip(milliseconds timeout = milliseconds(10'000))
      : view(nullptr, timeout), completions(&view, &BannerView::DocumentComplete) {
    view.setGeometry(7, 299, 434, 14);
  }

  // Waits until the load has ended, shown or not.
  [[nodiscard]] bool Settle() { return QTest::qWaitFor([this] { return !view.Busy(); }, kPatience); }

  // Must stay declared before `completions`: members are built in this order, and the spy connects
  // to a view that has to exist by then. On destruction the spy goes first.
  BannerView view;
  QSignalSpy completions;
};

TEST(BannerViewTest, LoadsThePageInTheBackgroundAndReportsItOnce) {
  LocalHttpServer server;
  server.Serve("/soft/quennow/", Page("<p>Quennow <b>2.0</b> 已发布</p>"));
  Strip strip;

  strip.view.Navigate(server.Address("/soft/quennow/"));
  EXPECT_TRUE(strip.view.Busy());  // returned before any answer
  EXPECT_EQ(strip.completions.count(), 0);

  ASSERT_TRUE(strip.Settle());
  EXPECT_EQ(strip.completions.count(), 1);
  EXPECT_EQ(strip.view.toPlainText(), QStringLiteral("Quennow 2.0 已发布"));
  // Comparing the whole list also rules out a second request for the same page, which a check for
  // the path alone would let through.
  EXPECT_EQ(server.Requests(), QList<QByteArray>{"/soft/quennow/"});
  EXPECT_EQ(strip.view.geometry(), QRect(7, 299, 434, 14));
}

TEST(BannerViewTest, TheServersCharsetDecidesHowThePageReads) {
  LocalHttpServer server;
  // These four bytes are "中国" in GBK and not valid UTF-8. The body names no charset, so only the
  // Content-Type header can lead to the right text.
  server.Serve("/soft/quennow/", Page("<p>\xD6\xD0\xB9\xFA</p>", "text/html; charset=gbk"));
  Strip strip;
  strip.view.Navigate(server.Address("/soft/quennow/"));
  ASSERT_TRUE(strip.Settle());
  EXPECT_EQ(strip.view.toPlainText(), QStringLiteral("中国"));
}

struct AnswerCase {
  const char* name;
  HttpAnswer answer;
  bool shown;
  QString text;  // when shown
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure,
  // instead of a dump of the struct's bytes.
  friend void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }
};

class BannerAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(BannerAnswerTest, OnlyACompleteSuccessfulAnswerIsShown) {
  const AnswerCase& c = GetParam();
  LocalHttpServer server;
  server.Serve("/soft/quennow/", c.answer);
  Strip strip(milliseconds(300));
  // Text put in beforehand tells a view that was left alone from one that was cleared. "EmptyPage"
  // must turn "before" into nothing, while a refused answer must leave it standing.
  strip.view.setHtml(QStringLiteral("before"));

  strip.view.Navigate(server.Address("/soft/quennow/"));
  ASSERT_TRUE(strip.Settle());

  EXPECT_EQ(strip.completions.count(), c.shown ? 1 : 0);
  EXPECT_EQ(strip.view.toPlainText(), c.shown ? c.text : QStringLiteral("before"));
  EXPECT_EQ(server.Requests().size(), 1);  // no retry
}

// The statuses lie on both sides of the 2xx range, 199 below it and 304, 404, 500 and 503 above,
// and each refused one carries a body that would be visible if it were shown. An empty body with a
// successful status still counts as a page: one completion and empty text.
INSTANTIATE_TEST_SUITE_P(
    Answers, BannerAnswerTest,
    ::testing::Values(AnswerCase{"NotFound", ErrorPage(404, "Not Found", "<p>no such page</p>"), false, {}},
                      AnswerCase{"ServerError", ErrorPage(500, "Internal Server Error", "<p>oops</p>"), false, {}},
                      AnswerCase{"Unavailable", ErrorPage(503, "Service Unavailable", "<p>later</p>"), false, {}},
                      AnswerCase{"NotModified", ErrorPage(304, "Not Modified", "<p>cached</p>"), false, {}},
                      AnswerCase{"Informational", ErrorPage(199, "Odd", "<p>odd</p>"), false, {}},
                      // waits past the 300 ms transfer timeout
                      AnswerCase{"Silence", Silence(), false, {}},
                      AnswerCase{"EmptyPage", Page(""), true, QString()},
                      AnswerCase{"PlainTextPage", Page("just text", "text/plain"), true, QStringLiteral("just text")}),
    [](const auto& info) { return std::string(info.param.name); });

struct SizeCase {
  const char* name;
  qint64 bytes;
  bool announceLength;
  bool shown;
  friend void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }
};

class BannerSizeCapTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BannerSizeCapTest, APageOverOneMebibyteIsCutOffAndNotShown) {
  const SizeCase& c = GetParam();
  LocalHttpServer server;
  server.Serve("/soft/quennow/", Stream(c.bytes, c.announceLength, "<p>banner</p>"));
  Strip strip;

  strip.view.Navigate(server.Address("/soft/quennow/"));
  ASSERT_TRUE(strip.Settle());

  EXPECT_EQ(strip.completions.count(), c.shown ? 1 : 0);
  // The strip starts out empty, so text can only come from the page. A page cut off at the cap
  // must leave nothing behind, not even the part that had already arrived.
  EXPECT_EQ(strip.view.toPlainText().isEmpty(), !c.shown);
  if (!c.shown) {
    // The strip hung up early instead of taking the rest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Closed() == 1; }, kPatience));
    // Data can sit in socket buffers when the strip hangs up, so a page one byte over the cap may
    // have been sent whole. Only a page far larger than the cap shows the early end: of 50 times
    // the cap, less than 25 times may have gone out.
    if (c.bytes > 8 * kBannerMaxBytes) {
      EXPECT_LT(server.Sent(), c.bytes / 2);
    }
  }
}

// Both sides of the limit are tried, the cap itself and one byte more, each with and without an
// announced length. An announced length gives the excess away before the body; without one it
// shows only by counting what arrives.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BannerSizeCapTest,
    ::testing::Values(SizeCase{"ExactlyTheCapAnnounced", kBannerMaxBytes, true, true},
                      SizeCase{"ExactlyTheCapUnannounced", kBannerMaxBytes, false, true},
                      SizeCase{"OneByteOverAnnounced", kBannerMaxBytes + 1, true, false},
                      SizeCase{"OneByteOverUnannounced", kBannerMaxBytes + 1, false, false},
                      SizeCase{"FiftyMebibytesAnnounced", 50 * kBannerMaxBytes, true, false},
                      SizeCase{"FiftyMebibytesUnannounced", 50 * kBannerMaxBytes, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Redirects are followed a few times, to the scheme the load started with.
struct RedirectCase {
  const char* name;
  // Scripts `server`, where the load starts, and `other`, a second origin.
  void (*script)(LocalHttpServer& server, LocalHttpServer& other);
  bool shown;
  // The expected numbers take one connection for each request, so a page moved once on the same
  // server counts 2. Summing both servers catches a redirect that was followed even though nothing
  // was shown.
  int connections;  // to both servers together
  friend void PrintTo(const RedirectCase& c, std::ostream* out) { *out << c.name; }
};

class BannerRedirectTest : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(BannerRedirectTest, FollowsOnlyAFewSameSchemeRedirects) {
  const RedirectCase& c = GetParam();
  LocalHttpServer server;
  LocalHttpServer other;
  c.script(server, other);
  Strip strip;

  strip.view.Navigate(server.Address("/soft/quennow/"));
  ASSERT_TRUE(strip.Settle());

  EXPECT_EQ(strip.completions.count(), c.shown ? 1 : 0);
  EXPECT_EQ(strip.view.toPlainText(), c.shown ? QStringLiteral("arrived") : QString());
  EXPECT_EQ(server.Connections() + other.Connections(), c.connections);
}

// Serves `redirects` redirects in a row and the page at the last address. Chain(s, 3) leads from
// /soft/quennow/ over /hop1 and /hop2 to the page at /hop3, which takes four requests. With 4 the
// fourth request is answered by one more redirect, which is not followed, so the count is again 4
// and /hop4 is never asked for.
void Chain(LocalHttpServer& server, int redirects) {
  QByteArray path = "/soft/quennow/";
  for (int i = 1; i <= redirects; ++i) {
    const QByteArray next = "/hop" + QByteArray::number(i);
    server.Serve(path, Redirect(next));
    path = next;
  }
  // After the loop `path` is the last redirect's target; with no redirects it would still be the
  // starting address.
  server.Serve(path, Page("<p>arrived</p>"));
}

INSTANTIATE_TEST_SUITE_P(
    Redirects, BannerRedirectTest,
    ::testing::Values(
        RedirectCase{"MovedOnTheSameServer",
                     [](LocalHttpServer& s, LocalHttpServer&) {
                       s.Serve("/soft/quennow/", Redirect("/soft/quennow/index.html"));
                       s.Serve("/soft/quennow/index.html", Page("<p>arrived</p>"));
                     },
                     true, 2},
        RedirectCase{"MovedToAnotherHttpServer",
                     [](LocalHttpServer& s, LocalHttpServer& o) {
                       // The second server has its own port and is therefore another origin, but
                       // the scheme stays http, and that is what decides whether the redirect is
                       // followed.
                       s.Serve("/soft/quennow/", Redirect(o.Origin() + "/banner"));
                       o.Serve("/banner", Page("<p>arrived</p>"));
                     },
                     true, 2},
        RedirectCase{"ThreeRedirects", [](LocalHttpServer& s, LocalHttpServer&) { Chain(s, 3); }, true, 4},
        RedirectCase{"FourRedirects", [](LocalHttpServer& s, LocalHttpServer&) { Chain(s, 4); }, false, 4},
        RedirectCase{"Loop",
                     [](LocalHttpServer& s, LocalHttpServer&) { s.Serve("/soft/quennow/", Redirect("/soft/quennow/")); },
                     false, 4},
        // would reach this same server over TLS: a second connection
        RedirectCase{"ToHttps",
                     [](LocalHttpServer& s, LocalHttpServer&) {
                       s.Serve("/soft/quennow/",
                               Redirect("https://127.0.0.1:" + QByteArray::number(s.Port()) + "/soft/quennow/"));
                     },
                     false, 1},
        RedirectCase{"ToALocalFile",
                     [](LocalHttpServer& s, LocalHttpServer&) { s.Serve("/soft/quennow/", Redirect("file:///etc/passwd")); },
                     false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Pages no banner would be: they change the strip's text and nothing else.
struct HostileCase {
  const char* name;
  // A function and not the bytes themselves, so that a page of up to the size cap is built when
  // its test runs and not when the suite is registered. Lambdas without captures convert to it.
  QByteArray (*body)();
  QByteArray contentType;
  friend void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }
};

class BannerHostilePageTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(BannerHostilePageTest, ShowsABoundedTextAndKeepsItsPlace) {
  LocalHttpServer server;
  server.Serve("/soft/quennow/", Page(GetParam().body(), GetParam().contentType));
  Strip strip;

  strip.view.Navigate(server.Address("/soft/quennow/"));
  ASSERT_TRUE(strip.Settle());

  // These pages arrive complete and within the size cap, so they count as shown; what is limited
  // is the text they leave in the view.
  EXPECT_EQ(strip.completions.count(), 1);
  // a blank may follow the last character the cap lets through
  EXPECT_LE(strip.view.toPlainText().size(), kBannerMaxTextLength + 1);
  EXPECT_EQ(strip.view.geometry(), QRect(7, 299, 434, 14));
  EXPECT_FALSE(strip.view.grab().isNull());  // and it can still paint
}

// Repeats `unit` as often as it fits whole into `bytes`, so the result never exceeds that size: a
// three-byte unit and 300'000 give 100'000 copies. Pages made with kBannerMaxBytes thus stay
// within the cap and reach the markup handling. `unit` must not be empty, or the loop would not
// end.
QByteArray Repeated(QByteArrayView unit, qsizetype bytes) {
  QByteArray out;
  while (out.size() + unit.size() <= bytes) out += unit;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BannerHostilePageTest,
    ::testing::Values(
        HostileCase{"BinaryGarbage",
                    [] {
                      // The seed is fixed and the standard defines this generator's sequence, so
                      // each run gets the same bytes and a failure can be repeated.
                      std::mt19937 random(20240501);
                      QByteArray bytes(512 * 1024, '\0');
                      for (char& b : bytes) b = static_cast<char>(random());
                      return bytes;
                    },
                    "application/octet-stream"},
        HostileCase{"NulBytes", [] { return QByteArray(4096, '\0') + "<p>x</p>"; }, "text/html"},
        HostileCase{"InvalidGbk", [] { return Repeated("\x81\xFF\xFE", 300'000); }, "text/html; charset=gbk"},
        HostileCase{"NestedTables", [] { return Repeated("<table><tr><td>", kBannerMaxBytes); }, "text/html"},
        HostileCase{"NestedInlineElements", [] { return Repeated("<b><i><font color=red>", kBannerMaxBytes); },
                    "text/html"},
        HostileCase{"OneLongWord", [] { return Repeated("x", kBannerMaxBytes); }, "text/html"},
        HostileCase{"BrokenMarkup", [] { return Repeated("<<a </ <!-- >&#x;&&<b <p=\"'", kBannerMaxBytes); },
                    "text/html"}),
    [](const auto& info) { return std::string(info.param.name); });

// Paints the widget into an image, which works without showing it, and looks for one clearly red
// pixel. Pure red (255, 0, 0) passes; white fails on its green and blue, black on its red.
bool HasRedPixel(QWidget& widget) {
  const QImage image = widget.grab().toImage();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return true;
    }
  }
  return false;
}

// A red picture on the disk, and markup that points at it in every way Qt's
// rich text knows.
struct RedPicture {
  RedPicture() {
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    // `folder` and `path` are already set here, since member initializers run before the
    // constructor's body. EXPECT is used because a fatal ASSERT returns from the function, which a
    // constructor does not allow.
    EXPECT_TRUE(red.save(QString::fromStdString(path), "PNG"));
  }
  // %1 is the bare path, %2 the same file as a URL, and %3 takes further markup inside the cell.
  // The three-argument arg() replaces them in one pass, so a percent sign in the path or in
  // `extra` is not taken for a placeholder.
  QString Markup(const QString& extra = {}) const {
    const QString file = QString::fromStdString(path);
    const QString url = QUrl::fromLocalFile(file).toString();
    return QStringLiteral(
               "<table background=\"%2\"><tr><td style=\"background-image:url(%2)\">x<img src=\"%1\">"
               "<img src=\"%2\" width=\"40\" height=\"40\">%3</td></tr></table>")
        .arg(file, url, extra);
  }
  TempFolder folder;
  // Built from `folder`, so it must be declared after it.
  std::string path = folder / "red.png";
};

TEST(BannerViewTest, MarkupSetIntoTheViewLoadsNoPictureFromTheDisk) {
  const RedPicture picture;
  Strip strip;
  // Set directly and not through Navigate(), so the view itself has to refuse the pictures,
  // whatever way the markup came in.
  strip.view.setHtml(picture.Markup());
  EXPECT_FALSE(HasRedPixel(strip.view));

  // The same markup in a plain view does show it: the check can see red.
  QTextBrowser plain;
  plain.setGeometry(strip.view.geometry());
  plain.setHtml(picture.Markup());
  EXPECT_TRUE(HasRedPixel(plain));
}

TEST(BannerViewTest, APageFetchesNothingItRefersToAndItsLinksLeadNowhere) {
  const RedPicture picture;
  LocalHttpServer server;
  const QString origin = QString::fromLatin1(server.Origin());
  server.Serve("/soft/quennow/",
               Page(picture
                        .Markup(QStringLiteral("<img src=\"%1/red.png\"><link rel=\"stylesheet\" href=\"%1/s.css\">"
                                               "<a href=\"%1/next\">下一页</a>")
                                    .arg(origin))
                        .toUtf8()));
  // The targets really exist on the server, so following a reference would have an effect: an
  // entry in the request list, a red cell from the stylesheet, or the text "followed".
  server.Serve("/red.png", Page("", "image/png"));
  server.Serve("/s.css", Page("td { background: red }", "text/css"));
  server.Serve("/next", Page("<p>followed</p>"));
  Strip strip;
  strip.view.Navigate(server.Address("/soft/quennow/"));
  ASSERT_TRUE(strip.Settle());
  ASSERT_EQ(strip.completions.count(), 1);
  const QString shown = strip.view.toPlainText();
  EXPECT_TRUE(shown.contains(QStringLiteral("下一页"))) << shown.toStdString();

  EXPECT_FALSE(HasRedPixel(strip.view));
  // a click on the link
  strip.view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip.view));
  const QTextCursor link = strip.view.document()->find(QStringLiteral("下一页"));
  ASSERT_FALSE(link.isNull());
  QTextCursor inside(link);
  // One character into the link, so that the cursor rectangle lies between two of its characters
  // and not on its edge. The rectangle is in viewport coordinates, which is why the click goes to
  // the viewport.
  inside.setPosition(link.selectionStart() + 1);
  QTest::mouseClick(strip.view.viewport(), Qt::LeftButton, {}, strip.view.cursorRect(inside).center());
  // Runs the event loop for a while, so that a request started by the click would have reached the
  // server before the list is checked.
  QTest::qWait(200);

  EXPECT_EQ(server.Requests(), QList<QByteArray>{"/soft/quennow/"});
  EXPECT_EQ(strip.view.toPlainText(), shown);
  EXPECT_TRUE(strip.view.source().isEmpty());
}

// Destroying the strip while its page is on the way ends the download and
// reports nothing to anybody.
class BannerLifetimeTest : public ::testing::TestWithParam<HttpAnswer> {};

TEST_P(BannerLifetimeTest, DestroyedMidLoadHangsUp) {
  LocalHttpServer server;
  server.Serve("/soft/quennow/", GetParam());
  auto strip = std::make_unique<Strip>();
  int reported = 0;
  // Counts apart from the strip's own spy, which is destroyed together with the strip and could
  // not be asked afterwards.
  QObject::connect(&strip->view, &BannerView::DocumentComplete, [&reported] { ++reported; });
  strip->view.Navigate(server.Address("/soft/quennow/"));
  // Busy() is true as soon as Navigate() returns; waiting for the request makes sure that the
  // server is involved before the strip goes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() == 1; }, kPatience));

  strip.reset();

  EXPECT_TRUE(QTest::qWaitFor([&] { return server.Closed() == 1; }, kPatience));
  // Leaves time for a late signal to be delivered before the count is checked.
  QTest::qWait(50);
  EXPECT_EQ(reported, 0);
}

// One answer that sends nothing and one that is still sending. HttpAnswer is used without a name
// of its own, so the test's name is taken from `stall`.
INSTANTIATE_TEST_SUITE_P(Answers, BannerLifetimeTest,
                         ::testing::Values(Silence(), Stream(40 * kBannerMaxBytes, false)),
                         [](const auto& info) { return std::string(info.param.stall ? "Silence" : "Streaming"); });

}  // namespace
}  // namespace quennow::testing
