/*
 * Maps a sound alias to a theme name, looks for that sound's file in the data folders and hands it
 * to a player program. playSystemSound runs these steps in order and returns false at the first
 * that yields nothing; an empty name or path is the "not found" signal between them. The
 * environment is read anew on each call, so a changed variable takes effect at once.
 */
#include "platform/system_sound.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace platform {
namespace {

std::vector<std::filesystem::path> dataFolders() {
  std::vector<std::filesystem::path> folders;
  // Folder order is search order. A variable set to "" counts as unset here and for XDG_DATA_DIRS
  // below.
  if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home) {
    folders.emplace_back(home);
  } else if (const char* user = std::getenv("HOME"); user && *user) {
    folders.emplace_back(std::filesystem::path(user) / ".local/share");
  }
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::istringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
  for (std::string folder; std::getline(list, folder, ':');)
    if (!folder.empty()) folders.emplace_back(folder);
  return folders;
}

std::filesystem::path soundFile(std::string_view name) {
  for (const auto& folder : dataFolders()) {
    for (const char* extension : {".oga", ".ogg", ".wav"}) {
      std::error_code ec;
      auto file = folder / "sounds/freedesktop/stereo" / (std::string(name) + extension);
      // With the error_code form, a folder that can't be read counts as having no such file
      // instead of throwing.
      if (std::filesystem::is_regular_file(file, ec)) return file;
    }
  }
  return {};
}

}  // namespace

std::string_view soundThemeName(std::string_view alias) {
  if (alias == "SystemExclamation") return "dialog-warning";
  if (alias == "SystemHand") return "dialog-error";
  if (alias == "SystemAsterisk") return "dialog-information";
  if (alias == "SystemQuestion") return "dialog-question";
  if (alias == "SystemDefault") return "bell";
  return {};
}

bool playSystemSound(std::string_view alias) {
  const std::string_view name = soundThemeName(alias);
  if (name.empty()) return false;
  const std::filesystem::path file = soundFile(name);
  if (file.empty()) return false;
  std::vector<QString> players = {"paplay", "pw-play"};
  if (file.extension() == ".wav") players.emplace_back("aplay");
  for (const QString& player : players) {
    const QString program = QStandardPaths::findExecutable(player);
    if (program.isEmpty()) continue;
    // Detached: the player ends by itself and is never waited for.
    QStringList arguments{QString::fromStdString(file.string())};
    if (player == "aplay") arguments.prepend("-q");
    // A player that fails to start is passed over for the next one.
    if (QProcess::startDetached(program, arguments)) return true;
  }
  return false;
}

void messageBeep() {
  // The cast gives null when there is no application object or it isn't a QApplication; then
  // nothing happens.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

}  // namespace platform
