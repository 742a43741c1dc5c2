#pragma once
// A list of the plain files of one folder that match a pattern ("INV_*.TXT"), shown by name.
#include <QListWidget>
#include <string>

namespace tresk {

class FileList : public QListWidget {
  Q_OBJECT
 public:
  FileList(std::string pattern, QWidget* parent = nullptr);

  // Points the list at a folder (a Windows path ending in "\") and fills it; false, leaving the
  // list as it was, when the folder does not exist.
  bool setFolder(const std::string& folder);
  const std::string& folder() const { return folder_; }
  const std::string& pattern() const { return pattern_; }
  // Reads the folder again.
  void refresh();
  QStringList names() const;

 private:
  std::string pattern_;
  std::string folder_;
};

}  // namespace tresk
