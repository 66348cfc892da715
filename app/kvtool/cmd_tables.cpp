// kvtool check / image: the table files as the table update window loads, links and builds them.
#include <cctype>
#include <optional>

#include "base/errors.h"
#include "base/file_io.h"
#include "kvtool/commands.h"
#include "tables/mes_table.h"
#include "tables/par_table.h"
#include "tables/table_image.h"
#include "tables/table_link.h"
#include "tables/table_reader.h"
#include "tables/zuo_table.h"

namespace kv {
namespace {

enum class TableKind { kMes, kPar, kZuo };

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

// The file's table, or "" after the message that the window would show.
Bytes LoadTable(Tool& tool, const std::string& path, TableKind kind) {
  Bytes text;
  try {
    text = LoadTableText(tool.Path(path));
  } catch (const FileError&) {
    tool.ui.Message("Fehler beim Lesen der Datei: " + path + "!");
    return {};
  }
  switch (kind) {
    case TableKind::kMes:
      return ParseMesTable(text, tool.ui);
    case TableKind::kPar:
      return ParseParTable(text, tool.ui);
    case TableKind::kZuo:
      return ParseZuoTable(text, tool.ui);
  }
  return {};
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
  const Bytes table = LoadTable(tool, files[0], *kind);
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
  const Bytes mes = LoadTable(tool, files[0], TableKind::kMes);
  if (mes.empty()) {
    return kExitFailure;
  }
  const Bytes par = LoadTable(tool, files[1], TableKind::kPar);
  if (par.empty()) {
    return kExitFailure;
  }
  const Bytes zuo = LoadTable(tool, files[2], TableKind::kZuo);
  if (zuo.empty()) {
    return kExitFailure;
  }
  // The steps of the upload up to the point where the device chooses its layout.
  if (!CheckPointLimit(mes, tool.ui) || !CheckAssignedParameters(par, zuo, tool.ui)) {
    return kExitFailure;
  }
  const Bytes linked = LinkTables(mes, zuo, tool.ui);
  if (linked.empty()) {
    return kExitFailure;
  }
  const TableImages images = BuildTableImages(mes, par, linked, tool.ui);
  if (!images.built) {
    return kExitFailure;
  }
  const bool kv3 = *layout == "kv3";
  if (kv3 && !images.kv3_failure.empty()) {
    tool.ui.Message(Kv3RefusalMessage(images.kv3_failure));
    return kExitFailure;
  }
  if (!WriteOutput(tool, *out, kv3 ? images.kv3_image : images.text_image)) {
    return kExitFailure;
  }
  if (linked_out && !WriteOutput(tool, *linked_out, linked)) {
    return kExitFailure;
  }
  tool.out << "O.K.\n" << std::flush;
  return kExitOk;
}

}  // namespace kv
