/*
 * Splits, joins and compares paths purely as strings, without asking the file system whether
 * anything exists. ResolvePath completes a typed name with the filter's extension, then either
 * takes it as a full path or joins it to the file list's folder and splits the folder list's path
 * for the next opening. FolderChain rebuilds a path level by level, and FolderName reads the last
 * level from it. MatchesPattern cuts a pattern list at ";" and tests its parts one by one.
 */
#include "chooser/chooser_paths.h"

#include <cctype>

namespace kv {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// A drive is a letter and ":". Only an ASCII letter can be one: a name such as "ä:x" starts with
// a letter of two bytes in UTF-8 and of one in code page 1252, and is a name either way.
bool HasDrive(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') {
    return false;
  }
  const char letter = path[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

// The first character alone decides, so "C:/Daten" is continued with "\" as well, and so is an
// empty folder.
char SeparatorOf(std::string_view folder) {
  return !folder.empty() && folder[0] == '/' ? '/' : '\\';
}

char Fold(char c) {
  // tolower takes only values of unsigned char or EOF; a byte of a UTF-8 letter may be negative as
  // a plain char.
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// "*" and "?" against one name, with backtracking to the last "*".
bool MatchOne(std::string_view name, std::string_view pattern) {
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last "*" takes one more character and the rest is tried again from
      // there. "aXbXc" against "*Xc": the "X" at 1 matches but "b" is not "c", so the search
      // resumes at 2, fails there, and succeeds from 3.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  // The name is used up; stars left over match nothing, so "a*" takes "a".
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
  while (!text.empty() && text.back() == ' ') {
    text.remove_suffix(1);
  }
  return text;
}

// The parts of a path after its root, split at either separator.
std::vector<std::string> PartsAfter(std::string_view rest) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : rest) {
    if (IsSeparator(c)) {
      // Empty parts are dropped, so doubled separators and one at the end leave no trace.
      if (!part.empty()) {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) {
    parts.push_back(part);
  }
  return parts;
}

}  // namespace

bool IsFullPath(std::string_view name) {
  return HasDrive(name) || (!name.empty() && IsSeparator(name[0]));
}

std::string AddFilterExtension(std::string_view name, std::string_view filter) {
  std::string out(name);
  // The test for an empty filter also guards substr(1), which throws on an empty view.
  if (name.find('.') == std::string_view::npos && !filter.empty()) {
    out += filter.substr(1);
  }
  return out;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!EndsWithSeparator(folder)) {
    out += SeparatorOf(folder);
  }
  out += name;
  return out;
}

bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && IsSeparator(path.back());
}

RememberedFolder RememberFolder(std::string_view folder_list_path) {
  if (HasDrive(folder_list_path)) {
    // Drive and folder put together again give the path unchanged; OpenChooser relies on that.
    return {std::string(folder_list_path.substr(0, 2)), std::string(folder_list_path.substr(2))};
  }
  if (!folder_list_path.empty() && folder_list_path[0] == '/') {
    return {"", std::string(folder_list_path)};
  }
  return {};
}

bool IsWholeLocalFolder(std::string_view drive, std::string_view folder) {
  return drive.empty() && !folder.empty() && folder[0] == '/';
}

ChosenPath ResolvePath(std::string_view name, std::string_view filter, std::string_view file_folder,
                       std::string_view folder_list_path) {
  ChosenPath chosen;
  if (name.empty()) {
    return chosen;
  }
  chosen.named = true;
  chosen.name = AddFilterExtension(name, filter);
  if (IsFullPath(chosen.name)) {
    chosen.path = chosen.name;
    return chosen;
  }
  chosen.path = JoinPath(file_folder, chosen.name);
  // With "..\" typed in "C:\Daten" the result is "C:\Daten\..\", a folder, so no path is chosen.
  if (EndsWithSeparator(chosen.path)) {
    chosen.path.clear();
  }
  // Also when the result was a folder: the folder the user was in is still the one to come back to.
  chosen.remember = true;
  chosen.folder = RememberFolder(folder_list_path);
  return chosen;
}

std::string TrimFolder(std::string_view path) {
  std::string out(path);
  // A drive with one separator, or nothing but separators, is a root and keeps its end.
  const auto is_root = [](const std::string& p) {
    if (p.size() == 3 && p[1] == ':' && IsSeparator(p[2])) {
      return true;
    }
    return p.find_first_not_of("\\/") == std::string::npos;
  };
  while (EndsWithSeparator(out) && !is_root(out)) {
    std::string shorter = out.substr(0, out.size() - 1);
    if (shorter.empty() || (shorter.size() == 2 && shorter[1] == ':') ||
        shorter.find_first_not_of("\\/") == std::string::npos) {
      break;
    }
    out = shorter;
  }
  return out;
}

std::vector<std::string> FolderChain(std::string_view path) {
  std::string root;
  std::string_view rest;
  if (!path.empty() && path[0] == '/') {
    root = "/";
    rest = path.substr(1);
  } else if (HasDrive(path)) {
    root = std::string(path.substr(0, 2)) + "\\";
    rest = path.substr(2);
  } else if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
    // A network path starts at its share: \\Server\Share.
    const std::vector<std::string> parts = PartsAfter(path.substr(2));
    if (parts.size() < 2) {
      return {std::string(path)};
    }
    std::vector<std::string> chain{"\\\\" + parts[0] + "\\" + parts[1]};
    for (std::size_t i = 2; i < parts.size(); ++i) {
      chain.push_back(JoinPath(chain.back(), parts[i]));
    }
    return chain;
  } else {
    return {std::string(path)};
  }
  std::vector<std::string> chain{root};
  for (const std::string& part : PartsAfter(rest)) {
    // JoinPath adds no second separator after the root and writes the root's kind between parts:
    // "C:\Daten/x" ends as "C:\Daten\x".
    chain.push_back(JoinPath(chain.back(), part));
  }
  return chain;
}

std::string FolderName(std::string_view path) {
  const std::vector<std::string> chain = FolderChain(TrimFolder(path));
  // A single entry is a root or a path without a known root, and is shown whole.
  if (chain.size() <= 1) {
    return chain.empty() ? std::string(path) : chain.front();
  }
  const std::string& last = chain.back();
  const std::size_t cut = last.find_last_of("\\/");
  return cut == std::string::npos ? last : last.substr(cut + 1);
}

bool MatchesPattern(std::string_view file_name, std::string_view pattern) {
  bool any_pattern = false;
  std::size_t start = 0;
  // "<=" gives an empty pattern its one round. For "*.mes; *.txt" the rounds start at 0 and 6; the
  // next start, 13, lies past the length of 12 and ends the loop.
  while (start <= pattern.size()) {
    std::size_t end = pattern.find(';', start);
    if (end == std::string_view::npos) {
      end = pattern.size();
    }
    const std::string_view one = TrimBlanks(pattern.substr(start, end - start));
    if (!one.empty()) {
      any_pattern = true;
      // MatchOne would demand a "." here, and names without one must match too.
      if (one == "*.*" || MatchOne(file_name, one)) {
        return true;
      }
    }
    start = end + 1;
  }
  // Blanks and ";" alone count as no pattern and match every name.
  return !any_pattern;
}

}  // namespace kv
