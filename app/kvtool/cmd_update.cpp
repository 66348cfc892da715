// kvtool program / pack: the program files as the update windows load them, and the firmware
// packer of the tools menu.
#include <charconv>
#include <cstdint>

#include "base/errors.h"
#include "base/file_io.h"
#include "kvtool/commands.h"
#include "kvtool/progress_line.h"
#include "link/device_model.h"
#include "link/link_texts.h"
#include "link/verbindungstest.h"
#include "shell/shell_texts.h"
#include "shell/start.h"
#include "update/firmware_packer.h"
#include "update/program_file.h"
#include "update/program_update.h"

namespace kv {
namespace {

// The size test comes first because the subtraction would wrap for a text shorter than the tail.
// The comparison is exact in case, so "FW.ldr" does not end with ".LDR".
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Takes the last four bytes of the path, or all of a shorter one, and lowers only ASCII letters:
// "KV.PR3" gives ".pr3" and so kKv3. Any other ending gives nullopt, which the caller must test
// before using the kind.
std::optional<ProgramKind> KindOfProgram(const std::string& path) {
  std::string lower = path.substr(path.size() >= 4 ? path.size() - 4 : 0);
  for (char& c : lower) {
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  if (lower == ".pro") {
    return ProgramKind::kKv2;
  }
  if (lower == ".pr3") {
    return ProgramKind::kKv3;
  }
  return std::nullopt;
}

}  // namespace

// Drives the window's own controls in the order a person would use them. Each stage that does not
// succeed ends the command with kExitFailure before the next one starts.
int RunUpdateProgram(Tool& tool, const CommandArgs& args) {
  if (args.positionals.size() != 1) {
    return UsageError(tool);
  }
  // As the main window's command: the warning, the connection test, the window by the model.
  if (!tool.ui.Confirm(std::string(shell_texts::kProgrammingWarning))) {
    return kExitFailure;
  }
  const std::unique_ptr<CommControl> due = tool.MakeComm();
  Verbindungstest verbindungstest(*due, tool.settings, tool.clock, tool.ui);
  tool.ui.ShowModal(verbindungstest);
  // The result of the test is read back from the shared settings, so this check has to follow the
  // modal call.
  if (!tool.settings.Connected) {
    tool.ui.Message(std::string(link_texts::kNotConnected));
    return kExitFailure;
  }
  GivenFiles chooser(tool.settings, {}, tool.Path(args.positionals[0]));
  const std::unique_ptr<CommControl> duep = tool.MakeComm();
  std::unique_ptr<ProgramUpdateWindow> window;
  // The model found by the test picks the window; the file's ending plays no part here, unlike in
  // RunProgram.
  if (ModelOf(tool.settings.DeviceIdent) == DeviceModel::kKv3) {
    window = std::make_unique<UpdateproKv3>(*duep, tool.settings, tool.clock, tool.ui,
                                            verbindungstest, chooser);
  } else {
    window = std::make_unique<updatepro>(*duep, tool.settings, tool.clock, tool.ui, verbindungstest,
                                         chooser);
  }
  tool.ui.ShowModal(*window);
  // Setting the tick does not run the handler, so both lines are needed, the tick first. Whether
  // the start button is enabled afterwards decides if the update may go on.
  window->ChPro.checked = true;
  window->ChProClick();
  if (!window->ProStart.enabled) {
    return kExitFailure;
  }
  ProgressLine progress(tool.err, tool.ui, tool.env.err_terminal, args.Flag("quiet"));
  progress.Say(window->Caption + ": " + window->Go.text);
  std::string shown;
  // The callback holds progress, shown and window by reference, so it has to be set before
  // ProStartClick and they must outlive that call. A line is printed only when it differs from the
  // last one printed, while the page display is refreshed on each call as long as it is visible.
  window->on_progress = [&] {
    const std::string line =
        window->Go.text + (window->Pages.visible ? "  " + window->Pages.text : "");
    if (line != shown && !window->Go.text.empty()) {
      progress.Plain(line);
      shown = line;
    }
    if (window->Pages.visible) {
      progress.Live(window->Pages);
    }
  };
  window->ProStartClick();
  // Saved before the outcome is looked at, so the settings are kept after a failed update too.
  SaveSettings(tool.settings, tool.switches, tool.config_path);
  return window->LastEnd() == ProgramUpdateEnd::kSucceeded ? kExitOk : kExitFailure;
}

// Works on the file alone and opens no line to a device. The ending decides which kind of program
// the loader expects, and an unknown ending counts as wrong use, not as a failed load.
int RunProgram(Tool& tool, const CommandArgs& args) {
  if (args.positionals.size() != 1) {
    return UsageError(tool);
  }
  const std::string& path = args.positionals[0];
  const std::optional<ProgramKind> kind = KindOfProgram(path);
  if (!kind) {
    tool.err << "kvtool program: die Datei muss auf .pro (KV II) oder .pr3 (KV III) enden\n";
    return kExitUsage;
  }
  const ProgramLoad load = LoadProgramImage(tool.Path(path), *kind);
  if (load.failure != ProgramLoadFailure::kNone) {
    tool.ui.Message(load.message);
    return kExitFailure;
  }
  // The image is written before the success line, so a write that fails reports its error and
  // never prints "O.K.!".
  if (const std::optional<std::string> out = args.Value("out")) {
    try {
      WriteFileAtomically(tool.Path(*out), load.image);
    } catch (const FileError& error) {
      tool.ui.Message(error.what());
      return kExitFailure;
    }
  }
  // What the window's progress field shows after a good load.
  tool.out << "Programmdatei wird geladen ... O.K.!\n";
  return kExitOk;
}

int RunPack(Tool& tool, const CommandArgs& args) {
  if (args.positionals.size() != 2) {
    return UsageError(tool);
  }
  // The window's fields hold the paths without their extensions.
  std::string source = args.positionals[0];
  std::string target = args.positionals[1];
  // A name given with or without its ending leads to the same path: "FW.LDR" and "FW" both become
  // "FW".
  if (EndsWith(source, ".LDR")) {
    source.resize(source.size() - 4);
  }
  if (EndsWith(target, ".pr3")) {
    target.resize(target.size() - 4);
  }
  std::uint32_t seed = FreshSeed();
  if (const std::optional<std::string> text = args.Value("seed")) {
    const char* end = text->data() + text->size();
    // from_chars takes no sign or leading blank for an unsigned number and reports overflow in ec,
    // so "-1" and "4294967296" are refused. Comparing ptr with end refuses trailing characters as
    // in "12x".
    const auto [ptr, ec] = std::from_chars(text->data(), end, seed);
    if (text->empty() || ec != std::errc() || ptr != end) {
      tool.err << "kvtool pack: --seed braucht eine Zahl von 0 bis 4294967295\n";
      return kExitUsage;
    }
  }
  return PackFirmware(tool.Path(source), tool.Path(target), tool.ui, seed) == PackOutcome::kPacked
             ? kExitOk
             : kExitFailure;
}

}  // namespace kv
