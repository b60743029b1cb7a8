#include "Unit1.h"

#include <QGuiApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>
#include <array>
#include <string_view>

#include "AppTexts.h"
#include "DesktopFolders.h"
#include "ErrorGuard.h"
#include "FixedSizeHints.h"
#include "FormGeometry.h"
#include "ProgramIcon.h"
#include "WindowPlacement.h"

namespace quennow {
namespace {

// Rows as tall as a report list's at this font: text plus a little air.
constexpr int kListRowHeight = 17;

QFont WindowFont() {
  QFont font;
  // Tahoma where it is installed; otherwise a family that has both Latin and
  // Chinese glyphs, so the labels render in one face at this small size.
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("WenQuanYi Micro Hei")});
  font.setPixelSize(kFontPixels);
  return font;
}

void Place(QWidget& widget, const char* name, int left, int top, int width, int height) {
  widget.setObjectName(QString::fromLatin1(name));
  widget.setGeometry(left, top, width, height);
}

FolderOpener& DesktopFolderOpener() {
  static DesktopFolders folders;
  return folders;
}

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::u16string Utf16Of(const QString& text) {
  return std::u16string(QStringView(text).utf16(), static_cast<std::size_t>(text.size()));
}

}  // namespace

TForm1::TForm1(const AnsiCodePage& page, UserDialogs& dialogs, const std::vector<std::string>& commandLineFiles,
               const BannerSource& banner, SystemCalls& sys, FolderOpener* folders)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      page_(page),
      dialogs_(dialogs),
      sys_(sys),
      folders_(folders != nullptr ? *folders : DesktopFolderOpener()),
      bannerAddress_(banner.address),
      Button1(this),
      m_delall(this),
      m_del(this),
      Button6(this),
      m_list(this),
      WebBrowser1(this, banner.transferTimeout),
      Label1(this),
      ComboBox1(this),
      Label2(this),
      Label3(this),
      Edit1(this),
      Edit2(this),
      m_listMenu(this) {
  BuildControls();
  RunGuarded(dialogs_, [&] { FormCreate(commandLineFiles); });
}

void TForm1::BuildControls() {
  setObjectName(QStringLiteral("Form1"));
  // The trailing blank is part of the caption.
  setWindowTitle(FromUtf8(kWindowCaption));
  setWindowIcon(ProgramIcon());
  setFixedSize(kClientWidth, kClientHeight);
  setFont(WindowFont());

  Place(Label2, "Label2", 8, 8, 48, 13);
  Label2.setText(FromUtf8(kSearchLabel));
  Place(Edit1, "Edit1", 55, 5, 153, 21);
  Place(Label3, "Label3", 216, 8, 72, 13);
  Label3.setText(FromUtf8(kReplacementLabel));
  Place(Edit2, "Edit2", 288, 5, 153, 21);

  Place(m_list, "m_list", 7, 29, 434, 240);
  m_list.setModel(&rows_);
  m_list.setSelectionBehavior(QAbstractItemView::SelectRows);
  // Several rows with Ctrl and Shift, for the list's menu and Delete.
  m_list.setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list.setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list.setSortingEnabled(false);
  m_list.setShowGrid(true);
  m_list.setWordWrap(false);
  m_list.setCornerButtonEnabled(false);
  // Tab leaves the list for the next control instead of walking its cells.
  m_list.setTabKeyNavigation(false);
  m_list.verticalHeader()->hide();
  m_list.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_list.verticalHeader()->setDefaultSectionSize(kListRowHeight);
  QHeaderView& header = *m_list.horizontalHeader();
  header.setStretchLastSection(false);
  header.setSectionsClickable(false);
  header.setHighlightSections(false);
  header.setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_list.setColumnWidth(FileListModel::ColumnPath, kPathColumnWidth);
  m_list.setColumnWidth(FileListModel::ColumnStatus, kStatusColumnWidth);
  // The selected row stays highlighted while the buttons have the focus, so
  // that repeated presses of "删除" show which row goes next.
  QPalette listPalette = m_list.palette();
  for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
    listPalette.setColor(QPalette::Inactive, role, listPalette.color(QPalette::Active, role));
  }
  m_list.setPalette(listPalette);

  Place(Label1, "Label1", 8, 276, 60, 13);
  Label1.setText(FromUtf8(kFormatLabel));
  Place(ComboBox1, "ComboBox1", 67, 272, 119, 21);
  // The item positions are the ExportFormat values.
  for (std::size_t item = 0; item < std::size(kExportFormatItems); ++item) {
    ComboBox1.addItem(FromUtf8(ExportFormatItem(item, page_.Number())));
  }
  ComboBox1.setCurrentIndex(static_cast<int>(ExportFormat::ExportKeep));

  Place(Button6, "Button6", 191, 271, 54, 26);
  Button6.setText(FromUtf8(kImportButton));
  Place(m_del, "m_del", 247, 271, 54, 26);
  m_del.setText(FromUtf8(kDeleteButton));
  Place(m_delall, "m_delall", 303, 271, 54, 26);
  m_delall.setText(FromUtf8(kClearButton));
  Place(Button1, "Button1", 359, 271, 82, 26);
  Button1.setText(FromUtf8(kStartButton));
  QFont boldFont = WindowFont();
  boldFont.setBold(true);
  Button1.setFont(boldFont);
  QPalette redText = Button1.palette();
  // Red while it can be pressed; greyed like the others during a run.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    redText.setColor(group, QPalette::ButtonText, Qt::red);
  }
  Button1.setPalette(redText);

  Place(WebBrowser1, "WebBrowser1", kBannerLeft, kBannerShownTop, kBannerWidth, kBannerHeight);

  QWidget::setTabOrder(&Button1, &m_delall);
  QWidget::setTabOrder(&m_delall, &m_del);
  QWidget::setTabOrder(&m_del, &Button6);
  QWidget::setTabOrder(&Button6, &m_list);
  QWidget::setTabOrder(&m_list, &WebBrowser1);
  QWidget::setTabOrder(&WebBrowser1, &ComboBox1);
  QWidget::setTabOrder(&ComboBox1, &Edit1);
  QWidget::setTabOrder(&Edit1, &Edit2);
  Button1.setFocus();

  OnClick(Button1, [this] { Button1Click(); });
  OnClick(Button6, [this] { Button6Click(); });
  OnClick(m_del, [this] { m_delClick(); });
  OnClick(m_delall, [this] { m_delallClick(); });
  m_list.SetDropHandler([this](const std::vector<std::string>& dropped) {
    RunGuarded(dialogs_, [this, &dropped] { m_listDragDrop(dropped); });
  });
  connect(&m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    RunGuarded(dialogs_, [this, row = index.row()] { m_listDblClick(row); });
  });
  m_listMenu.setObjectName(QStringLiteral("m_listMenu"));
  for (const RowMenuItem item : {RowMenuItem::MenuRestore, RowMenuItem::MenuOpenFolder, RowMenuItem::MenuRemove}) {
    connect(m_listMenu.addAction(FromUtf8(RowMenuText(item))), &QAction::triggered, this,
            [this, item] { RunGuarded(dialogs_, [this, item] { m_listMenuChosen(item); }); });
  }
  connect(&m_list, &FileListView::RowMenuRequested, this, [this](QPoint at) { m_listMenuPopup(at); });
  connect(&m_list, &FileListView::DeleteRequested, this, [this] { m_listDeleteKey(); });
  connect(&WebBrowser1, &BannerView::DocumentComplete, this,
          [this] { RunGuarded(dialogs_, [this] { WebBrowser1DocumentComplete(); }); });
}

template <class Handler>
void TForm1::OnClick(QPushButton& button, Handler handler) {
  connect(&button, &QPushButton::clicked, this, [this, handler] { RunGuarded(dialogs_, handler); });
}

void TForm1::showEvent(QShowEvent* event) {
  // The native window exists now and is not mapped yet: the window manager
  // reads the hints when it maps it.
  DeclareFixedSize(*this);
  QWidget::showEvent(event);
}

void TForm1::FormCreate(const std::vector<std::string>& commandLineFiles) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The whole screen, not its work area. The outer size is what the
    // platform knows before the window is first shown: on X11 a window
    // manager adds its frame only later, so there the window opens off true
    // centre by half the frame's size.
    const QSize screenSize = screen->geometry().size();
    const QSize outer = frameGeometry().size();
    const ScreenPoint at = CentredPlacement(screenSize.width(), screenSize.height(), outer.width(), outer.height());
    move(at.left, at.top);
  }
  // Parked above the client area until its page has loaded, and parked
  // before the page is asked for, so that no page can find it elsewhere.
  WebBrowser1.move(WebBrowser1.x(), kBannerParkedTop);
  // Returns at once. An address the strip refuses ends FormCreate here: the
  // error box shows it and the command-line files are not listed.
  WebBrowser1.Navigate(bannerAddress_);
  for (const std::string& path : commandLineFiles) AddFileRow(path);
}

void TForm1::WebBrowser1DocumentComplete() {
  WebBrowser1.move(WebBrowser1.x(), BannerTopAfterDocumentComplete(WebBrowser1.y()));
}

void TForm1::AddFileRow(std::string path) { rows_.Append(std::move(path)); }

void TForm1::Button1Click() {
  run_.Start(page_, {Utf16Of(Edit1.text()), Utf16Of(Edit2.text()), ComboBox1.currentIndex()}, sys_);
}

void TForm1::PostDeliver() {
  // Called on the run's thread: a queued call brings the delivery to the
  // window's thread, where the run reads its report.
  QMetaObject::invokeMethod(
      this, [this] { RunGuarded(dialogs_, [this] { run_.Deliver(); }); }, Qt::QueuedConnection);
}

void TForm1::RunStateChanged(bool running) {
  for (QPushButton* button : {&Button1, &Button6, &m_del, &m_delall}) button->setEnabled(!running);
  // The list still scrolls; it only takes no drops.
  m_list.viewport()->setAcceptDrops(!running);
  if (!running && closeAfterRun_) close();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && run_.Running()) {
    RunGuarded(dialogs_, [this] { run_.AskToStop(); });
    return;
  }
  QWidget::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!run_.Running()) {
    QWidget::closeEvent(event);
    return;
  }
  // The window stays until the run has stopped at a file's end.
  event->ignore();
  RunGuarded(dialogs_, [this] { closeAfterRun_ = run_.AskToStop() || closeAfterRun_; });
}

void TForm1::ShowRow(std::size_t row) {
  m_list.scrollTo(rows_.index(static_cast<int>(row), FileListModel::ColumnPath));
}

void TForm1::Button6Click() { ImportFiles(*this, dialogs_); }

void TForm1::m_listDragDrop(const std::vector<std::string>& dropped) {
  // The rows of a run stay as they are until it ends.
  if (run_.Running()) return;
  AddDroppedFiles(*this, dialogs_, dropped);
}

void TForm1::m_listDblClick(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= Rows().Count()) return;
  if (Rows().Status(static_cast<std::size_t>(row)) != RowStatus::StatusFailed) return;
  dialogs_.Error(Rows().Reason(static_cast<std::size_t>(row)));
}

void TForm1::m_listMenuPopup(QPoint globalPosition) {
  const std::array<bool, kRowMenuSize> enabled = RowMenuEnabled(*this, run_.Running());
  // Over no selected row there is nothing to act on.
  if (!enabled[static_cast<std::size_t>(RowMenuItem::MenuOpenFolder)]) return;
  const QList<QAction*> actions = m_listMenu.actions();
  for (std::size_t item = 0; item < kRowMenuSize; ++item) actions[static_cast<qsizetype>(item)]->setEnabled(enabled[item]);
  // Not exec(): the menu does not hold the caller, and the run's deliveries
  // go on while it is open.
  m_listMenu.popup(globalPosition);
}

void TForm1::m_listMenuChosen(RowMenuItem item) {
  ChooseRowMenuItem(item, run_.Running(), *this, dialogs_, sys_, folders_);
}

void TForm1::m_listDeleteKey() {
  if (run_.Running()) return;
  RemoveSelectedRows(*this);
}

void TForm1::m_delClick() { DeleteSelectedRow(*this, dialogs_); }

void TForm1::m_delallClick() { ClearAllRows(*this, dialogs_); }

std::vector<std::size_t> TForm1::SelectedPositions() const {
  std::vector<std::size_t> rows;
  for (const QModelIndex& index : m_list.selectionModel()->selectedRows()) {
    rows.push_back(static_cast<std::size_t>(index.row()));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TForm1::SelectPosition(int position) {
  QItemSelectionModel& selection = *m_list.selectionModel();
  if (position < 0) {
    selection.clearSelection();
  } else {
    selection.select(rows_.index(position, FileListModel::ColumnPath),
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

}  // namespace quennow
