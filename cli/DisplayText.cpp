/*
 * Turns arbitrary bytes into text for a terminal or for JSON. EscapeForDisplay and JsonString both
 * walk the input one character at a time: StrictUtf8Length measures the character at i, and a
 * length of 0 means the byte there is handled alone. JsonPathMembers builds on JsonString and adds
 * the exact bytes where U+FFFD would lose them.
 */
#include "DisplayText.h"

#include <cstdio>

#include "UserText.h"
#include "Utf8Validation.h"

namespace quennow {
namespace {

// The code point of the well-formed UTF-8 character s[0..length).
char32_t Utf8CodePoint(const unsigned char* s, std::size_t length) {
  // Indexed by length: the mask strips the length marker from the lead byte. E2 80 AE has length
  // 3, so E2 gives 2, then 0x80, then 0x202E.
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = s[0] & kLeadBits[length];
  for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (s[k] & 0x3F);
  return c;
}

void AppendHex(std::string& out, unsigned char b) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(b));
  out += hex;
}

void AppendUnicodeEscape(std::string& out, unsigned code) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", code);
  out += escape;
}

// U+0080..U+009F: C2 80..C2 9F.
bool IsC1Control(const unsigned char* c) { return c[0] == 0xC2 && c[1] < 0xA0; }

}  // namespace

std::string EscapeForDisplay(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = StrictUtf8Length(s, i, text.size());
    // Must come before the last branch, which would copy these two well-formed bytes raw. U+009B
    // becomes \xC2\x9B.
    if (length == 2 && IsC1Control(s + i)) {
      AppendHex(out, s[i]);
      AppendHex(out, s[i + 1]);
      i += 2;
    } else if (length == 0 || s[i] < 0x20 || s[i] == 0x7F) {
      // Length 0 has to be caught here with a step of one byte; adding the length would leave i
      // where it is forever.
      AppendHex(out, s[i]);
      ++i;
    } else if (length > 1 && IsInvisibleCharacter(Utf8CodePoint(s + i, length))) {
      // A direction mark could turn the rest of the line around.
      // Appended piece by piece: "<" + text trips GCC 12's false -Wrestrict.
      out += '<';
      out += CharacterName(Utf8CodePoint(s + i, length));
      out += '>';
      i += length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string JsonString(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = StrictUtf8Length(s, i, text.size());
    if (length == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
      continue;
    }
    const unsigned char c = s[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      AppendUnicodeEscape(out, c);
    } else if (length == 2 && IsC1Control(s + i)) {
      // For C2 80..C2 9F the second byte equals the code point: C2 9B is U+009B.
      AppendUnicodeEscape(out, s[i + 1]);
    } else if (length == 3 && c == 0xE2 && s[i + 1] == 0x80 && (s[i + 2] == 0xA8 || s[i + 2] == 0xA9)) {
      AppendUnicodeEscape(out, s[i + 2] == 0xA8 ? 0x2028 : 0x2029);  // line and paragraph separators
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out + "\"";
}

std::string JsonPathMembers(std::string_view path) {
  std::string members = "\"path\":" + JsonString(path);
  if (CheckStrictUtf8(path.data(), path.size()).wellFormed) return members;
  members += ",\"path-bytes\":\"";
  for (const char c : path) {
    char hex[4];
    // Where char is signed, E9 without the inner cast would widen to FFFFFFE9 and be cut to FFF by
    // the buffer.
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    members += hex;
  }
  return members + "\"";
}

}  // namespace quennow
