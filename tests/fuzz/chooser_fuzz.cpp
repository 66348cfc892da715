// The file chooser's path rules on any typed name, pattern and folders.
//
// Input: the name box, the pattern, the file list's folder and the folder list's path, each
// followed by the separator.
//
// O.K. on a typed name gives a full path as typed, or the folder joined with the name (the
// extension added), or nothing for a folder; the folder chain of a path runs from its root down,
// each folder inside the one before; the pattern match agrees with a plain reference matcher.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chooser/chooser_paths.h"
#include "fuzz_input.h"

namespace {

using kv::fuzz::Require;

// "*" any run, "?" one character, letters without regard to case: by dynamic programming.
bool Matches(std::string_view name, std::string_view pattern) {
  const auto fold = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  std::vector<bool> row(name.size() + 1, false);  // pattern prefix against name prefixes
  row[0] = true;
  for (const char p : pattern) {
    std::vector<bool> next(name.size() + 1, false);
    next[0] = p == '*' && row[0];
    for (std::size_t n = 1; n <= name.size(); ++n) {
      if (p == '*') {
        next[n] = row[n] || next[n - 1];
      } else {
        next[n] = row[n - 1] && (p == '?' || fold(p) == fold(name[n - 1]));
      }
    }
    row = std::move(next);
  }
  return row[name.size()];
}

void CheckResolve(const std::string& name, const std::string& filter, const std::string& folder,
                  const std::string& list_path) {
  const kv::ChosenPath chosen = kv::ResolvePath(name, filter, folder, list_path);
  Require(chosen.named == !name.empty(), "named does not follow the name box");
  if (!chosen.named) {
    return;
  }
  Require(chosen.name.rfind(name, 0) == 0, "the name box lost what was typed");
  if (kv::IsFullPath(chosen.name)) {
    Require(chosen.path == chosen.name && !chosen.remember, "a full path was not taken as typed");
    return;
  }
  Require(chosen.remember, "a joined name does not remember its folder");
  if (!chosen.path.empty()) {
    Require(chosen.path.rfind(folder, 0) == 0, "the path does not start with its folder");
    Require(chosen.path.size() > chosen.name.size() &&
                chosen.path.compare(chosen.path.size() - chosen.name.size(), chosen.name.size(),
                                    chosen.name) == 0,
            "the path does not end with the name");
    Require(!kv::EndsWithSeparator(chosen.path), "a folder was given as the path");
  }
}

void CheckFolders(const std::string& path) {
  const std::string trimmed = kv::TrimFolder(path);
  Require(kv::TrimFolder(trimmed) == trimmed, "trimming a trimmed folder changed it");
  const std::vector<std::string> chain = kv::FolderChain(path);
  for (std::size_t i = 1; i < chain.size(); ++i) {
    Require(chain[i].rfind(kv::TrimFolder(chain[i - 1]), 0) == 0,
            "a folder of the chain is not inside the one before");
  }
  (void)kv::FolderName(path);
  const kv::RememberedFolder remembered = kv::RememberFolder(path);
  Require(remembered.drive.empty() || remembered.drive + remembered.folder == path,
          "a remembered drive and folder are not the path");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = kv::fuzz::SplitParts(data, size, 4);
  CheckResolve(parts[0], parts[1], parts[2], parts[3]);
  CheckFolders(parts[2]);
  CheckFolders(parts[3]);
  // One pattern without ";" and blanks at its ends against the reference matcher.
  const std::string& pattern = parts[1];
  if (pattern.find(';') == std::string::npos && !pattern.empty() && pattern.front() != ' ' &&
      pattern.back() != ' ' && pattern != "*.*" && pattern.size() < 256 && parts[0].size() < 256) {
    Require(kv::MatchesPattern(parts[0], pattern) == Matches(parts[0], pattern),
            "the pattern match differs from the reference");
  }
  return 0;
}
