/*
 * Checks the path rules behind a file chooser, as plain string work with no disk access in the
 * tests. ResolvePath turns a typed name, a filter and the folders shown into the name box text,
 * the full path and the folder to remember. The folder part has its own tests through
 * RememberFolder, as do the wildcard match for file names and the splitting and trimming of folder
 * paths. Windows, network and Linux forms go through the same functions, so a change made for one
 * form has to keep the expected texts of the others.
 */
#include "chooser/chooser_paths.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// One call of ResolvePath and what it must give. The strings are compared exactly, so separators
// and letter case count.
struct ResolveCase {
  const char* what;
  const char* name;
  const char* filter;
  const char* folder;  // file list and folder list show the same folder
  // The name after the extension step but before the folder is put in front: "liste" with "*.mes"
  // becomes "liste.mes" here and "C:\Daten\liste.mes" in path.
  const char* name_box;
  // Empty when the name ends in a separator after the extension step, as "unter/" does with an
  // empty filter; the folder is remembered all the same.
  const char* path;
  bool remember;
  const char* drive;
  const char* remembered;
};

// Everything O.K. can make of the name box, Windows and Linux folders alike.
const ResolveCase kResolveCases[] = {
    {"relative name gets the extension", "liste", "*.mes", "C:\\Daten", "liste.mes",
     "C:\\Daten\\liste.mes", true, "C:", "\\Daten"},
    {"drive root takes one backslash", "liste.mes", "*.mes", "C:\\", "liste.mes", "C:\\liste.mes",
     true, "C:", "\\"},
    {"another extension stays", "liste.txt", "*.mes", "C:\\Daten", "liste.txt",
     "C:\\Daten\\liste.txt", true, "C:", "\\Daten"},
    {"full path with drive, remembered folder unchanged", "D:\\Archiv\\liste", "*.mes", "C:\\Daten",
     "D:\\Archiv\\liste.mes", "D:\\Archiv\\liste.mes", false, "", ""},
    {"a dot in a folder part counts", "C:\\Daten.alt\\liste", "*.mes", "C:\\Daten",
     "C:\\Daten.alt\\liste", "C:\\Daten.alt\\liste", false, "", ""},
    {"network path as typed", "\\\\Server\\Daten\\a.mes", "*.mes", "C:\\Daten",
     "\\\\Server\\Daten\\a.mes", "\\\\Server\\Daten\\a.mes", false, "", ""},
    {"leading backslash is a full path", "\\liste.mes", "*.mes", "C:\\Daten", "\\liste.mes",
     "\\liste.mes", false, "", ""},
    // The extension is appended before the folder test, so "unter\" becomes a file name.
    {"folder name with a filter", "unter\\", "*.mes", "C:\\Daten", "unter\\.mes",
     "C:\\Daten\\unter\\.mes", true, "C:", "\\Daten"},
    {"folder name without a filter: nothing chosen, folder remembered", "unter\\", "", "C:\\Daten",
     "unter\\", "", true, "C:", "\\Daten"},
    {"folder path left in the name box", "C:\\Daten", "*.mes", "C:\\Daten", "C:\\Daten.mes",
     "C:\\Daten.mes", false, "", ""},
    {"empty filter adds nothing", "liste", "", "C:\\Daten", "liste", "C:\\Daten\\liste", true,
     "C:", "\\Daten"},
    {"network folder forgets the remembered folder", "a.mes", "*.mes", "\\\\Server\\Daten", "a.mes",
     "\\\\Server\\Daten\\a.mes", true, "", ""},
    {"Linux folder", "liste", "*.mes", "/home/kv/tabellen", "liste.mes",
     "/home/kv/tabellen/liste.mes", true, "", "/home/kv/tabellen"},
    {"Linux root", "liste.mes", "*.mes", "/", "liste.mes", "/liste.mes", true, "", "/"},
    {"Linux full path", "/tmp/liste", "*.mes", "/home/kv", "/tmp/liste.mes", "/tmp/liste.mes",
     false, "", ""},
    {"Linux folder name without a filter", "unter/", "", "/home/kv", "unter/", "", true, "",
     "/home/kv"},
    {"typed Windows path on a Linux folder", "D:\\Archiv\\liste", "*.mes", "/home/kv",
     "D:\\Archiv\\liste.mes", "D:\\Archiv\\liste.mes", false, "", ""},
    {"typed Windows folder on a Linux folder", "unter\\", "", "/home/kv", "unter\\", "", true, "",
     "/home/kv"},
    // A drive is an ASCII letter and ":"; a name whose first letter is not ASCII is a name, in
    // UTF-8 (two bytes before the ":") and in code page 1252 (one) alike.
    {"lower-case drive", "c:x", "", "C:\\Daten", "c:x", "c:x", false, "", ""},
    {"non-ASCII letter and colon in UTF-8", "\xc3\xa4:x", "", "C:\\Daten", "\xc3\xa4:x",
     "C:\\Daten\\\xc3\xa4:x", true, "C:", "\\Daten"},
    {"non-ASCII letter and colon in code page 1252", "\xe4:x", "", "C:\\Daten", "\xe4:x",
     "C:\\Daten\\\xe4:x", true, "C:", "\\Daten"},
    {"digit and colon", "1:x", "", "/home/kv", "1:x", "/home/kv/1:x", true, "", "/home/kv"},
};

TEST(ResolvePath, EveryKindOfName) {
  for (const ResolveCase& c : kResolveCases) {
    SCOPED_TRACE(c.what);
    const ChosenPath chosen = ResolvePath(c.name, c.filter, c.folder, c.folder);
    // Tells only that something was typed, so it holds even in the rows whose path is empty.
    EXPECT_TRUE(chosen.named);
    EXPECT_EQ(chosen.name, c.name_box);
    EXPECT_EQ(chosen.path, c.path);
    EXPECT_EQ(chosen.remember, c.remember);
    // In rows that remember nothing the empty drive and folder are placeholders and are not
    // compared.
    if (c.remember) {
      EXPECT_EQ(chosen.folder.drive, c.drive);
      EXPECT_EQ(chosen.folder.folder, c.remembered);
    }
  }
}

// The filter must not turn an empty name into ".mes": the empty test has to win over the extension
// step.
TEST(ResolvePath, EmptyNameChoosesNothingAndRemembersNothing) {
  const ChosenPath chosen = ResolvePath("", "*.mes", "C:\\Daten", "C:\\Daten");
  EXPECT_FALSE(chosen.named);
  EXPECT_EQ(chosen.path, "");
  EXPECT_FALSE(chosen.remember);
}

// The table passes one folder twice and would not notice the last two arguments being swapped.
// Here they differ: the path is built from the third, C:\Daten, and the remembered folder comes
// from the fourth, D:\Archiv.
TEST(ResolvePath, ComposesWithTheFileListAndRemembersTheFolderList) {
  const ChosenPath chosen = ResolvePath("a", "*.par", "C:\\Daten", "D:\\Archiv");
  EXPECT_EQ(chosen.path, "C:\\Daten\\a.par");
  EXPECT_EQ(chosen.folder.drive, "D:");
  EXPECT_EQ(chosen.folder.folder, "\\Archiv");
}

TEST(RememberFolder, DrivesLinuxFoldersAndTheRest) {
  struct Case {
    const char* path;
    const char* drive;
    const char* folder;
  };
  // A drive path is split after the colon and a Linux path is kept whole with no drive. Network
  // paths, relative names, a lone letter and an empty path give two empty strings, so nothing of
  // them is kept.
  const Case cases[] = {
      {"C:\\Daten\\Tabellen", "C:", "\\Daten\\Tabellen"},
      {"C:\\", "C:", "\\"},
      {"/home/kv", "", "/home/kv"},
      {"/", "", "/"},
      {"\\\\Server\\Daten", "", ""},
      {"relativ", "", ""},
      {"C", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const RememberedFolder r = RememberFolder(c.path);
    EXPECT_EQ(r.drive, c.drive);
    EXPECT_EQ(r.folder, c.folder);
  }
  // Takes the two remembered parts, drive first. Without a drive, a folder starting with "/" is
  // complete in itself, while "\Daten" still lacks its drive.
  EXPECT_TRUE(IsWholeLocalFolder("", "/home/kv"));
  EXPECT_FALSE(IsWholeLocalFolder("C:", "\\Daten"));
  EXPECT_FALSE(IsWholeLocalFolder("", ""));
  EXPECT_FALSE(IsWholeLocalFolder("", "\\Daten"));
}

TEST(MatchesPattern, WildcardsWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  // The pattern must cover the whole name, ";" separates alternatives and an empty pattern matches
  // everything. "*" may stand for nothing, "?" needs a character, and "*.*" also takes a name
  // without a dot. For "a*bc" on "abxbc" the star must be tried again with more text: standing for
  // nothing it leads to "bx", which fails, and only with "bx" taken does "bc" fit the end.
  const Case cases[] = {
      {"liste.mes", "*.mes", true},   {"LISTE.MES", "*.mes", true},
      {"liste.Mes", "*.MES", true},   {"liste.mes.bak", "*.mes", false},
      {"liste.me", "*.mes", false},   {"a.mes", "?.mes", true},
      {"ab.mes", "?.mes", false},     {"kv3.pr3", "*.pr3", true},
      {"abc", "a*c", true},           {"abxbc", "a*bc", true},
      {"ab", "a*bc", false},          {"noext", "*.*", true},
      {"x.par", "*.mes;*.par", true}, {"x.zuo", "*.mes; *.par", false},
      {"anything", "", true},         {"Kühl.mes", "k*.MES", true},
      {"a.mes", "*", true},           {"", "?", false},
  };
  for (const Case& c : cases) {
    // One side has to be a std::string, since two plain character pointers cannot be added.
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match);
  }
}

// Each entry is a full path, root first, so the last one is the folder asked for.
TEST(FolderChain, FromTheRootDown) {
  EXPECT_EQ(FolderChain("C:\\Daten\\Tabellen"),
            (std::vector<std::string>{"C:\\", "C:\\Daten", "C:\\Daten\\Tabellen"}));
  EXPECT_EQ(FolderChain("C:\\"), (std::vector<std::string>{"C:\\"}));
  EXPECT_EQ(FolderChain("/home/kv"), (std::vector<std::string>{"/", "/home", "/home/kv"}));
  EXPECT_EQ(FolderChain("/"), (std::vector<std::string>{"/"}));
  // Server and share together form the root of a network path; the server alone is not an entry.
  EXPECT_EQ(FolderChain("\\\\Server\\Daten\\x"),
            (std::vector<std::string>{"\\\\Server\\Daten", "\\\\Server\\Daten\\x"}));
  EXPECT_EQ(FolderName("C:\\Daten\\Tabellen"), "Tabellen");
  // A root has no last part to show, so its whole path serves as the name.
  EXPECT_EQ(FolderName("/"), "/");
  EXPECT_EQ(FolderName("C:\\"), "C:\\");
}

// Cutting a root would change its meaning: "C:" is the current folder on that drive in Windows,
// and "/" would become empty. Two backslashes alone also stay as they are.
TEST(TrimFolder, DropsTheSeparatorAtTheEndButNotARoot) {
  EXPECT_EQ(TrimFolder("C:\\Daten\\"), "C:\\Daten");
  EXPECT_EQ(TrimFolder("/home/kv/"), "/home/kv");
  EXPECT_EQ(TrimFolder("C:\\"), "C:\\");
  EXPECT_EQ(TrimFolder("/"), "/");
  EXPECT_EQ(TrimFolder("\\\\"), "\\\\");
  EXPECT_EQ(TrimFolder("C:\\Daten"), "C:\\Daten");
}

}  // namespace
}  // namespace kv
