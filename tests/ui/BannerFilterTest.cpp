// What the banner strip makes of a page: the charset it names, the small,
// flat copy that alone reaches anything that draws, and that copy's text.

#include "BannerFilter.h"

#include "BannerRules.h"

#include <gtest/gtest.h>

#include <string>

namespace quennow::testing {
namespace {

// One row of the table for SafeBannerHtml: the page as it comes in and the exact copy that must
// come out.
struct MarkupCase {
  // The lambda at the end of the suite makes this the test's name suffix, so it must be unique
  // within its table and hold only letters, digits and underscores, or googletest refuses to
  // register the suite.
  const char* name;
  std::u16string page;
  // Compared as a whole string, so the quoting of attributes, the order of end tags and each
  // single blank count.
  std::u16string expected;
};

// Adds nothing of its own; it only ties the row type to the TEST_P below.
class SafeBannerHtmlTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(SafeBannerHtmlTest, KeepsTextAndPlainEmphasisOnly) {
  EXPECT_EQ(SafeBannerHtml(GetParam().page), GetParam().expected);
}

// Builds pages whose depth or length is the point of the case, where a literal would be
// unreadable. Zero or negative times gives an empty string.
std::u16string Repeated(std::u16string_view text, int times) {
  std::u16string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Some rows deserve a trace. In "<b><i>x</b>y<u>z" the </b> has to close the inner <i> first, so
// the copy reads "<b><i>x</i></b>y", and the <u> still open at the end gets its own end tag. Ten
// nested <b> give eight, yet the x inside them stays. The row with control characters passes its
// length, 9, because it holds a NUL, at which a string built from the bare pointer would end.
// 99999999999 does not fit in 32 bits and must still become one U+FFFD, not a wrapped number.
INSTANTIATE_TEST_SUITE_P(
    Pages, SafeBannerHtmlTest,
    ::testing::Values(
        MarkupCase{"Text", u"<p>Quennow 1.0 已发布</p>", u"Quennow 1.0 已发布"},
        MarkupCase{"WhiteSpaceRunsBecomeOneBlank", u"  a \t\n b  \r\n", u"a b"},
        MarkupCase{"BlocksAndBreaksSeparateWords", u"<div></div><br>a<br>b<p>c</p>d<td>e<li>f",
                   u"a b c d e f"},
        MarkupCase{"EmphasisWithoutAttributes",
                   u"<b class=\"x\">b</b> <STRONG>s</STRONG><i>i</i><em>e</em><u>u</u><ins>n</ins>"
                                  u"<s>s</s><strike>k</strike><del>d</del>",
                   u"<b>b</b> <b>s</b><i>i</i><i>e</i><u>u</u><u>n</u><s>s</s><s>k</s><s>d</s>"},
        MarkupCase{"FontKeepsAPlainColourOnly",
                   u"<font color=\"#ff0000\" face=\"x\">r</font><font color=red>n</font>"
                                  u"<font color=\"expression(alert(1))\">x</font><font color=\"#12\">y</font>",
                   u"<font color=\"#ff0000\">r</font><font color=\"red\">n</font><font>x</font>"
                                  u"<font>y</font>"},
        MarkupCase{"LinksLeadNowhere", u"<a href=\"file:///etc/passwd\" onclick=\"x()\">here</a>",
                   u"<a href=\"#\">here</a>"},
        MarkupCase{"ScriptsStylesTitlesAndCommentsShowNothing",
                   u"<html><head><title>T</title><style>p{color:red}</style>"
                                  u"<script>document.write(\"<b>x</b>\")</script></head><body><!-- note -->a"
                                  u"<SCRIPT type=\"x\">if (a </b> c)</script >b<noscript>n</noscript></body></html>",
                   u"ab"},
        MarkupCase{"OnlyTheRealEndTagEndsAScript", u"<script>x</scripts>y</script>z",
                   u"z"},
        MarkupCase{"ResourcesAreDropped",
                   u"x<img src=\"file:///etc/passwd\">y<link rel=\"stylesheet\" href=\"s.css\">"
                                  u"<iframe src=\"http://a/\">z</iframe>w",
                   u"x yw"},
        MarkupCase{"ALessThanThatStartsNoTagIsText", u"1 < 2 & 3 > 0 <3 a<>b",
                   u"1 &lt; 2 &amp; 3 &gt; 0 &lt;3 a&lt;&gt;b"},
        MarkupCase{"ATagEndsOnlyOutsideQuotes", u"<font color=\">\" title='>'>x</font>",
                   u"<font>x</font>"},
        MarkupCase{"MisnestedEmphasisClosesInOrder", u"<b><i>x</b>y<u>z",
                   u"<b><i>x</i></b>y<u>z</u>"},
        MarkupCase{"StrayEndTagsAreIgnored", u"</b>a</i></font>", u"a"},
        MarkupCase{"NestingStopsAtEightLevels", Repeated(u"<b>", 10) + u'x',
                   Repeated(u"<b>", 8) + u'x' + Repeated(u"</b>", 8)},
        MarkupCase{"CharacterReferences",
                   u"&#20013;&#x56FD;&nbsp;&amp;&lt;&#0;&#x110000;&#99999999999;&bogus x&;",
                   u"中国&nbsp;&amp;&lt;\uFFFD\uFFFD\uFFFD&amp;bogus x&amp;;"},
        MarkupCase{"ControlCharactersSeparateWords", std::u16string(u"a\u0001b\u007Fc\u0085d\u0000e", 9),
                   u"a b c d e"},
        MarkupCase{"LoneSurrogateBecomesReplacementCharacter", std::u16string(u"x\xD800y", 3),
                   u"x\uFFFDy"},
        MarkupCase{"DeclarationsAreSkipped", u"<!DOCTYPE html><?xml version=\"1.0\"?>a<!-->b",
                   u"ab"},
        MarkupCase{"PageEndingInsideATag", u"a<b title=\"x>y", u"a"},
        MarkupCase{"PageEndingInsideAComment", u"a<!-- b", u"a"},
        MarkupCase{"PageEndingInsideAScript", u"a<script>b", u"a"},
        MarkupCase{"TextStopsAtItsCap", Repeated(u"x", 5000), Repeated(u"x", 1000)}),
    [](const auto& info) { return std::string(info.param.name); });

// One row for both charset lookups: the Content-Type value goes to the first, the page's bytes to
// the second.
struct CharsetCase {
  const char* name;
  std::string contentType;
  // Raw bytes, not decoded text, since the charset is what is being looked for; this is why the
  // byte order marks are written as escapes.
  std::string body;
  std::string expected;  // the header's charset, else the page's, else empty
};

class BannerCharsetTest : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(BannerCharsetTest, TakesTheHeadersCharsetThenThePages) {
  const CharsetCase& c = GetParam();
  std::string found = BannerCharsetOf(c.contentType);
  // The page is asked only when the header gave nothing. HeaderWinsOverMeta is therefore decided
  // by this line: with "utf-8" found in the header, BannerCharsetInPage is not called at all for
  // that row. Code that uses the two functions has to keep the same order to get the same result.
  if (found.empty()) found = BannerCharsetInPage(c.body);
  EXPECT_EQ(found, c.expected);
}

// The rows also fix the letter case of the answer: a name from the header keeps its case
// ("GB2312"), while one from a meta tag comes back in lower case ("GBK" gives "gbk"). A byte order
// mark beats a meta tag in the same page. The 1100 blanks push the meta tag beyond the first 1024
// bytes, so it must not be found.
INSTANTIATE_TEST_SUITE_P(
    Charsets, BannerCharsetTest,
    ::testing::Values(CharsetCase{"NoneNamed", "text/html", "<p>x</p>", ""},
                      CharsetCase{"Header", "text/html; charset=gbk", "", "gbk"},
                      CharsetCase{"QuotedMixedCaseHeader", "text/html; Charset=\"GB2312\"; x=y", "", "GB2312"},
                      CharsetCase{"ImplausibleNameIgnored", "text/html; charset=\"gbk rm -rf\"", "", ""},
                      CharsetCase{"HeaderWinsOverMeta", "text/html; charset=utf-8", "<meta charset=\"gbk\">", "utf-8"},
                      CharsetCase{"MetaCharset", "text/html", "<html><META Charset=\"GBK\">", "gbk"},
                      CharsetCase{"MetaHttpEquiv", "",
                                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
                                  "gb2312"},
                      CharsetCase{"MetaPastTheFirstKilobyteIgnored", "", std::string(1100, ' ') + "<meta charset=gbk>",
                                  ""},
                      CharsetCase{"ByteOrderMark", "", "\xEF\xBB\xBF<meta charset=gbk>", "UTF-8"},
                      CharsetCase{"Utf16LeMark", "", "\xFF\xFEx", "UTF-16LE"}),
    [](const auto& info) { return std::string(info.param.name); });

// One row for the text-only strip; the page here is what was received, not yet the filtered copy.
struct PlainCase {
  const char* name;
  std::u16string page;
  std::u16string expected;
};

class BannerPlainTextTest : public ::testing::TestWithParam<PlainCase> {};

// The Win32 strip shows text only: the copy's tags go, its references become
// characters, and nothing a page wrote turns into markup on the way.
TEST_P(BannerPlainTextTest, ShowsTheCopysText) {
  // Runs both steps, as BannerPlainText works on the filter's copy and not on a raw page. For "1
  // &lt;b&gt;" the references must survive the first step as references, so that the second can
  // tell them from real tags and show "<b>" as text. If the filter let a bare "<b>" through, it
  // would vanish here as a tag.
  EXPECT_EQ(BannerPlainText(SafeBannerHtml(GetParam().page)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BannerPlainTextTest,
    ::testing::Values(PlainCase{"Emphasis", u"<b>新</b> <font color=red>版</font><a href=x>本</a>", u"新 版本"},
                      PlainCase{"EscapedMarkupStaysText", u"1 &lt;b&gt; 2 < 3 &amp;&nbsp;x", u"1 <b> 2 < 3 & x"},
                      PlainCase{"UnknownReferenceStaysAsWritten", u"&copy; 2026", u"&copy; 2026"},
                      PlainCase{"Empty", u"", u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BannerRulesTest, ACompletedDocumentMovesOnlyAParkedStrip) {
  // The border lies between 49 and 50: a top below 50, negative ones included, becomes 299, while
  // 50 and 299 stay as they are. Only the first entry spells out std::pair, because the list's
  // element type is deduced from it and the bare braces after it cannot supply one.
  for (const auto& [top, expected] : {std::pair{-50, 299}, {-1, 299}, {0, 299}, {49, 299}, {50, 50}, {299, 299}}) {
    // All tops share one test, so the message has to say which of them failed.
    EXPECT_EQ(BannerTopAfterDocumentComplete(top), expected) << "top " << top;
  }
}

}  // namespace
}  // namespace quennow::testing
