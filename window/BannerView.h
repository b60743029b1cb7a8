#pragma once
// The banner strip along the window's bottom edge: a read-only rich-text view
// that never follows a link and never loads anything by itself. The page it
// shows is handed to it whole, so it cannot reach the network or read local
// files on behalf of a page.

#include <QTextBrowser>

namespace quennow {

class BannerView final : public QTextBrowser {
  Q_OBJECT

 public:
  explicit BannerView(QWidget* parent);

 protected:
  // Images, style sheets and frames a page refers to are not fetched.
  QVariant loadResource(int type, const QUrl& name) override;
};

}  // namespace quennow
