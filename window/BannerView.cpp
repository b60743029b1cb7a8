#include "BannerView.h"

namespace quennow {

BannerView::BannerView(QWidget* parent) : QTextBrowser(parent) {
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
  document()->setDocumentMargin(0);
}

QVariant BannerView::loadResource(int, const QUrl&) { return {}; }

}  // namespace quennow
