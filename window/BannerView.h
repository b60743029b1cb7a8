#pragma once
// The banner strip along the window's bottom edge: a read-only rich-text view
// that loads one page over http or https in the background and reports when
// the page stands in it.
//
// The page is untrusted. It runs no scripts (the view has none), its links
// lead nowhere, and nothing it refers to is fetched: not from the network,
// not from the disk. What arrives is capped in size and time, and only a
// small, flat copy of it reaches Qt's rich-text engine (BannerMarkup.h).

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <chrono>

#include "BannerRules.h"

namespace quennow {

namespace banner_detail {

// The strip's document: it loads no resource of any kind. The plain
// QTextDocument falls back to reading local files when its view returns
// nothing for a name.
class InertDocument final : public QTextDocument {
  Q_OBJECT

 public:
  using QTextDocument::QTextDocument;

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

// Stands in for Qt's image handler, which loads an <img> straight from the
// disk when no resource answers for it: images take no room and draw nothing.
class InertImages final : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)

 public:
  using QObject::QObject;
  QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                  const QTextFormat& format) override;
};

}  // namespace banner_detail

class BannerView final : public QTextBrowser {
  Q_OBJECT

 public:
  // `transferTimeout`: how long a request may go without any data moving
  // before it is given up.
  BannerView(QWidget* parent, std::chrono::milliseconds transferTimeout);
  ~BannerView() override;
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  // Starts loading `address` in the background and returns at once; a load
  // still under way is dropped. Throws Failure, and requests nothing, when
  // `address` is not a valid http or https URL with a host. The request
  // carries the address alone: no headers, no body of our own.
  void Navigate(const QString& address);

  // True from Navigate until its answer has been dealt with, shown or not.
  bool Busy() const { return !reply_.isNull(); }

 signals:
  // A page has arrived and now stands in the view. Only a complete 2xx answer
  // within the size cap counts; errors, error pages, timeouts and refused
  // redirects end the load without it.
  void DocumentComplete();

 protected:
  // Images, style sheets and pages a page refers to are not fetched.
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  // Runs one step of a load for a slot; a step that fails ends the load.
  template <class Step>
  void Guarded(Step step) noexcept;
  void Get(const QUrl& url);
  void CheckAnnouncedSize(QNetworkReply& reply);
  void Receive(QNetworkReply& reply);
  void Finish(QNetworkReply& reply);
  void FollowRedirect(const QNetworkReply& reply);
  void Drop();
  void Show(const QByteArray& body, const QByteArray& contentType);

  const std::chrono::milliseconds transferTimeout_;
  banner_detail::InertDocument page_;
  banner_detail::InertImages images_;
  QNetworkAccessManager network_;
  QPointer<QNetworkReply> reply_;
  QString scheme_;  // of the address asked for; redirects keep to it
  int redirectsLeft_ = 0;
  QByteArray body_;
  bool tooLarge_ = false;
};

}  // namespace quennow
