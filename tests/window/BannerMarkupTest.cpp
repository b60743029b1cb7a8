// What the banner strip makes of a page's bytes: the decoding, and the small,
// flat copy that alone reaches Qt's rich-text engine.

#include "BannerMarkup.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTextDocument>
#include <functional>

namespace quennow::testing {
namespace {

const QByteArray kGbkChina = "\xD6\xD0\xB9\xFA";  // GBK "中国"

struct DecodeCase {
  const char* name;
  QByteArray contentType;
  QByteArray body;
  QString expected;
};

class DecodeBannerPageTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeBannerPageTest, ReadsTheCharsetTheServerOrThePageNames) {
  EXPECT_EQ(DecodeBannerPage(GetParam().body, GetParam().contentType), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Charsets, DecodeBannerPageTest,
    ::testing::Values(
        DecodeCase{"NoneNamedIsUtf8", "text/html", "\xE4\xB8\xAD\xE5\x9B\xBD", QStringLiteral("中国")},
        DecodeCase{"NoHeaderAtAll", "", "\xE4\xB8\xAD", QStringLiteral("中")},
        DecodeCase{"HeaderCharset", "text/html; charset=gbk", kGbkChina, QStringLiteral("中国")},
        DecodeCase{"QuotedMixedCaseHeaderCharset", "text/html; Charset=\"GB2312\"; x=y", kGbkChina,
                   QStringLiteral("中国")},
        DecodeCase{"MetaCharsetWithoutHeaderCharset", "text/html", "<meta charset=\"gbk\">" + kGbkChina,
                   QStringLiteral("<meta charset=\"gbk\">中国")},
        DecodeCase{"HeaderWinsOverMeta", "text/html; charset=utf-8", "<meta charset=\"gbk\">\xE4\xB8\xAD",
                   QStringLiteral("<meta charset=\"gbk\">中")},
        DecodeCase{"UnknownCharsetIsUtf8", "text/html; charset=no-such-charset", "\xE4\xB8\xAD", QStringLiteral("中")},
        DecodeCase{"ImplausibleCharsetNameIsIgnored", "text/html; charset=\"gbk rm -rf\"", "\xE4\xB8\xAD",
                   QStringLiteral("中")},
        DecodeCase{"InvalidUtf8BecomesReplacementCharacters", "text/html", "a\xC3(b\xFF",
                   QStringLiteral("a\uFFFD(b\uFFFD")}),
    [](const auto& info) { return std::string(info.param.name); });

struct MarkupCase {
  const char* name;
  QString page;
  QString expected;
};

class SafeBannerHtmlTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(SafeBannerHtmlTest, KeepsTextAndPlainEmphasisOnly) {
  EXPECT_EQ(SafeBannerHtml(GetParam().page), GetParam().expected);
}

QString Repeated(const char* text, int times) { return QString::fromUtf8(text).repeated(times); }

INSTANTIATE_TEST_SUITE_P(
    Pages, SafeBannerHtmlTest,
    ::testing::Values(
        MarkupCase{"Text", QStringLiteral("<p>Quennow 1.0 已发布</p>"), QStringLiteral("Quennow 1.0 已发布")},
        MarkupCase{"WhiteSpaceRunsBecomeOneBlank", QStringLiteral("  a \t\n b  \r\n"), QStringLiteral("a b")},
        MarkupCase{"BlocksAndBreaksSeparateWords", QStringLiteral("<div></div><br>a<br>b<p>c</p>d<td>e<li>f"),
                   QStringLiteral("a b c d e f")},
        MarkupCase{"EmphasisWithoutAttributes",
                   QStringLiteral("<b class=\"x\">b</b> <STRONG>s</STRONG><i>i</i><em>e</em><u>u</u><ins>n</ins>"
                                  "<s>s</s><strike>k</strike><del>d</del>"),
                   QStringLiteral("<b>b</b> <b>s</b><i>i</i><i>e</i><u>u</u><u>n</u><s>s</s><s>k</s><s>d</s>")},
        MarkupCase{"FontKeepsAPlainColourOnly",
                   QStringLiteral("<font color=\"#ff0000\" face=\"x\">r</font><font color=red>n</font>"
                                  "<font color=\"expression(alert(1))\">x</font><font color=\"#12\">y</font>"),
                   QStringLiteral("<font color=\"#ff0000\">r</font><font color=\"red\">n</font><font>x</font>"
                                  "<font>y</font>")},
        MarkupCase{"LinksLeadNowhere", QStringLiteral("<a href=\"file:///etc/passwd\" onclick=\"x()\">here</a>"),
                   QStringLiteral("<a href=\"#\">here</a>")},
        MarkupCase{"ScriptsStylesTitlesAndCommentsShowNothing",
                   QStringLiteral("<html><head><title>T</title><style>p{color:red}</style>"
                                  "<script>document.write(\"<b>x</b>\")</script></head><body><!-- note -->a"
                                  "<SCRIPT type=\"x\">if (a </b> c)</script >b<noscript>n</noscript></body></html>"),
                   QStringLiteral("ab")},
        MarkupCase{"OnlyTheRealEndTagEndsAScript", QStringLiteral("<script>x</scripts>y</script>z"),
                   QStringLiteral("z")},
        MarkupCase{"ResourcesAreDropped",
                   QStringLiteral("x<img src=\"file:///etc/passwd\">y<link rel=\"stylesheet\" href=\"s.css\">"
                                  "<iframe src=\"http://a/\">z</iframe>w"),
                   QStringLiteral("x yw")},
        MarkupCase{"ALessThanThatStartsNoTagIsText", QStringLiteral("1 < 2 & 3 > 0 <3 a<>b"),
                   QStringLiteral("1 &lt; 2 &amp; 3 &gt; 0 &lt;3 a&lt;&gt;b")},
        MarkupCase{"ATagEndsOnlyOutsideQuotes", QStringLiteral("<font color=\">\" title='>'>x</font>"),
                   QStringLiteral("<font>x</font>")},
        MarkupCase{"MisnestedEmphasisClosesInOrder", QStringLiteral("<b><i>x</b>y<u>z"),
                   QStringLiteral("<b><i>x</i></b>y<u>z</u>")},
        MarkupCase{"StrayEndTagsAreIgnored", QStringLiteral("</b>a</i></font>"), QStringLiteral("a")},
        MarkupCase{"NestingStopsAtEightLevels", Repeated("<b>", 10) + QLatin1Char('x'),
                   Repeated("<b>", 8) + QLatin1Char('x') + Repeated("</b>", 8)},
        MarkupCase{"CharacterReferences",
                   QStringLiteral("&#20013;&#x56FD;&nbsp;&amp;&lt;&#0;&#x110000;&#99999999999;&bogus x&;"),
                   QStringLiteral("中国&nbsp;&amp;&lt;\uFFFD\uFFFD\uFFFD&amp;bogus x&amp;;")},
        MarkupCase{"ControlCharactersSeparateWords", QString::fromUtf16(u"a\u0001b\u007Fc\u0085d\u0000e", 9),
                   QStringLiteral("a b c d e")},
        MarkupCase{"LoneSurrogateBecomesReplacementCharacter", QString::fromUtf16(u"x\xD800y", 3),
                   QStringLiteral("x\uFFFDy")},
        MarkupCase{"DeclarationsAreSkipped", QStringLiteral("<!DOCTYPE html><?xml version=\"1.0\"?>a<!-->b"),
                   QStringLiteral("ab")},
        MarkupCase{"PageEndingInsideATag", QStringLiteral("a<b title=\"x>y"), QStringLiteral("a")},
        MarkupCase{"PageEndingInsideAComment", QStringLiteral("a<!-- b"), QStringLiteral("a")},
        MarkupCase{"PageEndingInsideAScript", QStringLiteral("a<script>b"), QStringLiteral("a")},
        MarkupCase{"TextStopsAtItsCap", Repeated("x", 5000), Repeated("x", 1000)}),
    [](const auto& info) { return std::string(info.param.name); });

// Pages that keep Qt's own HTML engine busy for minutes or overflow its stack.
// Their copies are small whatever the page, and Qt takes them in a moment.
struct HostileCase {
  const char* name;
  std::function<QString()> page;
  QString text;  // the copy's text as Qt reads it
};

class HostileMarkupTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileMarkupTest, GivesASmallFlatCopy) {
  const QString copy = SafeBannerHtml(GetParam().page());
  EXPECT_LE(copy.size(), 40 * 1024);
  QTextDocument document;
  document.setHtml(copy);
  EXPECT_EQ(document.toPlainText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Megabyte, HostileMarkupTest,
    ::testing::Values(HostileCase{"NestedTables", [] { return Repeated("<table><tr><td>", 70'000); }, QString()},
                      HostileCase{"NestedBold", [] { return Repeated("<b>", 350'000); }, QString()},
                      HostileCase{"NestedLists", [] { return Repeated("<ul><li>x", 110'000); },
                                  Repeated("x ", 500) + QLatin1Char('x')},
                      HostileCase{"EmptyElements", [] { return Repeated("<font color=red></font>", 45'000); },
                                  QString()},
                      HostileCase{"OneLongWord", [] { return Repeated("x", 1 << 20); }, Repeated("x", 1000)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quennow::testing
