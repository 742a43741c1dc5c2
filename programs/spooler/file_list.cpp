/*
 * Fills a list widget with the names of matching files: setFolder() stores a folder that exists,
 * and refresh() rereads it, rebuilding the rows only when the names or their order differ.
 */
#include "programs/spooler/file_list.h"

#include "platform/files.h"

namespace tresk {

FileList::FileList(std::string pattern, QWidget* parent)
    : QListWidget(parent), pattern_(std::move(pattern)) {
  setSelectionMode(QAbstractItemView::SingleSelection);
}

bool FileList::setFolder(const std::string& folder) {
  if (!platform::folderExists(folder)) return false;
  folder_ = folder;
  refresh();
  return true;
}

void FileList::refresh() {
  if (folder_.empty()) return;
  QStringList now;
  // Folder and pattern are joined with nothing between, so the folder must end in a backslash:
  // "C:\in\" and "INV_*.TXT" give "C:\in\INV_*.TXT".
  for (const auto& e : platform::findFiles(folder_ + pattern_, platform::kAttrNormal))
    now << QString::fromStdString(e.name);
  if (now == names()) return;  // keeps the scroll position and selection of an unchanged list
  clear();
  addItems(now);
}

QStringList FileList::names() const {
  QStringList out;
  for (int i = 0; i < count(); ++i) out << item(i)->text();
  return out;
}

}  // namespace tresk
