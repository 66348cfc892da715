/*
 * Carries a table update from three files to the image the device will take. Each file is read and
 * parsed, the tables are checked and linked, and both images are built; the first step that fails
 * ends the run. Empty bytes signal failure between the steps, and the ready flag tells the caller
 * whether an image may be fetched at all.
 */
#include "tables/table_update.h"

#include <utility>

#include "base/errors.h"
#include "tables/mes_table.h"
#include "tables/par_table.h"
#include "tables/table_link.h"
#include "tables/table_reader.h"
#include "tables/tables_texts.h"
#include "tables/zuo_table.h"

namespace kv {

Bytes LoadTableFile(const TableFileName& file, TableKind kind, Ui& ui) {
  Bytes text;
  try {
    // Only the reading is guarded; the parsers run outside the try and report through ui.
    text = LoadTableText(file.path);
  } catch (const FileError&) {
    ui.Message(tables_texts::TableReadFailed(file.shown));
    return {};
  }
  switch (kind) {
    case TableKind::kMes:
      return ParseMesTable(text, ui);
    case TableKind::kPar:
      return ParseParTable(text, ui);
    case TableKind::kZuo:
      return ParseZuoTable(text, ui);
  }
  return {};
}

TablePreparation PrepareTables(Bytes mes_table, Bytes par_table, Bytes zuo_table, Ui& ui) {
  TablePreparation prepared;
  prepared.mes_table = std::move(mes_table);
  prepared.par_table = std::move(par_table);
  prepared.zuo_table = std::move(zuo_table);
  // The point limit first, so that nobody is asked about assignments of a table that cannot go.
  if (!CheckPointLimit(prepared.mes_table, ui) ||
      !CheckAssignedParameters(prepared.par_table, prepared.zuo_table, ui)) {
    // The three tables are already moved in, so a refused preparation still holds them, with no
    // linked table or images.
    return prepared;
  }
  prepared.linked_table = LinkTables(prepared.mes_table, prepared.zuo_table, ui);
  // Empty stands for a faulty table as well as a cancelled warning; a successful link holds at
  // least the whole MesTable.
  if (prepared.linked_table.empty()) {
    return prepared;
  }
  prepared.images =
      BuildTableImages(prepared.mes_table, prepared.par_table, prepared.linked_table, ui);
  // A KV3 failure does not show here; ImageForLayout tests it once the layout is known.
  prepared.ready = prepared.images.built;
  return prepared;
}

TablePreparation PrepareTableFiles(const TableFileName& mes_file, const TableFileName& par_file,
                                   const TableFileName& zuo_file, Ui& ui) {
  Bytes mes = LoadTableFile(mes_file, TableKind::kMes, ui);
  if (mes.empty()) {
    return {};
  }
  Bytes par = LoadTableFile(par_file, TableKind::kPar, ui);
  if (par.empty()) {
    return {};
  }
  Bytes zuo = LoadTableFile(zuo_file, TableKind::kZuo, ui);
  if (zuo.empty()) {
    return {};
  }
  return PrepareTables(std::move(mes), std::move(par), std::move(zuo), ui);
}

// The pointer leads into prepared, which must outlive its use.
const Bytes* ImageForLayout(const TablePreparation& prepared, TableLayout layout, Ui& ui) {
  if (!prepared.ready) {
    return nullptr;
  }
  if (layout == TableLayout::kText) {
    return &prepared.images.text_image;
  }
  if (!prepared.images.kv3_failure.empty()) {
    ui.Message(Kv3RefusalMessage(prepared.images.kv3_failure));
    return nullptr;
  }
  return &prepared.images.kv3_image;
}

}  // namespace kv
