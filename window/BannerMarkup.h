#pragma once
// What the banner strip does with the bytes of a page before it shows them.
//
// The page comes from the network and is not trusted. Qt's rich-text engine
// is not made for hostile markup: a few thousand nested tables keep it busy
// for minutes and some tens of thousands overflow its stack, and a megabyte
// without a break takes it most of a minute to lay out, all on the window's
// thread. So the strip never hands it the page itself, only a small, flat
// copy made here in one pass: the page's text with a few kinds of inline
// emphasis, nothing that refers to another resource, nested a few levels at
// most, and no longer than the strip could ever show.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace quennow {

// The most text a page contributes to the strip, counted in characters. The
// strip shows a single line of about a hundred.
inline constexpr qsizetype kBannerMaxTextLength = 1000;

// How deep emphasis may nest in the strip's copy of a page.
inline constexpr int kBannerMaxNesting = 8;

// The page's text: in the charset its Content-Type header names, else the one
// its byte-order mark or <meta> names, else UTF-8. An unknown charset counts
// as none. Bytes that do not decode become U+FFFD; nothing here fails.
QString DecodeBannerPage(QByteArrayView body, QByteArrayView contentType);

// The page as the strip shows it: its text with runs of white space made one
// blank, with the contents of scripts, style sheets, titles and comments left
// out, and with block elements and line breaks made blanks. Only <b>, <i>,
// <u>, <s>, <font color> and <a> survive (and their synonyms <strong>, <em>,
// <ins>, <strike>, <del>), without attributes except a checked colour; a
// link keeps no address. The result is well-formed: every element it opens it
// closes, in order, at most kBannerMaxNesting deep. Work and result are
// linear in the page's length; the result holds at most kBannerMaxTextLength
// characters of text.
QString SafeBannerHtml(QStringView page);

}  // namespace quennow
