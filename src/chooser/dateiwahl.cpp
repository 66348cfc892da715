/*
 * Keeps the chooser's state and carries it between the settings and the lists. OpenChooser fills
 * the lists from the remembered folder, the filter and the proposal; the handlers then change them
 * as the person picks. SetFolder keeps folder list, file list and name box in step.
 * ResolveChosenPath closes the window and writes the chosen path back to the settings, while
 * cancelling leaves that path empty.
 */
#include "chooser/dateiwahl.h"

#include "chooser/chooser_paths.h"
#include "chooser/chooser_texts.h"

namespace kv {

Dateiwahl::Dateiwahl(Settings& settings, Ui& ui, ChooserFileSystem& files)
    : settings_(settings), ui_(ui), files_(files) {}

void Dateiwahl::Create() {
  // Runs once per object; later openings start from the lists as they were left.
  if (created_) {
    return;
  }
  created_ = true;
  Dir1.path = files_.CurrentDirectory();
  File1.folder = Dir1.path;
  Drive1.drive = files_.DriveOf(Dir1.path);
}

void Dateiwahl::OpenChooser() {
  Create();
  Command1.is_default = true;
  // Cleared before the folder is set, because SetFolder writes a newly taken folder into the name
  // box.
  Text2.text.clear();
  Text2.has_focus = true;
  // A remembered Linux folder is a whole path without a drive; it is opened directly. Anything
  // else must first be a drive that can be read.
  if (!IsWholeLocalFolder(settings_.ChooserDrive, settings_.ChooserFolder) &&
      !SetDrive(settings_.ChooserDrive)) {
    FallBackToWorkingDirectory();
  }
  // With nothing remembered both strings are empty, SetFolder refuses the empty path and the
  // working directory is used.
  if (!SetFolder(settings_.ChooserDrive + settings_.ChooserFolder)) {
    FallBackToWorkingDirectory();
  }
  Text1.text = settings_.ChooserFilter;
  SetPattern(Text1.text);
  // The proposal comes after SetFolder, which could otherwise overwrite it.
  if (!settings_.ChooserPath.empty()) {
    Text2.text = settings_.ChooserPath;
  }
  // Emptied once shown, so that a confirmation with an empty name box, which writes no path, still
  // reads as no choice.
  settings_.ChooserPath.clear();
  Label1.caption.clear();
  Command2.caption = "Abbrechen";
}

void Dateiwahl::FallBackToWorkingDirectory() {
  SetFolder(files_.CurrentDirectory());
}

bool Dateiwahl::SetDrive(const std::string& drive) {
  if (drive.empty()) {
    return false;
  }
  if (drive == Drive1.drive) {
    return true;
  }
  // Read before Drive1 changes, so an unreadable drive leaves the old selection; DriveChanged does
  // it the other way round.
  const std::optional<std::string> folder = files_.DriveFolder(drive);
  if (!folder) {
    return false;
  }
  Drive1.drive = drive;
  return SetFolder(*folder);
}

bool Dateiwahl::SetFolder(const std::string& path) {
  if (path.empty()) {
    return false;
  }
  const std::string folder = TrimFolder(path);
  // Compared after trimming: "C:\Daten\" is no change from "C:\Daten" and leaves the selected file
  // and the name box alone.
  if (folder == Dir1.path) {
    return true;
  }
  if (!files_.IsFolder(folder)) {
    return false;
  }
  Dir1.path = folder;
  // The file list and the name box follow the folder list.
  File1.folder = folder;
  File1.selected.clear();
  Text2.text = folder;
  return true;
}

void Dateiwahl::SetPattern(const std::string& pattern) {
  File1.pattern = pattern;
}

void Dateiwahl::DriveChanged(const std::string& drive) {
  if (drive == Drive1.drive) {
    return;
  }
  // The list keeps the new selection even when the drive cannot be read.
  Drive1.drive = drive;
  const std::optional<std::string> folder = files_.DriveFolder(drive);
  if (!folder || !SetFolder(*folder)) {
    ui_.Message(std::string(chooser_texts::kDriveNotReady));
  }
}

void Dateiwahl::FolderChanged(const std::string& path) {
  // A folder that has gone since the list was drawn is not taken; the list is drawn anew.
  SetFolder(path);
}

void Dateiwahl::FileClicked(const std::string& name) {
  File1.selected = name;
  // A bare name, which ResolvePath later joins to File1.folder.
  Text2.text = name;
}

void Dateiwahl::FileDoubleClicked(const std::string& name) {
  FileClicked(name);
  ConfirmChoice();
}

void Dateiwahl::PatternChanged(const std::string& text) {
  if (text == Text1.text) {
    return;
  }
  Text1.text = text;
  // Narrows the file list only; the extension added to a typed name still comes from
  // ChooserFilter.
  SetPattern(text);
}

void Dateiwahl::ConfirmChoice() {
  ResolveChosenPath();
}

void Dateiwahl::CancelChoice() {
  // The empty name makes ResolveChosenPath close the window and return before it touches the
  // remembered folder.
  Text2.text.clear();
  ConfirmChoice();
  settings_.ChooserPath.clear();
}

void Dateiwahl::CloseBox() {
  settings_.ChooserPath.clear();
  Close();
}

void Dateiwahl::ResolveChosenPath() {
  // Close only sets a flag, so the rest still runs; it comes first because an empty name closes
  // the window too.
  Close();
  const ChosenPath chosen =
      ResolvePath(Text2.text, settings_.ChooserFilter, File1.folder, Dir1.path);
  if (!chosen.named) {
    return;
  }
  Text2.text = chosen.name;
  settings_.ChooserPath = chosen.path;
  if (chosen.remember) {
    settings_.ChooserDrive = chosen.folder.drive;
    settings_.ChooserFolder = chosen.folder.folder;
  }
}

std::vector<DriveEntry> Dateiwahl::DriveEntries() const {
  return files_.Drives();
}

std::vector<FolderEntry> Dateiwahl::FolderEntries() const {
  std::vector<FolderEntry> entries;
  const std::vector<std::string> chain = FolderChain(Dir1.path);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    // For "C:\Daten\x" the chain gets depths 0 to 2, the last one current, and the subfolders
    // follow at depth 3.
    entries.push_back({chain[i], FolderName(chain[i]), static_cast<int>(i), i + 1 == chain.size()});
  }
  const int depth = static_cast<int>(chain.size());
  for (const std::string& name : files_.Folders(Dir1.path)) {
    entries.push_back({JoinPath(Dir1.path, name), name, depth, false});
  }
  return entries;
}

std::vector<std::string> Dateiwahl::FileEntries() const {
  std::vector<std::string> names;
  for (std::string& name : files_.Files(File1.folder)) {
    if (MatchesPattern(name, File1.pattern)) {
      names.push_back(std::move(name));
    }
  }
  return names;
}

}  // namespace kv
