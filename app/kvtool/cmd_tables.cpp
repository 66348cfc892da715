// kvtool check / image: the table files as the table update window loads, links and builds them.
#include <cctype>
#include <optional>

#include "base/errors.h"
#include "base/file_io.h"
#include "kvtool/commands.h"
#include "tables/table_update.h"

namespace kv {
namespace {

// Goes by the last extension alone, in any case: "points.MES" is kMes. The content of the file
// plays no part.
std::optional<TableKind> KindOfPath(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of("/\\");
  // A dot ahead of the last slash belongs to a folder name, so "v1.2/points" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return std::nullopt;
  }
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) {
    // tolower is undefined for negative values other than EOF, which a plain char from an umlaut
    // can be; hence the cast to unsigned char first.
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

// Turns a FileError into a message and false, so the caller only has to choose the exit code.
// Other exceptions pass through.
bool WriteOutput(Tool& tool, const std::string& path, const Bytes& content) {
  try {
    WriteFileAtomically(tool.Path(path), content);
    return true;
  } catch (const FileError& error) {
    tool.ui.Message(error.what());
    return false;
  }
}

}  // namespace

int RunCheck(Tool& tool, const CommandArgs& args) {
  const std::vector<std::string>& files = args.positionals;
  const std::optional<std::string> out = args.Value("out");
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
  // An empty table stands for a failed load: the command ends before --out is touched and without
  // "O.K.".
  if (table.empty()) {
    return kExitFailure;
  }
  // The file is written before "O.K." is printed, so that word also vouches for the output when
  // --out is given.
  if (out && !WriteOutput(tool, *out, table)) {
    return kExitFailure;
  }
  tool.out << "O.K.\n" << std::flush;
  return kExitOk;
}

int RunImage(Tool& tool, const CommandArgs& args) {
  const std::vector<std::string>& files = args.positionals;
  const std::optional<std::string> layout = args.Value("layout");
  const std::optional<std::string> out = args.Value("out");
  const std::optional<std::string> linked_out = args.Value("linked");
  // --linked is the one optional output. The three files are told apart by their position; their
  // extensions are not looked at here, unlike in the check command.
  if (files.size() != 3 || !layout || !out || (*layout != "text" && *layout != "kv3")) {
    tool.err << "kvtool image: drei Tabellendateien, --layout text oder kv3 und --out "
                "erwartet\n";
    return UsageError(tool);
  }
  const TablePreparation prepared = PrepareTableFiles(Named(tool, files[0]), Named(tool, files[1]),
                                                      Named(tool, files[2]), tool.ui);
  const Bytes* image =
      ImageForLayout(prepared, *layout == "kv3" ? TableLayout::kKv3 : TableLayout::kText, tool.ui);
  // No image for the chosen layout means failure, and it is settled before any output is begun, so
  // --linked alone is never written.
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
    // Add and Commit share one try block: a FileError from either gives the message and the
    // failure code, and "O.K." is reached only after Commit has returned.
    outputs.Commit();
  } catch (const FileError& error) {
    tool.ui.Message(error.what());
    return kExitFailure;
  }
  tool.out << "O.K.\n" << std::flush;
  return kExitOk;
}

}  // namespace kv
