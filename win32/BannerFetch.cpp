/*
 * Fetches a banner page over HTTP or HTTPS in the background and posts its plain text to a window.
 * StartBannerFetch checks the address on the caller's thread, then starts a detached thread that
 * runs FetchBannerText. That function follows redirects itself, reads the body up to a size limit,
 * decodes it by its charset and passes it through the banner filter. Once the thread runs, a
 * failure of any kind means that no message is posted. The thread shares no data with the caller,
 * as it holds copies of its arguments.
 */
#include "BannerFetch.h"

#include <winhttp.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "BannerFilter.h"
#include "BannerRules.h"
#include "Failure.h"
#include "WideText.h"

namespace quennow {
namespace {

// Lets unique_ptr close WinHTTP handles on every return path; it does not call the closer for a
// null handle.
struct InternetCloser {
  void operator()(void* handle) const noexcept { ::WinHttpCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetCloser>;

struct Address {
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring path;  // with its query
};

// Accepts http and https addresses with a host, and gives nullopt for the rest. It serves both the
// first address and each redirect target, so the same checks hold for both.
std::optional<Address> Parse(const std::wstring& url) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 with a null pointer asks WinHttpCrackUrl to point into url instead of copying.
  // The parts are therefore not NUL-terminated and must be copied below by pointer and length.
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!::WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return std::nullopt;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return std::nullopt;
  if (parts.lpszHostName == nullptr || parts.dwHostNameLength == 0) return std::nullopt;
  Address address;
  address.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  // When the URL names no port, WinHTTP fills in the scheme's default, 80 or 443.
  address.port = parts.nPort;
  if (parts.lpszUrlPath != nullptr) address.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (parts.lpszExtraInfo != nullptr) address.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (address.path.empty()) address.path = L"/";
  return address;
}

std::wstring Origin(const Address& address) {
  return std::wstring(address.secure ? L"https://" : L"http://") + address.host + L":" +
         std::to_wstring(address.port);
}

// Where a Location header leads from `from`: absolute, scheme-relative,
// host-relative or relative to the current folder.
std::wstring Resolve(const Address& from, const std::wstring& location) {
  if (location.find(L"://") != std::wstring::npos) return location;
  if (location.starts_with(L"//")) return std::wstring(from.secure ? L"https:" : L"http:") + location;
  if (location.starts_with(L"/")) return Origin(from) + location;
  // The query is cut off first because it may hold slashes of its own. From "/a/b?x=/c", the
  // location "d" leads to "/a/b", then the folder "/a/", then "/a/d".
  const std::wstring path = from.path.substr(0, from.path.find(L'?'));
  return Origin(from) + path.substr(0, path.rfind(L'/') + 1) + location;
}

// Asks twice: the first call has no buffer and is expected to fail with the size needed, in bytes.
// Any other error, such as a header that is absent, gives nullopt.
std::optional<std::wstring> Header(HINTERNET request, DWORD which) {
  DWORD size = 0;
  ::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                        WINHTTP_NO_HEADER_INDEX);
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  // On success the size no longer counts the terminating NUL, so this trims it from the value.
  value.resize(size / sizeof(wchar_t));
  return value;
}

// The Windows code page for a charset name; UTF-8 for a name it does not
// know, as a browser without a better guess would.
UINT CodePageOf(std::string name) {
  // Lowers ASCII letters only, so the result does not depend on the locale; the table's names must
  // be in lower case to match.
  std::transform(name.begin(), name.end(), name.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  struct Known {
    const char* name;
    UINT codePage;
  };
  static constexpr Known kKnown[] = {
      {"gbk", 936},          {"gb2312", 936},      {"x-gbk", 936},       {"cp936", 936},     {"windows-936", 936},
      {"gb18030", 54936},    {"big5", 950},        {"shift_jis", 932},   {"sjis", 932},      {"euc-kr", 949},
      {"iso-8859-1", 1252},  {"latin1", 1252},     {"windows-1252", 1252}, {"us-ascii", 1252},
      {"utf-16le", 1200},    {"utf-16", 1200},     {"utf-16be", 1201}};
  for (const Known& known : kKnown) {
    if (name == known.name) return known.codePage;
  }
  return CP_UTF8;
}

// The charset in the Content-Type header goes before one named in the page. When neither gives
// one, the empty name makes CodePageOf choose UTF-8.
std::u16string Decode(const std::string& body, const std::string& contentType) {
  std::string charset = BannerCharsetOf(contentType);
  if (charset.empty()) charset = BannerCharsetInPage(body);
  const UINT codePage = CodePageOf(charset);
  std::string_view bytes(body);
  // MultiByteToWideChar does not convert from 1200 or 1201, so UTF-16 is put together by hand. The
  // bytes 41 00 under 1200 and 00 41 under 1201 both give 0x0041; an odd last byte is dropped.
  if (codePage == 1200 || codePage == 1201) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) bytes.remove_prefix(2);
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const auto a = static_cast<unsigned char>(bytes[i]);
      const auto b = static_cast<unsigned char>(bytes[i + 1]);
      units += static_cast<char16_t>(codePage == 1200 ? a | (b << 8) : (a << 8) | b);
    }
    return units;
  }
  // The byte order mark would otherwise become a U+FEFF character at the start of the text.
  if (codePage == CP_UTF8 && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // MultiByteToWideChar treats a length of 0 as an error, so an empty page is answered here.
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  // The first call only measures. With flags 0, invalid bytes do not make the conversion fail.
  const int needed = ::MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  ::MultiByteToWideChar(codePage, 0, bytes.data(), length, wide.data(), needed);
  return Units(wide);
}

// The banner's text, or nothing when the page does not arrive within the
// limits. Runs on a thread of its own.
std::optional<std::u16string> FetchBannerText(const std::wstring& url) {
  // Declared before the connection and request handles, so it is closed after them.
  InternetHandle session(::WinHttpOpen(L"Quennow/1.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                       WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return std::nullopt;
  // The same limit is set separately for resolving, connecting, sending and receiving; it is not a
  // limit on the whole fetch.
  const int timeout = static_cast<int>(kBannerTransferTimeout.count());
  ::WinHttpSetTimeouts(session.get(), timeout, timeout, timeout, timeout);

  std::optional<Address> address = Parse(url);
  if (!address) return std::nullopt;
  // Keeps the first address's scheme: a redirect may lead neither from https to http nor from http
  // to https.
  const bool secure = address->secure;
  // The counter falls with each redirect followed, so a limit of 3 would allow up to 4 requests.
  for (int redirectsLeft = kBannerMaxRedirects;; --redirectsLeft) {
    InternetHandle connection(::WinHttpConnect(session.get(), address->host.c_str(), address->port, 0));
    if (!connection) return std::nullopt;
    InternetHandle request(::WinHttpOpenRequest(connection.get(), L"GET", address->path.c_str(), nullptr,
                                                WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                address->secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request) return std::nullopt;
    // Redirects are followed here, so that each is checked before anything
    // is sent to its target.
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    ::WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    if (!::WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !::WinHttpReceiveResponse(request.get(), nullptr)) {
      return std::nullopt;
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
      return std::nullopt;
    }
    if (IsRedirectStatus(static_cast<int>(status))) {
      const std::optional<std::wstring> location = Header(request.get(), WINHTTP_QUERY_LOCATION);
      if (!location || redirectsLeft <= 0) return std::nullopt;
      // Resolved against the address just requested, not the first one, so relative redirects work
      // along a chain.
      address = Parse(Resolve(*address, *location));
      if (!address || address->secure != secure) return std::nullopt;
      continue;
    }
    if (!IsBannerStatus(static_cast<int>(status))) return std::nullopt;

    std::string body;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
      DWORD read = 0;
      if (!::WinHttpReadData(request.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &read)) return std::nullopt;
      // A successful read of 0 bytes marks the end of the body.
      if (read == 0) break;
      // Checked before appending, so the body never grows past the limit; a page that is too long
      // is dropped whole, not cut short.
      if (static_cast<std::int64_t>(body.size() + read) > kBannerMaxBytes) return std::nullopt;
      body.append(chunk.data(), read);
    }
    const std::string contentType = Utf8Of(Header(request.get(), WINHTTP_QUERY_CONTENT_TYPE).value_or(L""));
    return BannerPlainText(SafeBannerHtml(Decode(body, contentType)));
  }
}

}  // namespace

void StartBannerFetch(HWND window, UINT message, const std::wstring& address) {
  // Parsed here only for the check, so that a bad address throws to the caller; the thread parses
  // it again.
  if (!Parse(address)) {
    throw Failure("Invalid URL \"" + Utf8Of(address) + "\": not a valid http or https address");
  }
  // Captured by value because the detached thread can outlive this call and the caller's string.
  std::thread([window, message, address] {
    try {
      std::optional<std::u16string> text = FetchBannerText(address);
      if (!text) return;
      // Put on the heap because the window may handle the message after this thread has ended.
      auto owned = std::make_unique<std::u16string>(std::move(*text));
      // The window takes the text when the message arrives; a window that is
      // gone takes nothing, and the text goes with this thread.
      if (::PostMessageW(window, message, 0, reinterpret_cast<LPARAM>(owned.get()))) owned.release();
    } catch (...) {
      // Out of memory while taking the page: as if it never came. The strip
      // is nothing the user asked for, so there is nothing to report.
    }
  }).detach();
}

}  // namespace quennow
