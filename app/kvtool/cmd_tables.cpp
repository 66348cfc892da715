// kvtool check / image: the table files as the table update window loads, links and builds them.
#include <cctype>
#include <optional>

#include "base/errors.h"
#include "base/file_io.h"
#include "kvtool/commands.h"
#include "tables/table_update.h"

namespace kv {
namespace {

std::optional<TableKind> KindOfPath(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return std::nullopt;
  }
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (extension == "mes") {
    return TableKind::kMes;
  }
  if (extension == "par") {
    return TableKind::kPar;
  }
  if (extension == "zuo") {
    return TableKind::kZuo;
  }
  return std::nullopt;
}

// A file named on the command line: opened in the tool's folder, named as given.
TableFileName Named(const Tool& tool, const std::string& name) {
  return {tool.Path(name), name};
}

bool WriteOutput(Tool& tool, const std::string& path, const Bytes& content) {
  try {
    WriteFileAtomically(tool.Path(path), content);
    return true;
  } catch (const FileError& error) {
    tool.ui.Message(error.what());
    return false;
  }
}

// Splits the arguments into positionals and the values of the named options. Gives false (after
// saying why) for an unknown option or one without its value.
bool SplitArguments(Tool& tool, const char* command, const std::vector<std::string>& args,
                    const std::vector<std::string>& names, std::vector<std::string>& positionals,
                    std::vector<std::optional<std::string>>& values) {
  values.assign(names.size(), std::nullopt);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0) {
      positionals.push_back(arg);
      continue;
    }
    bool known = false;
    for (std::size_t k = 0; k < names.size(); ++k) {
      const std::string option = "--" + names[k];
      if (arg == option) {
        if (i + 1 >= args.size()) {
          tool.err << "kvtool " << command << ": " << option << " braucht einen Wert\n";
          return false;
        }
        values[k] = args[++i];
        known = true;
      } else if (arg.rfind(option + "=", 0) == 0) {
        values[k] = arg.substr(option.size() + 1);
        known = true;
      }
    }
    if (!known) {
      tool.err << "kvtool " << command << ": unbekannte Option: " << arg << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int RunCheck(Tool& tool, const std::vector<std::string>& args) {
  std::vector<std::string> files;
  std::vector<std::optional<std::string>> values;
  if (!SplitArguments(tool, "check", args, {"out"}, files, values)) {
    return UsageError(tool);
  }
  if (files.size() != 1) {
    tool.err << "kvtool check: genau eine Tabellendatei erwartet\n";
    return UsageError(tool);
  }
  const std::optional<TableKind> kind = KindOfPath(files[0]);
  if (!kind) {
    tool.err << "kvtool check: die Datei muss auf .mes, .par oder .zuo enden: " << files[0] << "\n";
    return UsageError(tool);
  }
  const Bytes table = LoadTableFile(Named(tool, files[0]), *kind, tool.ui);
  if (table.empty()) {
    return kExitFailure;
  }
  if (values[0] && !WriteOutput(tool, *values[0], table)) {
    return kExitFailure;
  }
  tool.out << "O.K.\n" << std::flush;
  return kExitOk;
}

int RunImage(Tool& tool, const std::vector<std::string>& args) {
  std::vector<std::string> files;
  std::vector<std::optional<std::string>> values;
  if (!SplitArguments(tool, "image", args, {"layout", "out", "linked"}, files, values)) {
    return UsageError(tool);
  }
  const std::optional<std::string>& layout = values[0];
  const std::optional<std::string>& out = values[1];
  const std::optional<std::string>& linked_out = values[2];
  if (files.size() != 3 || !layout || !out || (*layout != "text" && *layout != "kv3")) {
    tool.err << "kvtool image: drei Tabellendateien, --layout text oder kv3 und --out "
                "erwartet\n";
    return UsageError(tool);
  }
  const TablePreparation prepared = PrepareTableFiles(Named(tool, files[0]), Named(tool, files[1]),
                                                      Named(tool, files[2]), tool.ui);
  const Bytes* image =
      ImageForLayout(prepared, *layout == "kv3" ? TableLayout::kKv3 : TableLayout::kText, tool.ui);
  if (image == nullptr) {
    return kExitFailure;
  }
  // Both outputs or neither: each is written beside its place before either is put there.
  try {
    OutputFiles outputs;
    outputs.Add(tool.Path(*out), *image);
    if (linked_out) {
      outputs.Add(tool.Path(*linked_out), prepared.linked_table);
    }
    outputs.Commit();
  } catch (const FileError& error) {
    tool.ui.Message(error.what());
    return kExitFailure;
  }
  tool.out << "O.K.\n" << std::flush;
  return kExitOk;
}

}  // namespace kv
