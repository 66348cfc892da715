/*
 * Answers the chooser's questions about drives, folders and files from public members that a test
 * fills, without touching a real disk. The tree is not stored as such: which folder lies in which
 * is worked out from the path strings with FolderChain. Folders and files are kept apart, so an
 * entry in `files` does not make its folder exist. Two ready-made disks, one for each platform,
 * follow the class.
 */
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "chooser/chooser_file_system.h"
#include "chooser/chooser_paths.h"

namespace kv::test {

// Drives, folders and files as the test declares them; paths exactly as written.
class FakeFileSystem final : public ChooserFileSystem {
 public:
  // Drives that are not ready are listed as well, since a user can pick them; it is DriveFolder
  // that refuses them.
  std::vector<DriveEntry> Drives() override {
    std::vector<DriveEntry> out;
    for (const auto& [drive, folder] : drives) {
      out.push_back({drive, drive});
    }
    return out;
  }
  std::optional<std::string> DriveFolder(const std::string& drive) override {
    const auto it = drives.find(drive);
    if (it == drives.end() || not_ready.count(drive) != 0) {
      return std::nullopt;
    }
    return it->second;
  }
  // The longest drive that begins the path wins: /media/stick/daten fits both "/" and
  // "/media/stick" and belongs to the latter. A network path fits none of the Windows drives and
  // gives "".
  std::string DriveOf(const std::string& folder) override {
    std::string best;
    for (const auto& [drive, root] : drives) {
      if (folder.compare(0, drive.size(), drive) == 0 && drive.size() > best.size()) {
        best = drive;
      }
    }
    return best;
  }
  bool IsFolder(const std::string& path) override { return folders.count(path) != 0; }
  std::vector<std::string> Folders(const std::string& folder) override {
    std::vector<std::string> names;
    for (const std::string& f : folders) {
      const std::vector<std::string> chain = FolderChain(f);
      // A folder's parent is the last but one link of its chain: C:\Daten\Tabellen has C:\Daten
      // there. A root has a chain of one and so is listed under no folder.
      if (chain.size() >= 2 && chain[chain.size() - 2] == folder) {
        names.push_back(FolderName(f));
      }
    }
    return names;
  }
  std::vector<std::string> Files(const std::string& folder) override {
    const auto it = files.find(folder);
    return it == files.end() ? std::vector<std::string>{} : it->second;
  }
  std::string CurrentDirectory() override { return cwd; }

  // Adds a folder and every folder above it.
  void AddFolder(const std::string& path) {
    for (const std::string& f : FolderChain(path)) {
      folders.insert(f);
    }
  }

  std::map<std::string, std::string> drives;  // drive -> the folder it opens in
  // Keys of `drives` that are to fail on opening.
  std::set<std::string> not_ready;
  std::set<std::string> folders;
  std::map<std::string, std::vector<std::string>> files;
  std::string cwd;
};

// A Windows machine: C: (working directory C:\Programme\Kelvane) and D:, and A: without a disk.
inline FakeFileSystem WindowsDisk() {
  FakeFileSystem fs;
  fs.drives = {{"A:", "A:\\"}, {"C:", "C:\\"}, {"D:", "D:\\"}};
  fs.not_ready = {"A:"};
  fs.cwd = "C:\\Programme\\Kelvane";
  fs.AddFolder(fs.cwd);
  // This also enters C:\Daten, whose files are set below.
  fs.AddFolder("C:\\Daten\\Tabellen");
  fs.AddFolder("C:\\Daten.alt");
  fs.AddFolder("D:\\Archiv");
  fs.AddFolder("\\\\Server\\Daten");
  fs.files["C:\\Daten"] = {"liste.mes", "LISTE2.MES", "notiz.txt"};
  return fs;
}

// A Linux machine: "/" and a stick under /media/stick; working directory /home/kv.
inline FakeFileSystem LinuxDisk() {
  FakeFileSystem fs;
  fs.drives = {{"/", "/"}, {"/media/stick", "/media/stick"}};
  fs.cwd = "/home/kv";
  fs.AddFolder(fs.cwd);
  fs.AddFolder("/home/kv/tabellen");
  fs.AddFolder("/media/stick/daten");
  fs.files["/home/kv/tabellen"] = {"nord.mes", "Sued.MES", "a.par"};
  return fs;
}

}  // namespace kv::test
