#include "BannerFilter.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <vector>

namespace quennow {
namespace {

// Past this much markup the copy stops, whatever its text: empty elements
// cost markup but no text.
constexpr std::size_t kMaxMarkupLength = 32 * 1024;
// Longer charset names and entity names are not real ones.
constexpr std::size_t kMaxCharsetLength = 40;
constexpr std::size_t kMaxEntityNameLength = 32;
// How far into a page a browser looks for its <meta> charset.
constexpr std::size_t kCharsetSniffLength = 1024;

constexpr std::size_t npos = std::u16string_view::npos;

template <class Char>
Char AsciiLower(Char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<Char>(c + ('a' - 'A')) : c;
}

template <class Char>
bool IsSpace(Char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) { return IsAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

char32_t DigitValue(char16_t c) { return IsAsciiDigit(c) ? c - u'0' : (c | 0x20) - u'a' + 10; }

bool IsCharsetNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == ':';
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return AsciiLower(c); });
  return lower;
}

// The name that follows "charset=" at `at` in `text`: up to ";", blanks and
// one pair of quotes taken off; empty when it is no plausible name.
std::string CharsetNameAt(std::string_view text, std::size_t at, std::string_view stops) {
  std::string_view name = text.substr(at);
  name = name.substr(0, name.find_first_of(stops));
  while (!name.empty() && IsSpace(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front()) {
    name = name.substr(1, name.size() - 2);
  }
  if (name.empty() || name.size() > kMaxCharsetLength || !std::all_of(name.begin(), name.end(), IsCharsetNameChar)) {
    return {};
  }
  return std::string(name);
}

bool OneOf(std::u16string_view name, std::initializer_list<std::u16string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements whose content is not text of the page: the scanner skips to their
// end tag. <noscript> is among them because a browser that runs scripts
// does not show it either.
bool IsRawTextElement(std::u16string_view name) {
  return OneOf(name, {u"script", u"style", u"title", u"textarea", u"xmp", u"noscript", u"noembed", u"noframes",
                      u"iframe", u"template", u"select", u"plaintext"});
}

// Elements that start or end a line (or a cell) in a browser: on a strip one
// line high they separate words.
bool IsBreakingElement(std::u16string_view name) {
  return OneOf(name, {u"br", u"p", u"div", u"li", u"ul", u"ol", u"dl", u"dt", u"dd", u"tr", u"td", u"th",
                      u"table", u"caption", u"thead", u"tbody", u"tfoot", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6",
                      u"hr", u"pre", u"blockquote", u"center", u"address", u"form", u"fieldset", u"legend",
                      u"section", u"article", u"header", u"footer", u"nav", u"aside", u"main", u"figure",
                      u"figcaption", u"body", u"html", u"head", u"frameset", u"frame", u"option", u"button",
                      u"input", u"img", u"object", u"embed", u"applet", u"marquee"});
}

enum class Emphasis { Bold, Italic, Underline, Strike, Font, Link };

std::optional<Emphasis> EmphasisOf(std::u16string_view name) {
  if (OneOf(name, {u"b", u"strong"})) return Emphasis::Bold;
  if (OneOf(name, {u"i", u"em"})) return Emphasis::Italic;
  if (OneOf(name, {u"u", u"ins"})) return Emphasis::Underline;
  if (OneOf(name, {u"s", u"strike", u"del"})) return Emphasis::Strike;
  if (name == u"font") return Emphasis::Font;
  if (name == u"a") return Emphasis::Link;
  return std::nullopt;
}

std::u16string_view EndTagOf(Emphasis e) {
  static constexpr std::array<std::u16string_view, 6> kEnds{u"</b>", u"</i>", u"</u>", u"</s>", u"</font>", u"</a>"};
  return kEnds[static_cast<std::size_t>(e)];
}

// A colour as HTML writes it, "#rgb", "#rrggbb" or a name; anything else is
// dropped rather than handed on.
bool IsPlainColour(std::u16string_view value) {
  if (value.size() == 4 || value.size() == 7) {
    if (value.front() == u'#' && std::all_of(value.begin() + 1, value.end(), IsHexDigit)) return true;
  }
  return !value.empty() && value.size() <= 20 && std::all_of(value.begin(), value.end(), IsAsciiLetter);
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

struct Tag {
  std::u16string name;  // lower case
  bool closing = false;
  std::u16string colour;  // of <font color>, when plain
};

class SafeCopy {
 public:
  explicit SafeCopy(std::u16string_view page) : page_(page) {}

  std::u16string Make() {
    while (pos_ < page_.size() && !Full()) {
      const char16_t c = page_[pos_];
      if (c == u'<') {
        Markup();
      } else if (c == u'&') {
        Entity();
      } else {
        ++pos_;
        const bool high = c >= 0xD800 && c < 0xDC00;
        if (high && pos_ < page_.size() && page_[pos_] >= 0xDC00 && page_[pos_] < 0xE000) {
          Text(0x10000 + ((char32_t{c} - 0xD800) << 10) + (page_[pos_++] - 0xDC00));
        } else {
          Text(c);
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
      AppendCodePoint(out_, c);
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
    const std::size_t start = pos_ + 1;
    std::size_t i = start;
    if (i < page_.size() && page_[i] == u'#') {
      ++i;
      const bool hex = i < page_.size() && (page_[i] == u'x' || page_[i] == u'X');
      if (hex) ++i;
      const std::size_t digitsStart = i;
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
        out_ += page_.substr(pos_, i + 1 - pos_);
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
    const std::size_t n = page_.size();
    const char16_t next = pos_ + 1 < n ? page_[pos_ + 1] : u'\0';
    if (next == u'!' && page_.substr(pos_ + 2).starts_with(u"--")) {
      // "<!-->" already ends the comment, as it does in a browser.
      const std::size_t end = page_.find(u"-->", pos_ + 2);
      pos_ = end == npos ? n : end + 3;
    } else if (next == u'!' || next == u'?') {
      const std::size_t end = page_.find(u'>', pos_ + 2);
      pos_ = end == npos ? n : end + 1;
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
    const std::size_t n = page_.size();
    Tag tag;
    std::size_t i = pos_ + 1;
    if (page_[i] == u'/') {
      tag.closing = true;
      ++i;
    }
    const std::size_t nameStart = i;
    while (i < n && !IsSpace(page_[i]) && page_[i] != u'/' && page_[i] != u'>') ++i;
    tag.name = page_.substr(nameStart, i - nameStart);
    std::transform(tag.name.begin(), tag.name.end(), tag.name.begin(), [](char16_t c) { return AsciiLower(c); });
    while (i < n) {
      while (i < n && (IsSpace(page_[i]) || page_[i] == u'/')) ++i;
      if (i >= n) break;
      if (page_[i] == u'>') {
        pos_ = i + 1;
        return tag;
      }
      const std::size_t attrStart = i;
      ++i;  // a name never starts empty, even at a stray "="
      while (i < n && !IsSpace(page_[i]) && page_[i] != u'/' && page_[i] != u'>' && page_[i] != u'=') ++i;
      const std::u16string_view attr = page_.substr(attrStart, i - attrStart);
      while (i < n && IsSpace(page_[i])) ++i;
      if (i >= n || page_[i] != u'=') continue;
      ++i;
      while (i < n && IsSpace(page_[i])) ++i;
      std::size_t valueStart = i;
      std::size_t valueEnd = i;
      if (i < n && (page_[i] == u'"' || page_[i] == u'\'')) {
        const char16_t quote = page_[i];
        valueStart = i + 1;
        const std::size_t close = page_.find(quote, valueStart);
        if (close == npos) break;
        valueEnd = close;
        i = close + 1;
      } else {
        while (i < n && !IsSpace(page_[i]) && page_[i] != u'>') ++i;
        valueEnd = i;
      }
      if (tag.name == u"font" && EqualsIgnoringAsciiCase(attr, u"color")) {
        const std::u16string_view value = Trimmed(page_.substr(valueStart, valueEnd - valueStart));
        tag.colour = IsPlainColour(value) ? std::u16string(value) : std::u16string();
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
  void SkipRawText(std::u16string_view name) {
    const std::size_t n = page_.size();
    std::size_t from = pos_;
    while (true) {
      const std::size_t at = page_.find(u"</", from);
      if (at == npos) {
        pos_ = n;
        return;
      }
      const std::size_t after = at + 2 + name.size();
      if (after > n || !EqualsIgnoringAsciiCase(page_.substr(at + 2, name.size()), name)) {
        from = at + 2;
        continue;
      }
      if (after >= n || IsSpace(page_[after]) || page_[after] == u'/' || page_[after] == u'>') {
        const std::size_t end = page_.find(u'>', after);
        pos_ = end == npos ? n : end + 1;
        return;
      }
      from = after;
    }
  }

  void Open(Emphasis emphasis, const std::u16string& colour) {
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
        if (colour.empty()) {
          out_ += u"<font>";
        } else {
          out_ += u"<font color=\"";
          out_ += colour;
          out_ += u"\">";
        }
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

  std::u16string_view page_;
  std::size_t pos_ = 0;
  std::u16string out_;
  std::size_t textLength_ = 0;
  bool spaceDue_ = false;
  std::vector<Emphasis> open_;
};

}  // namespace

std::string BannerCharsetOf(std::string_view contentType) {
  const std::size_t at = LowerAscii(contentType).find("charset=");
  if (at == std::string::npos) return {};
  return CharsetNameAt(contentType, at + 8, ";");
}

std::string BannerCharsetInPage(std::string_view body) {
  if (body.starts_with("\xEF\xBB\xBF")) return "UTF-8";
  if (body.starts_with("\xFF\xFE")) return "UTF-16LE";
  if (body.starts_with("\xFE\xFF")) return "UTF-16BE";
  // <meta charset="gbk"> and <meta http-equiv=... content="text/html;
  // charset=gbk"> both hold "charset=" right before the name.
  const std::string head = LowerAscii(body.substr(0, kCharsetSniffLength));
  for (std::size_t meta = head.find("<meta"); meta != std::string::npos; meta = head.find("<meta", meta + 5)) {
    const std::size_t close = head.find('>', meta);
    const std::string_view tag = std::string_view(head).substr(meta, close == std::string::npos ? npos : close - meta);
    const std::size_t at = tag.find("charset=");
    if (at == std::string_view::npos) continue;
    std::size_t from = at + 8;
    if (from < tag.size() && (tag[from] == '"' || tag[from] == '\'')) ++from;
    std::string name = CharsetNameAt(tag, from, " ;/>\"'");
    if (!name.empty()) return name;
  }
  return {};
}

std::u16string SafeBannerHtml(std::u16string_view page) { return SafeCopy(page).Make(); }

std::u16string BannerPlainText(std::u16string_view safeHtml) {
  static constexpr std::pair<std::u16string_view, char16_t> kReferences[] = {
      {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&amp;", u'&'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}, {u"&nbsp;", u' '}};
  std::u16string text;
  text.reserve(safeHtml.size());
  std::size_t i = 0;
  while (i < safeHtml.size()) {
    const char16_t c = safeHtml[i];
    if (c == u'<') {
      // The copy's own tags hold no ">" inside them.
      const std::size_t end = safeHtml.find(u'>', i);
      i = end == npos ? safeHtml.size() : end + 1;
      continue;
    }
    if (c == u'&') {
      const auto known = std::find_if(std::begin(kReferences), std::end(kReferences),
                                      [&](const auto& r) { return safeHtml.substr(i).starts_with(r.first); });
      if (known != std::end(kReferences)) {
        text += known->second;
        i += known->first.size();
        continue;
      }
    }
    text += c;
    ++i;
  }
  return text;
}

}  // namespace quennow
