// kvtool upload-tables: the table update window's upload, with the three files named on the
// command line in place of the file chooser.
#include <functional>

#include "kvtool/commands.h"
#include "kvtool/progress_line.h"
#include "link/verbindungstest.h"
#include "shell/kv_config.h"
#include "tables/updatetab.h"

namespace kv {

int RunUploadTables(Tool& tool, const CommandArgs& args) {
  if (args.positionals.size() != 3) {
    return UsageError(tool);
  }
  const std::vector<std::string>& files = args.positionals;
  GivenFiles chooser(tool.settings,
                     {tool.Path(files[0]), tool.Path(files[1]), tool.Path(files[2])});
  const std::unique_ptr<CommControl> due = tool.MakeComm();
  Verbindungstest verbindungstest(*due, tool.settings, tool.clock, tool.ui);
  const std::unique_ptr<CommControl> duep = tool.MakeComm();
  updatetab window(*duep, tool.settings, tool.clock, tool.ui, verbindungstest, chooser);
  tool.ui.ShowModal(window);

  ProgressLine progress(tool.err, tool.ui, tool.env.err_terminal, args.Flag("quiet"));
  // The three boxes ticked one after the other, as a person would; a bad file ends it.
  const std::pair<CheckBox*, std::function<void()>> boxes[] = {
      {&window.ChMes, [&] { window.ChMesClick(); }},
      {&window.ChPar, [&] { window.ChParClick(); }},
      {&window.ChZuo, [&] { window.ChZuoClick(); }},
  };
  for (const auto& [box, click] : boxes) {
    box->checked = true;
    click();
    if (!box->checked) {
      return kExitFailure;
    }
    progress.Say(window.Go.text);
  }

  // Progress lines begin with the upload's first mark; a log gets one line per new mark.
  std::string shown_go = window.Go.text;
  window.on_progress = [&] {
    if (window.Go.text != shown_go && !window.Go.text.empty()) {
      shown_go = window.Go.text;
      progress.Plain(shown_go + "  " + window.Fortschritt.text);
    }
    progress.Live(window.Fortschritt);
  };
  const UploadResult result = window.UploadTables();
  progress.Say(window.Fortschritt.text);
  // What the program keeps at its close: the line the connection test found.
  SaveSettings(tool.settings, tool.switches, tool.config_path);
  return result.outcome == UploadOutcome::kDone ? kExitOk : kExitFailure;
}

}  // namespace kv
