#include "BannerView.h"

#include <QAbstractTextDocumentLayout>
#include <QNetworkRequest>
#include <exception>
#include <utility>

#include "BannerMarkup.h"
#include "Failure.h"

namespace quennow {
namespace {

// Qt keeps at most this much of a reply unread; past it the network waits
// for the strip to take what has come.
constexpr qint64 kReadBufferSize = 64 * 1024;

bool IsWebScheme(const QString& scheme) {
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QUrl CheckedAddress(const QString& address) {
  const QUrl url(address);
  if (!url.isValid() || !IsWebScheme(url.scheme()) || url.host().isEmpty()) {
    throw Failure("Invalid URL \"" + address.toStdString() + "\": not a valid http or https address");
  }
  return url;
}

}  // namespace

namespace banner_detail {

QVariant InertDocument::loadResource(int, const QUrl&) { return {}; }

QSizeF InertImages::intrinsicSize(QTextDocument*, int, const QTextFormat&) { return {0, 0}; }

void InertImages::drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&) {}

}  // namespace banner_detail

BannerView::BannerView(QWidget* parent, std::chrono::milliseconds transferTimeout)
    : QTextBrowser(parent), transferTimeout_(transferTimeout) {
  setDocument(&page_);
  page_.documentLayout()->registerHandler(QTextFormat::ImageObject, &images_);
  setReadOnly(true);
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setTextInteractionFlags(Qt::NoTextInteraction);
  setSearchPaths({});
  setUndoRedoEnabled(false);
  // It keeps its place in the tab order, but Tab moves on past it.
  setTabChangesFocus(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  page_.setDocumentMargin(0);
}

BannerView::~BannerView() {
  Drop();
  // The view must not outlive its document: it goes back to one of its own.
  setDocument(nullptr);
}

QVariant BannerView::loadResource(int, const QUrl&) { return {}; }

void BannerView::Navigate(const QString& address) {
  const QUrl url = CheckedAddress(address);
  Drop();
  scheme_ = url.scheme();
  redirectsLeft_ = kBannerMaxRedirects;
  Get(url);
}

void BannerView::Get(const QUrl& url) {
  QNetworkRequest request(url);
  // Redirects are followed here, not by Qt, so that each is checked before
  // anything is sent to its target.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(static_cast<int>(transferTimeout_.count()));
  body_.clear();
  tooLarge_ = false;

  QNetworkReply* reply = network_.get(request);
  reply_ = reply;
  reply->setReadBufferSize(kReadBufferSize);
  // Each slot deals with its own reply only: one that Drop gave up on is
  // disconnected before it is aborted.
  connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { Guarded([&] { CheckAnnouncedSize(*reply); }); });
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] { Guarded([&] { Receive(*reply); }); });
  connect(reply, &QNetworkReply::finished, this, [this, reply] { Guarded([&] { Finish(*reply); }); });
}

template <class Step>
void BannerView::Guarded(Step step) noexcept {
  try {
    step();
  } catch (const std::exception&) {
    // Out of memory while taking or copying the page: as if it never came.
    // The strip is nothing the user asked for, so there is nothing to report.
    Drop();
  }
}

void BannerView::CheckAnnouncedSize(QNetworkReply& reply) {
  const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
  if (length.isValid() && length.toLongLong() > kBannerMaxBytes) {
    tooLarge_ = true;
    reply.abort();
  }
}

void BannerView::Receive(QNetworkReply& reply) {
  const qint64 arrived = reply.bytesAvailable();
  if (body_.size() + arrived > kBannerMaxBytes) {
    tooLarge_ = true;
    reply.abort();
    return;
  }
  body_ += reply.read(arrived);
}

void BannerView::Finish(QNetworkReply& reply) {
  reply.disconnect(this);
  reply.deleteLater();
  reply_ = nullptr;
  const QByteArray body = std::exchange(body_, {});
  if (tooLarge_ || reply.error() != QNetworkReply::NoError) return;
  const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (IsRedirectStatus(status)) {
    FollowRedirect(reply);
    return;
  }
  // Any other answer that is not 2xx (an error page above all) is not the
  // banner, whatever its body: the strip stays where it is.
  if (!IsBannerStatus(status)) return;
  if (body.size() + reply.bytesAvailable() > kBannerMaxBytes) return;
  Show(body + reply.readAll(), reply.rawHeader("Content-Type"));
  emit DocumentComplete();
}

void BannerView::FollowRedirect(const QNetworkReply& reply) {
  const QUrl target = reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
  if (!target.isValid() || redirectsLeft_ <= 0) return;
  const QUrl next = reply.url().resolved(target);
  if (!next.isValid() || next.scheme() != scheme_ || next.host().isEmpty()) return;
  --redirectsLeft_;
  Get(next);
}

void BannerView::Show(const QByteArray& body, const QByteArray& contentType) {
  setHtml(SafeBannerHtml(DecodeBannerPage(body, contentType)));
}

void BannerView::Drop() {
  if (QNetworkReply* reply = reply_.data()) {
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
  reply_ = nullptr;
  body_.clear();
}

}  // namespace quennow
