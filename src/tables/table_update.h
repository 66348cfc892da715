#pragma once
// The steps of a table update before anything goes to the device: the three files loaded and
// checked, the point limit, the parameter check, the linking and both table images. The table
// update window and `kvtool image` run the same steps; every message goes through the Ui, in the
// order the steps meet them.

#include <string>
#include <utility>

#include "base/bytes.h"
#include "base/ui.h"
#include "tables/table_image.h"

namespace kv {

enum class TableKind { kMes, kPar, kZuo };

// A table file as it is opened and as its message names it: the window names the chooser's path,
// kvtool the name given on its command line while it opens that name in its folder.
struct TableFileName {
  TableFileName(std::string path_and_name) : path(path_and_name), shown(std::move(path_and_name)) {}
  TableFileName(std::string open_path, std::string shown_name)
      : path(std::move(open_path)), shown(std::move(shown_name)) {}
  std::string path;
  std::string shown;
};

// Reads a table file and checks it with its kind's parser: the table, or "" after the one
// message ("Fehler beim Lesen der Datei: " + shown + "!" or the parser's report).
Bytes LoadTableFile(const TableFileName& file, TableKind kind, Ui& ui);

struct TablePreparation {
  // false: a message said why, or the user cancelled a warning; nothing is to be sent.
  bool ready = false;
  Bytes mes_table;
  Bytes par_table;
  Bytes zuo_table;
  Bytes linked_table;
  TableImages images;  // both layouts; images.kv3_failure says when the KV3 one must not go
};

// Point limit, parameter check, linking and both images, from three loaded tables.
TablePreparation PrepareTables(Bytes mes_table, Bytes par_table, Bytes zuo_table, Ui& ui);

// The three files loaded in the order measuring points, parameters, assignments (the first that
// fails ends it), then PrepareTables.
TablePreparation PrepareTableFiles(const TableFileName& mes_file, const TableFileName& par_file,
                                   const TableFileName& zuo_file, Ui& ui);

enum class TableLayout { kText, kKv3 };

// The image of the chosen layout from a ready preparation; nullptr after the refusal message
// when the KV3 layout is chosen and its image could not be built.
const Bytes* ImageForLayout(const TablePreparation& prepared, TableLayout layout, Ui& ui);

}  // namespace kv
