#pragma once
// What the banner strip does with a page before it shows it.
//
// The page comes from the network and is not trusted. A rich-text engine is
// not made for hostile markup: a few thousand nested tables keep Qt's busy
// for minutes and some tens of thousands overflow its stack, and a megabyte
// without a break takes it most of a minute to lay out, all on the window's
// thread. So the strip never hands the page itself to anything that draws,
// only a small, flat copy made here in one pass: the page's text with a few
// kinds of inline emphasis, nothing that refers to another resource, nested a
// few levels at most, and no longer than the strip could ever show.

#include <cstddef>
#include <string>
#include <string_view>

namespace quennow {

// The most text a page contributes to the strip, counted in characters. The
// strip shows a single line of about a hundred.
inline constexpr std::size_t kBannerMaxTextLength = 1000;

// How deep emphasis may nest in the strip's copy of a page.
inline constexpr int kBannerMaxNesting = 8;

// The charset parameter of a Content-Type value, e.g. "gbk" of
// "text/html; Charset=\"gbk\""; empty when there is none worth trying.
std::string BannerCharsetOf(std::string_view contentType);

// The charset a page names for itself: a byte-order mark ("UTF-8",
// "UTF-16LE", "UTF-16BE") or a <meta> charset in its first 1024 bytes; empty
// when it names none.
std::string BannerCharsetInPage(std::string_view body);

// The page as the strip shows it (UTF-16): its text with runs of white space
// made one blank, with the contents of scripts, style sheets, titles and
// comments left out, and with block elements and line breaks made blanks.
// Only <b>, <i>, <u>, <s>, <font color> and <a> survive (and their synonyms
// <strong>, <em>, <ins>, <strike>, <del>), without attributes except a
// checked colour; a link keeps no address. The result is well-formed: every
// element it opens it closes, in order, at most kBannerMaxNesting deep. Work
// and result are linear in the page's length; the result holds at most
// kBannerMaxTextLength characters of text.
std::u16string SafeBannerHtml(std::u16string_view page);

// The text of a copy made by SafeBannerHtml, for a strip that shows plain
// text: the tags dropped, "&lt;", "&gt;", "&amp;", "&quot;", "&apos;" and
// "&nbsp;" made their characters; any other named reference stays as written.
std::u16string BannerPlainText(std::u16string_view safeHtml);

}  // namespace quennow
