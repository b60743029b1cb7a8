#pragma once
// The banner strip's place and the limits on what it loads, the same for
// every front end.

#include <chrono>
#include <cstdint>

namespace quennow {

// BannerUrl: the maker's page that the banner strip shows.
inline constexpr char kBannerUrl[] = "http://www.quennow.com/soft/quennow/";

// The strip's bounds as laid out, along the bottom edge of the client area.
inline constexpr int kBannerLeft = 7;
inline constexpr int kBannerWidth = 434;
inline constexpr int kBannerHeight = 14;
// Its tops: shown (the same as laid out), parked above the client area while
// its page loads, and the line below which a completed document no longer
// moves it.
inline constexpr int kBannerShownTop = 299;
inline constexpr int kBannerParkedTop = -50;
inline constexpr int kBannerShowThreshold = 50;

// Where a completed document leaves a strip whose top is `top`: a parked
// strip comes into view, one already in view stays. Any number of
// completions may arrive (one per frame); the first brings the strip in.
constexpr int BannerTopAfterDocumentComplete(int top) {
  return top < kBannerShowThreshold ? kBannerShownTop : top;
}

// The most a page may weigh. More is not a banner: the download stops and the
// page counts as not loaded.
inline constexpr std::int64_t kBannerMaxBytes = std::int64_t{1} << 20;

// Redirects the strip follows for one page, each to the scheme it started
// with: a moved page still arrives, an http page is never swapped for https
// (or back), and a loop ends.
inline constexpr int kBannerMaxRedirects = 3;

// How long the banner's download may stall before it is given up.
inline constexpr std::chrono::milliseconds kBannerTransferTimeout{10'000};

// Only a complete answer with one of these statuses is the banner; an error
// page is not, whatever its body.
constexpr bool IsBannerStatus(int status) { return status >= 200 && status <= 299; }
constexpr bool IsRedirectStatus(int status) { return status >= 300 && status <= 399; }

}  // namespace quennow
