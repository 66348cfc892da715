/*
 * Answers the file chooser's questions about drives and folders through Qt and keeps no state of
 * its own between calls. The drive string of a DriveEntry links the methods: Drives hands it out,
 * DriveFolder turns it into a folder that can be read, and DriveOf finds it again from a folder.
 */
#include "chooser/qt_chooser_file_system.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

namespace kv {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

std::string Native(const QString& path) {
  return QDir::toNativeSeparators(path).toStdString();
}

// The entries of a folder that are folders (links to folders included) or regular files. QDir
// lists a link to a device or a terminal among the folders; what it points to decides here.
std::vector<std::string> Names(const std::string& folder, QDir::Filters filters, bool folders) {
  std::vector<std::string> names;
  // QDir takes an empty path for the current directory, so without this test an empty folder would
  // list that one.
  if (folder.empty()) {
    return names;
  }
  const QDir dir(Q(folder));
  for (const QFileInfo& info : dir.entryInfoList(filters, QDir::Name | QDir::IgnoreCase)) {
    if (folders ? info.isDir() : info.isFile()) {
      names.push_back(info.fileName().toStdString());
    }
  }
  return names;
}

// Compares whole path parts: "/media/ab" begins with "/media/a", but its character at index 8 is
// 'b' and not '/', so it does not count. "/" needs its own case, as the general test would look
// for a '/' at index 1 and refuse "/home".
bool IsUnder(const std::string& folder, const std::string& root) {
  if (root == "/") {
    return !folder.empty() && folder[0] == '/';
  }
  return folder.compare(0, root.size(), root) == 0 &&
         (folder.size() == root.size() || folder[root.size()] == '/');
}

}  // namespace

std::vector<DriveEntry> QtChooserFileSystem::Drives() {
  std::vector<DriveEntry> drives;
#ifdef Q_OS_WIN
  // The mounted volumes that have a drive letter, in the letters' order.
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const std::string root = Native(volume.rootPath());
    if (!volume.isValid() || root.size() < 2 || root[1] != ':') {
      continue;
    }
    const std::string letter = root.substr(0, 2);
    std::string label = letter;
    if (!volume.name().isEmpty()) {
      label += " [" + volume.name().toStdString() + "]";
    }
    drives.push_back({letter, label});
  }
  std::sort(drives.begin(), drives.end(),
            [](const DriveEntry& a, const DriveEntry& b) { return a.drive < b.drive; });
#else
  // The root is added without the device test below, so the list is never empty; the loop skips it
  // to avoid a second entry.
  drives.push_back({"/", "/"});
  std::vector<DriveEntry> volumes;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const std::string root = volume.rootPath().toStdString();
    // Only volumes on a device; the kernel's own file systems are no drives for a person.
    if (root == "/" || !volume.isValid() || !volume.device().startsWith("/dev/")) {
      continue;
    }
    std::string label = root;
    if (!volume.name().isEmpty()) {
      label += " [" + volume.name().toStdString() + "]";
    }
    volumes.push_back({root, label});
  }
  std::sort(volumes.begin(), volumes.end(),
            [](const DriveEntry& a, const DriveEntry& b) { return a.drive < b.drive; });
  drives.insert(drives.end(), volumes.begin(), volumes.end());
#endif
  return drives;
}

std::optional<std::string> QtChooserFileSystem::DriveFolder(const std::string& drive) {
  if (drive.empty()) {
    return std::nullopt;
  }
#ifdef Q_OS_WIN
  // The backslash matters: on Windows "C:" alone means the current folder of that drive, "C:\" its
  // root.
  const std::string root = drive.substr(0, 2) + "\\";
#else
  const std::string& root = drive;
#endif
  const QFileInfo info(Q(root));
  if (!info.isDir() || !info.isReadable() || !QDir(Q(root)).isReadable()) {
    return std::nullopt;
  }
  return root;
}

std::string QtChooserFileSystem::DriveOf(const std::string& folder) {
#ifdef Q_OS_WIN
  return folder.size() >= 2 && folder[1] == ':' ? folder.substr(0, 2) : std::string();
#else
  // Mount points nest, so the longest match wins: "/media/usb/docs" lies under "/" and
  // "/media/usb", and the second is taken. A relative or empty folder matches none and gives an
  // empty string.
  std::string best;
  for (const DriveEntry& entry : Drives()) {
    if (IsUnder(folder, entry.drive) && entry.drive.size() > best.size()) {
      best = entry.drive;
    }
  }
  return best;
#endif
}

bool QtChooserFileSystem::IsFolder(const std::string& path) {
  return !path.empty() && QFileInfo(Q(path)).isDir();
}

std::vector<std::string> QtChooserFileSystem::Folders(const std::string& folder) {
  return Names(folder, QDir::Dirs | QDir::NoDotAndDotDot, true);
}

std::vector<std::string> QtChooserFileSystem::Files(const std::string& folder) {
  return Names(folder, QDir::Files, false);
}

std::string QtChooserFileSystem::CurrentDirectory() {
  return Native(QDir::currentPath());
}

}  // namespace kv
