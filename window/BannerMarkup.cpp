#include "BannerMarkup.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace quennow {
namespace {

// Past this much markup the copy stops, whatever its text: empty elements
// cost markup but no text.
constexpr qsizetype kMaxMarkupLength = 32 * 1024;
// Longer charset names and entity names are not real ones.
constexpr qsizetype kMaxCharsetLength = 40;
constexpr qsizetype kMaxEntityNameLength = 32;

// ---------------------------------------------------------------- decoding

bool IsCharsetNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == ':';
}

// The charset parameter of a Content-Type value, e.g. "gbk" of
// "text/html; Charset=\"gbk\""; empty when there is none worth trying.
QByteArray CharsetOf(QByteArrayView contentType) {
  const QByteArray lower = contentType.toByteArray().toLower();
  const qsizetype at = lower.indexOf("charset=");
  if (at < 0) return {};
  QByteArray name = contentType.toByteArray().mid(at + 8);
  const qsizetype end = name.indexOf(';');
  if (end >= 0) name.truncate(end);
  name = name.trimmed();
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front()) {
    name = name.mid(1, name.size() - 2);
  }
  if (name.isEmpty() || name.size() > kMaxCharsetLength || !std::all_of(name.begin(), name.end(), IsCharsetNameChar)) {
    return {};
  }
  return name;
}

// ---------------------------------------------------------------- markup

bool IsSpace(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool IsHexDigit(QChar c) { return IsAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

char32_t DigitValue(QChar c) {
  return IsAsciiDigit(c) ? c.unicode() - u'0' : (c.unicode() | 0x20) - u'a' + 10;
}

bool OneOf(QStringView name, std::initializer_list<std::u16string_view> names) {
  return std::any_of(names.begin(), names.end(), [name](std::u16string_view n) { return name == QStringView(n); });
}

// Elements whose content is not text of the page: the scanner skips to their
// end tag. <noscript> is among them because a browser that runs scripts
// does not show it either.
bool IsRawTextElement(QStringView name) {
  return OneOf(name, {u"script", u"style", u"title", u"textarea", u"xmp", u"noscript", u"noembed", u"noframes",
                      u"iframe", u"template", u"select", u"plaintext"});
}

// Elements that start or end a line (or a cell) in a browser: on a strip one
// line high they separate words.
bool IsBreakingElement(QStringView name) {
  return OneOf(name, {u"br", u"p", u"div", u"li", u"ul", u"ol", u"dl", u"dt", u"dd", u"tr", u"td", u"th",
                      u"table", u"caption", u"thead", u"tbody", u"tfoot", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6",
                      u"hr", u"pre", u"blockquote", u"center", u"address", u"form", u"fieldset", u"legend",
                      u"section", u"article", u"header", u"footer", u"nav", u"aside", u"main", u"figure",
                      u"figcaption", u"body", u"html", u"head", u"frameset", u"frame", u"option", u"button",
                      u"input", u"img", u"object", u"embed", u"applet", u"marquee"});
}

enum class Emphasis { Bold, Italic, Underline, Strike, Font, Link };

std::optional<Emphasis> EmphasisOf(QStringView name) {
  if (OneOf(name, {u"b", u"strong"})) return Emphasis::Bold;
  if (OneOf(name, {u"i", u"em"})) return Emphasis::Italic;
  if (OneOf(name, {u"u", u"ins"})) return Emphasis::Underline;
  if (OneOf(name, {u"s", u"strike", u"del"})) return Emphasis::Strike;
  if (name == u"font") return Emphasis::Font;
  if (name == u"a") return Emphasis::Link;
  return std::nullopt;
}

QStringView EndTagOf(Emphasis e) {
  static constexpr std::array<std::u16string_view, 6> kEnds{u"</b>", u"</i>", u"</u>", u"</s>", u"</font>", u"</a>"};
  return kEnds[static_cast<std::size_t>(e)];
}

// A colour as HTML writes it, "#rgb", "#rrggbb" or a name; anything else is
// dropped rather than handed on.
bool IsPlainColour(QStringView value) {
  if (value.size() == 4 || value.size() == 7) {
    if (value.front() == u'#' && std::all_of(value.begin() + 1, value.end(), IsHexDigit)) return true;
  }
  return !value.isEmpty() && value.size() <= 20 && std::all_of(value.begin(), value.end(), IsAsciiLetter);
}

struct Tag {
  QString name;  // lower case
  bool closing = false;
  QString colour;  // of <font color>, when plain
};

class SafeCopy {
 public:
  explicit SafeCopy(QStringView page) : page_(page) {}

  QString Make() {
    while (pos_ < page_.size() && !Full()) {
      const QChar c = page_[pos_];
      if (c == u'<') {
        Markup();
      } else if (c == u'&') {
        Entity();
      } else {
        ++pos_;
        if (c.isHighSurrogate() && pos_ < page_.size() && page_[pos_].isLowSurrogate()) {
          Text(QChar::surrogateToUcs4(c, page_[pos_++]));
        } else {
          Text(c.unicode());
        }
      }
    }
    while (!open_.empty()) Close();
    return std::move(out_);
  }

 private:
  bool Full() const { return textLength_ >= kBannerMaxTextLength || out_.size() >= kMaxMarkupLength; }

  // One character of text, escaped where markup would take it for its own.
  // White space and control characters only separate words.
  void Text(char32_t c) {
    if (c <= u' ' || (c >= 0x7F && c < 0xA0)) {
      spaceDue_ = textLength_ > 0;
      return;
    }
    if (c == 0xFEFF) return;  // a byte-order mark shows nothing
    if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) c = 0xFFFD;
    WriteDueSpace();
    if (c == u'<') {
      out_ += u"&lt;";
    } else if (c == u'>') {
      out_ += u"&gt;";
    } else if (c == u'&') {
      out_ += u"&amp;";
    } else {
      const char32_t one[] = {c};
      out_ += QString::fromUcs4(one, 1);
    }
    ++textLength_;
  }

  void WriteDueSpace() {
    if (spaceDue_) out_ += u' ';
    textLength_ += spaceDue_ ? 1 : 0;
    spaceDue_ = false;
  }

  // "&#20013;", "&#x4E2D;" become their character; a named reference such as
  // "&nbsp;" is handed on as it is; any other "&" is text.
  void Entity() {
    const qsizetype start = pos_ + 1;
    qsizetype i = start;
    if (i < page_.size() && page_[i] == u'#') {
      ++i;
      const bool hex = i < page_.size() && (page_[i] == u'x' || page_[i] == u'X');
      if (hex) ++i;
      const qsizetype digitsStart = i;
      char32_t value = 0;
      while (i < page_.size() && (hex ? IsHexDigit(page_[i]) : IsAsciiDigit(page_[i]))) {
        // Saturates beyond Unicode instead of wrapping round into it.
        if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + DigitValue(page_[i]);
        ++i;
      }
      if (i > digitsStart) {
        if (i < page_.size() && page_[i] == u';') ++i;
        pos_ = i;
        // NUL and values beyond Unicode stand for the replacement character.
        Text(value == 0 || value > 0x10FFFF ? char32_t{0xFFFD} : value);
        return;
      }
    } else {
      while (i < page_.size() && i - start < kMaxEntityNameLength &&
             (IsAsciiLetter(page_[i]) || (i > start && IsAsciiDigit(page_[i])))) {
        ++i;
      }
      if (i > start && i < page_.size() && page_[i] == u';') {
        WriteDueSpace();
        out_ += page_.sliced(pos_, i + 1 - pos_);
        ++textLength_;
        pos_ = i + 1;
        return;
      }
    }
    ++pos_;
    Text(u'&');
  }

  // At a "<": a comment, a declaration, a tag, or, when none of these can
  // start here, a plain "<" of the text.
  void Markup() {
    const qsizetype n = page_.size();
    const QChar next = pos_ + 1 < n ? page_[pos_ + 1] : QChar();
    if (next == u'!' && page_.sliced(pos_ + 2).startsWith(u"--")) {
      // "<!-->" already ends the comment, as it does in a browser.
      const qsizetype end = page_.indexOf(u"-->", pos_ + 2);
      pos_ = end < 0 ? n : end + 3;
    } else if (next == u'!' || next == u'?') {
      const qsizetype end = page_.indexOf(u'>', pos_ + 2);
      pos_ = end < 0 ? n : end + 1;
    } else if (IsAsciiLetter(next) || (next == u'/' && pos_ + 2 < n && IsAsciiLetter(page_[pos_ + 2]))) {
      if (const std::optional<Tag> tag = ReadTag()) Apply(*tag);
    } else {
      ++pos_;
      Text(u'<');
    }
  }

  // Reads the tag at pos_ with its attributes, quoted values included, and
  // moves past it. Nothing when the page ends inside the tag.
  std::optional<Tag> ReadTag() {
    const qsizetype n = page_.size();
    Tag tag;
    qsizetype i = pos_ + 1;
    if (page_[i] == u'/') {
      tag.closing = true;
      ++i;
    }
    const qsizetype nameStart = i;
    while (i < n && !IsSpace(page_[i]) && page_[i] != u'/' && page_[i] != u'>') ++i;
    tag.name = page_.sliced(nameStart, i - nameStart).toString().toLower();
    while (i < n) {
      while (i < n && (IsSpace(page_[i]) || page_[i] == u'/')) ++i;
      if (i >= n) break;
      if (page_[i] == u'>') {
        pos_ = i + 1;
        return tag;
      }
      const qsizetype attrStart = i;
      ++i;  // a name never starts empty, even at a stray "="
      while (i < n && !IsSpace(page_[i]) && page_[i] != u'/' && page_[i] != u'>' && page_[i] != u'=') ++i;
      const QStringView attr = page_.sliced(attrStart, i - attrStart);
      while (i < n && IsSpace(page_[i])) ++i;
      if (i >= n || page_[i] != u'=') continue;
      ++i;
      while (i < n && IsSpace(page_[i])) ++i;
      qsizetype valueStart = i;
      qsizetype valueEnd = i;
      if (i < n && (page_[i] == u'"' || page_[i] == u'\'')) {
        const QChar quote = page_[i];
        valueStart = i + 1;
        const qsizetype close = page_.indexOf(quote, valueStart);
        if (close < 0) break;
        valueEnd = close;
        i = close + 1;
      } else {
        while (i < n && !IsSpace(page_[i]) && page_[i] != u'>') ++i;
        valueEnd = i;
      }
      if (tag.name == u"font" && attr.compare(u"color", Qt::CaseInsensitive) == 0) {
        const QStringView value = page_.sliced(valueStart, valueEnd - valueStart).trimmed();
        tag.colour = IsPlainColour(value) ? value.toString() : QString();
      }
    }
    pos_ = n;
    return std::nullopt;
  }

  void Apply(const Tag& tag) {
    if (!tag.closing && IsRawTextElement(tag.name)) {
      SkipRawText(tag.name);
      return;
    }
    if (const std::optional<Emphasis> emphasis = EmphasisOf(tag.name)) {
      if (tag.closing) {
        CloseThrough(*emphasis);
      } else {
        Open(*emphasis, tag.colour);
      }
      return;
    }
    if (IsBreakingElement(tag.name)) spaceDue_ = textLength_ > 0;
  }

  // Moves past the end tag of a raw-text element, or to the end of the page.
  void SkipRawText(const QString& name) {
    const QString endTag = QStringLiteral("</") + name;
    const qsizetype n = page_.size();
    qsizetype from = pos_;
    while (true) {
      const qsizetype at = page_.indexOf(endTag, from, Qt::CaseInsensitive);
      if (at < 0) {
        pos_ = n;
        return;
      }
      const qsizetype after = at + endTag.size();
      if (after >= n || IsSpace(page_[after]) || page_[after] == u'/' || page_[after] == u'>') {
        const qsizetype end = page_.indexOf(u'>', after);
        pos_ = end < 0 ? n : end + 1;
        return;
      }
      from = after;
    }
  }

  void Open(Emphasis emphasis, const QString& colour) {
    // Deeper emphasis is dropped; its end tag then closes the nearest
    // element of its kind, which only shortens that emphasis.
    if (open_.size() >= static_cast<std::size_t>(kBannerMaxNesting)) return;
    WriteDueSpace();
    switch (emphasis) {
      case Emphasis::Bold: out_ += u"<b>"; break;
      case Emphasis::Italic: out_ += u"<i>"; break;
      case Emphasis::Underline: out_ += u"<u>"; break;
      case Emphasis::Strike: out_ += u"<s>"; break;
      case Emphasis::Font:
        out_ += colour.isEmpty() ? QStringLiteral("<font>") : QStringLiteral("<font color=\"%1\">").arg(colour);
        break;
      // A link looks like one but leads nowhere: the strip follows none.
      case Emphasis::Link: out_ += u"<a href=\"#\">"; break;
    }
    open_.push_back(emphasis);
  }

  // An end tag closes the innermost open element of its kind and all opened
  // inside it; one that matches nothing open is ignored.
  void CloseThrough(Emphasis emphasis) {
    const auto it = std::find(open_.rbegin(), open_.rend(), emphasis);
    if (it == open_.rend()) return;
    const std::size_t keep = static_cast<std::size_t>(open_.rend() - it) - 1;
    while (open_.size() > keep) Close();
  }

  void Close() {
    out_ += EndTagOf(open_.back());
    open_.pop_back();
  }

  QStringView page_;
  qsizetype pos_ = 0;
  QString out_;
  qsizetype textLength_ = 0;
  bool spaceDue_ = false;
  std::vector<Emphasis> open_;
};

}  // namespace

QString DecodeBannerPage(QByteArrayView body, QByteArrayView contentType) {
  const QByteArray charset = CharsetOf(contentType);
  QStringDecoder decoder;
  if (!charset.isEmpty()) decoder = QStringDecoder(charset.constData());
  if (!decoder.isValid()) decoder = QStringDecoder::decoderForHtml(body);
  if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
  return decoder.decode(body);
}

QString SafeBannerHtml(QStringView page) { return SafeCopy(page).Make(); }

}  // namespace quennow
