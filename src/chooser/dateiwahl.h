#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/controls.h"
#include "base/settings.h"
#include "base/ui.h"
#include "chooser/chooser_file_system.h"

namespace kv {

// The state of the chooser's three lists.
struct DriveList {
  std::string drive;  // the selected drive
};
struct FolderList {
  std::string path;  // the current folder
};
struct FileList {
  std::string folder;
  std::string pattern;
  std::string selected;  // the name of the clicked file
};

// One line of the folder list: the folders from the root down to the current one, then the
// current folder's subfolders one level deeper.
struct FolderEntry {
  std::string path;
  std::string name;
  int depth = 0;
  bool current = false;
};

// The file chooser. Callers set ChooserFilter and, if they like, a proposal in
// ChooserPath, show this window modally and read ChooserPath afterwards: "" means nothing was
// chosen. The folder of the last confirmed relative name is remembered in ChooserDrive and
// ChooserFolder, so the next opening starts there. One object serves the whole run; its lists keep
// their state between showings. The chooser fields hold paths as the file system spells them.
class Dateiwahl final : public Window {
 public:
  Dateiwahl(Settings& settings, Ui& ui, ChooserFileSystem& files);

  std::string_view Name() const override { return "Dateiwahl"; }
  // Every showing opens the chooser afresh.
  void Activate() override { OpenChooser(); }
  // Nothing chosen, the remembered folder unchanged.
  void CloseBox() override;

  void OpenChooser();
  // The user picked a drive in Drive1.
  void DriveChanged(const std::string& drive);
  // The user made another folder the current one in Dir1.
  void FolderChanged(const std::string& path);
  void FileClicked(const std::string& name);
  void FileDoubleClicked(const std::string& name);
  // The pattern box Text1 changed.
  void PatternChanged(const std::string& text);
  void ConfirmChoice();  // "O.K."
  void CancelChoice();   // "Abbrechen"
  void ResolveChosenPath();

  // What the lists show.
  std::vector<DriveEntry> DriveEntries() const;
  std::vector<FolderEntry> FolderEntries() const;
  std::vector<std::string> FileEntries() const;

  Label Label1{"Label1"};
  DriveList Drive1;
  FolderList Dir1;
  FileList File1;
  TextBox Text1{"Text1"};
  TextBox Text2;
  Button Command1{"O.K."};
  Button Command2{"Abbrechen"};

 private:
  // The lists' first state when the window is made: the working directory and its drive.
  void Create();
  // Assignments to the lists; each reacts only to a real change and returns false when the
  // value cannot be taken.
  bool SetDrive(const std::string& drive);
  bool SetFolder(const std::string& path);
  void SetPattern(const std::string& pattern);
  void FallBackToWorkingDirectory();

  Settings& settings_;
  Ui& ui_;
  ChooserFileSystem& files_;
  bool created_ = false;
};

}  // namespace kv
