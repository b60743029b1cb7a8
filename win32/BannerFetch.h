#pragma once
// The banner strip's page, fetched in the background with WinHTTP under the
// same limits as the Linux strip (BannerRules.h): http or https only, at most
// kBannerMaxBytes, kBannerMaxRedirects redirects each keeping its scheme,
// only a 2xx answer, and no step stalled longer than kBannerTransferTimeout.
// The page never reaches anything that draws: only the text of its filtered
// copy (BannerFilter.h) comes back.

#include <windows.h>

#include <string>

namespace quennow {

// Starts fetching `address` and returns at once. When the page has arrived
// whole, posts `message` to `window` with, as its LPARAM, a
// std::u16string* holding the text to show, which the window then owns.
// Nothing is posted for a page that fails in any way. Throws Failure, and
// fetches nothing, when `address` is not an http or https URL with a host.
void StartBannerFetch(HWND window, UINT message, const std::wstring& address);

}  // namespace quennow
