/*
 * Plays the chooser window on an in-memory disk and checks what it leaves in the settings it
 * shares with its caller. A test puts a filter, a proposal and sometimes a remembered drive and
 * folder there, shows the window modally and lets a callback act as the user. The choice comes
 * back in ChooserPath, the place to start from next time in ChooserDrive and ChooserFolder. A rig
 * may be shown several times, and a later showing then sees what the earlier one left in the
 * settings and in the lists. The expected paths follow from WindowsDisk and LinuxDisk, so a change
 * to those disks changes them too.
 */
#include "chooser/dateiwahl.h"

#include <gtest/gtest.h>

#include "chooser/fake_file_system.h"
#include "support/fake_clock.h"
#include "support/recording_ui.h"
#include "support/window_rig.h"

namespace kv {
namespace {

using ChooserWindowRig = test::WindowRig<Dateiwahl>;

// A caller of the chooser: the window shown through the Ui on a disk of its own, the user's
// actions in `act`.
struct ChooserRig : ChooserWindowRig {
  explicit ChooserRig(test::FakeFileSystem disk)
      : ChooserWindowRig([&disk](ChooserWindowRig& r) {
          // The disk is captured by reference and moved from, so this maker is good for one call,
          // made while the constructor still runs.
          return std::make_unique<Dateiwahl>(r.settings, r.ui,
                                             r.Make<test::FakeFileSystem>(std::move(disk)));
        }) {}

  // Shows the chooser as a caller does; `act` plays the user while it is on screen.
  std::string Choose(const std::string& filter, const std::string& proposal,
                     const std::function<void(Dateiwahl&)>& act) {
    // ChooserPath carries the proposal in and the choice out; an empty string on return means that
    // nothing was chosen.
    settings.ChooserFilter = filter;
    settings.ChooserPath = proposal;
    // The handler refers to `act` of this call and stays in the map afterwards. Whoever shows the
    // window again without Choose has to put in a handler of his own first.
    ui.on_show["Dateiwahl"] = [&](Window&) {
      act(window);
      // An `act` has to end by confirming, cancelling or using the close box; one that leaves the
      // window open fails here.
      EXPECT_TRUE(window.CloseRequested());
    };
    ui.ShowModal(window);
    return settings.ChooserPath;
  }
};

// Replaces the whole text of the name box, including a folder that FolderChanged has put there,
// and confirms.
void Type(Dateiwahl& c, const std::string& name) {
  c.Text2.text = name;
  c.ConfirmChoice();
}

TEST(Dateiwahl, FirstOpeningStartsInTheWorkingDirectoryWithAnEmptyNameBox) {
  ChooserRig rig(test::WindowsDisk());
  rig.Choose("*.mes", "", [](Dateiwahl& c) {
    EXPECT_EQ(c.Dir1.path, "C:\\Programme\\Kelvane");
    EXPECT_EQ(c.File1.folder, "C:\\Programme\\Kelvane");
    EXPECT_EQ(c.Drive1.drive, "C:");
    EXPECT_EQ(c.Text2.text, "");
    EXPECT_TRUE(c.Text2.has_focus);
    EXPECT_EQ(c.Text1.text, "*.mes");
    EXPECT_EQ(c.File1.pattern, "*.mes");
    EXPECT_EQ(c.Label1.caption, "");
    EXPECT_EQ(c.Command2.caption, "Abbrechen");
    EXPECT_TRUE(c.Command1.is_default);
    // Confirming an empty name box closes the window quietly; the check after the showing proves
    // that no message came.
    c.ConfirmChoice();
  });
  EXPECT_TRUE(rig.ui.messages.empty());
}

TEST(Dateiwahl, TypedNameInAFolderIsChosenAndTheFolderRemembered) {
  ChooserRig rig(test::WindowsDisk());
  const std::string path = rig.Choose("*.mes", "", [](Dateiwahl& c) {
    c.DriveChanged("C:");  // no change: nothing happens
    EXPECT_EQ(c.Dir1.path, "C:\\Programme\\Kelvane");
    c.FolderChanged("C:\\Daten");
    // Moving to a folder also writes it into the name box. The name typed next replaces it and is
    // then taken relative to the folder shown in the lists.
    EXPECT_EQ(c.Text2.text, "C:\\Daten");
    Type(c, "liste");
    // The extension of the filter is added in the box itself: "liste" with "*.mes" becomes
    // "liste.mes", which joined to C:\Daten gives the path checked below.
    EXPECT_EQ(c.Text2.text, "liste.mes");
  });
  EXPECT_EQ(path, "C:\\Daten\\liste.mes");
  EXPECT_EQ(rig.settings.ChooserDrive, "C:");
  // The folder is remembered without its drive: C:\Daten is split into "C:" and "\Daten", and the
  // next opening puts the two together again.
  EXPECT_EQ(rig.settings.ChooserFolder, "\\Daten");

  // The next opening starts there; the lists already showed it, so the name box stays empty.
  rig.Choose("*.mes", "", [](Dateiwahl& c) {
    EXPECT_EQ(c.Dir1.path, "C:\\Daten");
    EXPECT_EQ(c.File1.folder, "C:\\Daten");
    EXPECT_EQ(c.Text2.text, "");
    c.CancelChoice();
  });
}

TEST(Dateiwahl, OpeningInAnotherFolderLeavesItInTheNameBoxUnlessAProposalReplacesIt) {
  ChooserRig rig(test::WindowsDisk());
  rig.settings.ChooserDrive = "D:";
  rig.settings.ChooserFolder = "\\Archiv";
  rig.Choose("*.mes", "", [](Dateiwahl& c) {
    EXPECT_EQ(c.Drive1.drive, "D:");
    EXPECT_EQ(c.Dir1.path, "D:\\Archiv");
    // The lists had to move from the working directory to D:\Archiv, and that move leaves the
    // folder in the name box, just as a change by the user does.
    EXPECT_EQ(c.Text2.text, "D:\\Archiv");
    c.CancelChoice();
  });
  // At the root of a drive the joined path must not get a second backslash: "D:" and "\" give D:\,
  // and "nord" there gives D:\nord.mes.
  rig.settings.ChooserFolder = "\\";
  const std::string path = rig.Choose("*.mes", "nord", [](Dateiwahl& c) {
    EXPECT_EQ(c.Dir1.path, "D:\\");
    EXPECT_EQ(c.Text2.text, "nord");
    c.ConfirmChoice();
  });
  EXPECT_EQ(path, "D:\\nord.mes");
}

TEST(Dateiwahl, ProposalIsReturnedAgain) {
  ChooserRig rig(test::WindowsDisk());
  // A full path that already has its extension comes back unchanged: it is not joined to the
  // working directory and gets no second ".mes".
  EXPECT_EQ(rig.Choose("*.mes", "C:\\Daten\\alt.mes", [](Dateiwahl& c) { c.ConfirmChoice(); }),
            "C:\\Daten\\alt.mes");
  // A value left from the last choice is a proposal too; it gets the extension of this filter.
  rig.settings.ChooserFilter = "*.par";
  rig.settings.ChooserPath = "C:\\Daten\\alt";
  // Replaces the handler left by Choose, which still refers to the finished call.
  rig.ui.on_show["Dateiwahl"] = [](Window& w) {
    auto& c = static_cast<Dateiwahl&>(w);
    // The proposal is shown as it was handed in; ".par" is added at the confirmation.
    EXPECT_EQ(c.Text2.text, "C:\\Daten\\alt");
    c.ConfirmChoice();
  };
  rig.ui.ShowModal(rig.window);
  EXPECT_EQ(rig.settings.ChooserPath, "C:\\Daten\\alt.par");
}

TEST(Dateiwahl, NothingChosenByEmptyNameCancelAndCloseBox) {
  // One rig serves for the three ways, so a way that disturbed the remembered folder would also
  // show up in the next one.
  ChooserRig rig(test::WindowsDisk());
  rig.settings.ChooserDrive = "C:";
  rig.settings.ChooserFolder = "\\Daten";
  struct Way {
    const char* what;
    std::function<void(Dateiwahl&)> act;
  };
  const Way ways[] = {
      {"O.K. with an empty name box", [](Dateiwahl& c) { Type(c, ""); }},
      {"Abbrechen with a name typed",
       [](Dateiwahl& c) {
         c.Text2.text = "liste";
         c.CancelChoice();
       }},
      {"close box with a name typed",
       [](Dateiwahl& c) {
         c.Text2.text = "liste";
         c.CloseBox();
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    // The proposal must not survive a showing without a choice, or the caller would take it for
    // the user's answer.
    EXPECT_EQ(rig.Choose("*.mes", "C:\\vorschlag.mes", way.act), "");
    EXPECT_EQ(rig.settings.ChooserDrive, "C:");
    EXPECT_EQ(rig.settings.ChooserFolder, "\\Daten");
  }
}

TEST(Dateiwahl, FolderWithoutAFileGivesTheFolderWithTheExtension) {
  ChooserRig rig(test::WindowsDisk());
  const std::string path = rig.Choose("*.mes", "", [](Dateiwahl& c) {
    c.FolderChanged("C:\\Daten");
    c.ConfirmChoice();
  });
  // The name box still holds "C:\Daten" from the folder change. It is taken as a full path like a
  // typed one, so the extension goes straight onto the folder's name.
  EXPECT_EQ(path, "C:\\Daten.mes");
}

TEST(Dateiwahl, FolderTypedEndingInABackslashChoosesNothingButIsRemembered) {
  ChooserRig rig(test::WindowsDisk());
  const std::string path = rig.Choose("", "", [](Dateiwahl& c) {
    c.FolderChanged("C:\\Daten");
    // Joined to C:\Daten this ends in a backslash and names no file, so the result is empty. The
    // name was relative all the same, and therefore the folder counts as used and is remembered,
    // unlike after a cancel.
    Type(c, "unter\\");
  });
  EXPECT_EQ(path, "");
  EXPECT_EQ(rig.settings.ChooserDrive, "C:");
  EXPECT_EQ(rig.settings.ChooserFolder, "\\Daten");
}

TEST(Dateiwahl, FullPathKeepsTheRememberedFolder) {
  ChooserRig rig(test::WindowsDisk());
  rig.settings.ChooserDrive = "C:";
  rig.settings.ChooserFolder = "\\Daten";
  EXPECT_EQ(rig.Choose("*.mes", "",
                       [](Dateiwahl& c) {
                         // The lists stand on D:\Archiv at the confirmation. If the remembered
                         // folder still stays at C:\Daten, that is due to the full path typed, not
                         // to the lists.
                         c.FolderChanged("D:\\Archiv");
                         Type(c, "D:\\Archiv\\liste");
                       }),
            "D:\\Archiv\\liste.mes");
  EXPECT_EQ(rig.settings.ChooserDrive, "C:");
  EXPECT_EQ(rig.settings.ChooserFolder, "\\Daten");
}

TEST(Dateiwahl, NetworkFolderIsForgottenSoTheNextOpeningStartsInTheWorkingDirectory) {
  ChooserRig rig(test::WindowsDisk());
  EXPECT_EQ(rig.Choose("*.mes", "",
                       [](Dateiwahl& c) {
                         c.FolderChanged("\\\\Server\\Daten");
                         Type(c, "a.mes");
                       }),
            "\\\\Server\\Daten\\a.mes");
  // A path beginning with two backslashes has no drive to store, so both settings are emptied
  // instead of keeping half of the place.
  EXPECT_EQ(rig.settings.ChooserDrive, "");
  EXPECT_EQ(rig.settings.ChooserFolder, "");
  rig.Choose("*.mes", "", [](Dateiwahl& c) {
    EXPECT_EQ(c.Dir1.path, "C:\\Programme\\Kelvane");
    // At the very first opening this box was empty. Here the lists still showed the network
    // folder, so going back to the working directory is a move and is written into the box.
    EXPECT_EQ(c.Text2.text, "C:\\Programme\\Kelvane");
    c.CancelChoice();
  });
}

TEST(Dateiwahl, RememberedFolderThatIsGoneFallsBackWithoutAMessage) {
  struct Case {
    const char* drive;
    const char* folder;
  };
  // In turn: a folder missing on a good drive, a drive without a disk, a drive that does not
  // exist, and a folder without its drive.
  const Case cases[] = {{"C:", "\\Weg"}, {"A:", "\\"}, {"Q:", "\\Daten"}, {"", "\\Daten"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.drive) + c.folder);
    // A rig of its own for each case, so that the working directory cannot be a leftover of the
    // case before.
    ChooserRig rig(test::WindowsDisk());
    rig.settings.ChooserDrive = c.drive;
    rig.settings.ChooserFolder = c.folder;
    rig.Choose("*.mes", "", [](Dateiwahl& w) {
      EXPECT_EQ(w.Dir1.path, "C:\\Programme\\Kelvane");
      w.CancelChoice();
    });
    EXPECT_TRUE(rig.ui.messages.empty());
  }
}

TEST(Dateiwahl, UnreadableDriveShowsTheBoxAndKeepsTheLists) {
  ChooserRig rig(test::WindowsDisk());
  rig.Choose("*.mes", "", [&](Dateiwahl& c) {
    c.FolderChanged("C:\\Daten");
    // Puts a known name into the box, so that the failed change of drive can be seen to leave it
    // alone.
    c.FileClicked("liste.mes");
    c.DriveChanged("A:");
    EXPECT_EQ(rig.ui.messages, std::vector<std::string>{"Gerät nicht verfügbar"});
    // The drive box keeps the drive that was picked although the folder and file lists stay on
    // C:\Daten; the two may disagree until a readable drive is chosen.
    EXPECT_EQ(c.Drive1.drive, "A:");
    EXPECT_EQ(c.Dir1.path, "C:\\Daten");
    EXPECT_EQ(c.File1.folder, "C:\\Daten");
    EXPECT_EQ(c.Text2.text, "liste.mes");
    c.DriveChanged("D:");
    EXPECT_EQ(c.Dir1.path, "D:\\");
    EXPECT_EQ(c.Text2.text, "D:\\");
    c.CancelChoice();
  });
  EXPECT_EQ(rig.ui.messages.size(), 1u);
}

TEST(Dateiwahl, FileListFollowsThePatternAndADoubleClickConfirms) {
  ChooserRig rig(test::WindowsDisk());
  const std::string path = rig.Choose("*.mes", "", [](Dateiwahl& c) {
    c.FolderChanged("C:\\Daten");
    // Patterns match without regard to case: "*.mes" finds LISTE2.MES, and "*.TXT" below finds
    // notiz.txt.
    EXPECT_EQ(c.FileEntries(), (std::vector<std::string>{"liste.mes", "LISTE2.MES"}));
    c.PatternChanged("*.TXT");
    EXPECT_EQ(c.File1.pattern, "*.TXT");
    EXPECT_EQ(c.FileEntries(), std::vector<std::string>{"notiz.txt"});
    c.PatternChanged("*.mes");
    c.FileClicked("LISTE2.MES");
    EXPECT_EQ(c.Text2.text, "LISTE2.MES");
    // The double click confirms by itself. The name keeps its own spelling, since ".MES" already
    // counts as the extension of "*.mes".
    c.FileDoubleClicked("LISTE2.MES");
  });
  EXPECT_EQ(path, "C:\\Daten\\LISTE2.MES");
}

TEST(Dateiwahl, FolderListShowsTheWayDownAndTheSubfolders) {
  ChooserRig rig(test::WindowsDisk());
  rig.Choose("*.mes", "", [](Dateiwahl& c) {
    c.FolderChanged("C:\\Daten");
    const std::vector<FolderEntry> entries = c.FolderEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, "C:\\");
    EXPECT_EQ(entries[1].path, "C:\\Daten");
    EXPECT_TRUE(entries[1].current);
    EXPECT_EQ(entries[2].path, "C:\\Daten\\Tabellen");
    EXPECT_EQ(entries[2].name, "Tabellen");
    EXPECT_EQ(entries[2].depth, 2);
    c.FolderChanged("C:\\Weg");  // gone: not taken
    EXPECT_EQ(c.Dir1.path, "C:\\Daten");
    c.CancelChoice();
  });
}

TEST(Dateiwahl, LinuxFolderIsRememberedWholeAndOpenedDirectly) {
  ChooserRig rig(test::LinuxDisk());
  EXPECT_EQ(
      rig.Choose("*.mes", "",
                 [](Dateiwahl& c) {
                   EXPECT_EQ(c.Dir1.path, "/home/kv");
                   EXPECT_EQ(c.Drive1.drive, "/");
                   c.FolderChanged("/home/kv/tabellen");
                   EXPECT_EQ(c.FileEntries(), (std::vector<std::string>{"nord.mes", "Sued.MES"}));
                   Type(c, "nord");
                 }),
      "/home/kv/tabellen/nord.mes");
  // A Linux folder is not split: the drive stays empty and the folder setting holds the whole
  // path.
  EXPECT_EQ(rig.settings.ChooserDrive, "");
  EXPECT_EQ(rig.settings.ChooserFolder, "/home/kv/tabellen");
  rig.Choose("*.mes", "", [](Dateiwahl& c) {
    EXPECT_EQ(c.Dir1.path, "/home/kv/tabellen");
    EXPECT_EQ(c.Text2.text, "");
    // A volume of its own opens at its mount point.
    c.DriveChanged("/media/stick");
    EXPECT_EQ(c.Dir1.path, "/media/stick");
    c.FolderChanged("/media/stick/daten");
    Type(c, "sued.mes");
  });
  EXPECT_EQ(rig.settings.ChooserPath, "/media/stick/daten/sued.mes");
  EXPECT_EQ(rig.settings.ChooserFolder, "/media/stick/daten");
  // Typed Windows paths keep their meaning on Linux.
  EXPECT_EQ(rig.Choose("*.mes", "", [](Dateiwahl& c) { Type(c, "D:\\Archiv\\liste"); }),
            "D:\\Archiv\\liste.mes");
  EXPECT_EQ(rig.settings.ChooserFolder, "/media/stick/daten");
  EXPECT_TRUE(rig.ui.messages.empty());
}

TEST(Dateiwahl, LinuxFolderThatIsGoneFallsBackToTheWorkingDirectory) {
  ChooserRig rig(test::LinuxDisk());
  rig.settings.ChooserFolder = "/media/weg";
  rig.Choose("*.mes", "", [](Dateiwahl& c) {
    EXPECT_EQ(c.Dir1.path, "/home/kv");
    // The lists stood in /home/kv from the start, so falling back to it is no move and leaves the
    // name box empty.
    EXPECT_EQ(c.Text2.text, "");
    c.CancelChoice();
  });
  EXPECT_TRUE(rig.ui.messages.empty());
}

}  // namespace
}  // namespace kv
