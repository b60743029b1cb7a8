#include "DesktopFolders.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "Failure.h"

namespace quennow {

void DesktopFolders::ShowInFolder(const std::string& path) {
  // The row keeps the file system's bytes; Qt names files in its own form.
  const QFileInfo file(QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))));
  const QString folder = file.absolutePath();
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
    const QByteArray bytes = QFile::encodeName(folder);
    throw Failure("打不开文件夹：" + std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }
}

}  // namespace quennow
