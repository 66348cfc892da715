#pragma once
// The path rules of the file chooser as pure string functions. Paths are written the Windows way
// (a drive "C:", "\" as separator, "\\" before a network path) or the Linux way ("/" as separator
// and root). Typed Windows paths give the same results on every platform; a Linux path is told
// by its leading "/".

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Whether a typed name is a full path: a drive ("X:..."), a leading "\" (also a network path
// "\\Server\..."), or a leading "/".
bool IsFullPath(std::string_view name);

// The name with the filter's extension appended when it has no "." anywhere and the filter is
// not empty: the filter without its first character ("*.mes" gives ".mes").
std::string AddFilterExtension(std::string_view name, std::string_view filter);

// The folder followed by the name: directly after a folder ending in a separator (a root such as
// "C:\" or "/"), else with the folder's separator between ("/" for a Linux folder, "\" else).
std::string JoinPath(std::string_view folder, std::string_view name);

// Whether a path ends in a separator, so it names a folder rather than a file.
bool EndsWithSeparator(std::string_view path);

// The remembered folder of a folder-list path. "C:\Daten\Tabellen" gives drive "C:" and folder
// "\Daten\Tabellen"; a Linux folder "/home/a" gives drive "" and the whole folder; a network path
// (or anything else) gives both "", so the next opening starts in the working directory.
struct RememberedFolder {
  std::string drive;
  std::string folder;
};
RememberedFolder RememberFolder(std::string_view folder_list_path);

// Whether a remembered folder is a whole Linux folder (drive "" and a leading "/"); such a folder
// is opened without choosing a drive first.
bool IsWholeLocalFolder(std::string_view drive, std::string_view folder);

// What the O.K. button makes of the name box. `file_folder` is the file list's folder,
// `folder_list_path` the folder list's path.
struct ChosenPath {
  bool named = false;     // the name box was not empty; nothing below applies otherwise
  std::string name;       // the name box afterwards (the extension added)
  std::string path;       // the chosen path; "" when the composed path names a folder
  bool remember = false;  // the folder below is to be remembered (not for a full path)
  RememberedFolder folder;
};
ChosenPath ResolvePath(std::string_view name, std::string_view filter, std::string_view file_folder,
                       std::string_view folder_list_path);

// A folder path without a separator at its end, except a root ("C:\", "/", "\\Server\Share\"
// stays as given).
std::string TrimFolder(std::string_view path);

// The folders from the root down to the path itself: "C:\Daten\x" gives "C:\", "C:\Daten",
// "C:\Daten\x"; "/home/a" gives "/", "/home", "/home/a"; a network path starts at its share.
std::vector<std::string> FolderChain(std::string_view path);

// The last part of a folder path; a root is its own name.
std::string FolderName(std::string_view path);

// Whether a file name matches a pattern of the file list: "*" any run of characters, "?" one
// character, letters compared without regard to case; several patterns may be given separated
// by ";". An empty pattern and "*.*" match every name.
bool MatchesPattern(std::string_view file_name, std::string_view pattern);

}  // namespace kv
