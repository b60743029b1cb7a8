// What the Qt banner strip makes of a page's bytes: Qt's decoding, and the
// copy that Qt's rich-text engine takes in a moment whatever the page.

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

QString Repeated(const char* text, int times) { return QString::fromUtf8(text).repeated(times); }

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
