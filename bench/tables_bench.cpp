// Time to parse, link and build the device table images of large tables.
#include <benchmark/benchmark.h>

#include "tables/kv3_blocks.h"
#include "tables/mes_table.h"
#include "tables/par_table.h"
#include "tables/table_fixtures.h"  // tests/tables: the table generator
#include "tables/table_image.h"
#include "tables/table_link.h"
#include "tables/zuo_table.h"

namespace kv {
namespace {

// Answers every box at once: the benchmark measures the tables, not a person.
class SilentUi final : public Ui {
 public:
  void Message(const std::string&) override { ++messages; }
  bool Confirm(const std::string&) override { return true; }
  void ShowModal(Window&) override {}
  void Yield(double) override {}
  long messages = 0;
};

// `points` measuring points in offices of 50, each point with one parameter.
test::GeneratedTables Tables(std::size_t points) {
  return test::GenerateTables(points / 50, 50, "Stand 2024");
}

void BM_ParseTables(benchmark::State& state) {
  const test::GeneratedTables t = Tables(static_cast<std::size_t>(state.range(0)));
  SilentUi ui;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseMesTable(t.mes_text, ui));
    benchmark::DoNotOptimize(ParseParTable(t.par_text, ui));
    benchmark::DoNotOptimize(ParseZuoTable(t.zuo_text, ui));
  }
  state.SetLabel(ui.messages == 0 ? "good tables" : "tables with errors");
}
BENCHMARK(BM_ParseTables)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_LinkTables(benchmark::State& state) {
  const test::GeneratedTables t = Tables(static_cast<std::size_t>(state.range(0)));
  SilentUi ui;
  const Bytes mes = ParseMesTable(t.mes_text, ui);
  const Bytes par = ParseParTable(t.par_text, ui);
  const Bytes zuo = ParseZuoTable(t.zuo_text, ui);
  for (auto _ : state) {
    benchmark::DoNotOptimize(CheckAssignedParameters(par, zuo, ui));
    benchmark::DoNotOptimize(LinkTables(mes, zuo, ui));
  }
}
BENCHMARK(BM_LinkTables)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_BuildKv3Blocks(benchmark::State& state) {
  const test::GeneratedTables t = Tables(static_cast<std::size_t>(state.range(0)));
  SilentUi ui;
  const Bytes mes = ParseMesTable(t.mes_text, ui);
  const Bytes par = ParseParTable(t.par_text, ui);
  const Bytes linked = LinkTables(mes, ParseZuoTable(t.zuo_text, ui), ui);
  for (auto _ : state) {
    benchmark::DoNotOptimize(BuildStandBlock(mes));
    benchmark::DoNotOptimize(BuildParBlock(par));
    benchmark::DoNotOptimize(BuildAmtBlock(mes));
    benchmark::DoNotOptimize(BuildMstBlock(linked));
  }
}
BENCHMARK(BM_BuildKv3Blocks)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The whole way of an upload up to the layout choice. 1000 points fill neither layout, so that
// run ends at the KV3 overflow check; 500 points give both images.
void BM_ParseLinkBuild(benchmark::State& state) {
  const test::GeneratedTables t = Tables(static_cast<std::size_t>(state.range(0)));
  SilentUi ui;
  bool built = false;
  for (auto _ : state) {
    const Bytes mes = ParseMesTable(t.mes_text, ui);
    const Bytes par = ParseParTable(t.par_text, ui);
    const Bytes zuo = ParseZuoTable(t.zuo_text, ui);
    const bool checked = CheckPointLimit(mes, ui) && CheckAssignedParameters(par, zuo, ui);
    const Bytes linked = LinkTables(mes, zuo, ui);
    const TableImages images = BuildTableImages(mes, par, linked, ui);
    built = checked && images.built;
    benchmark::DoNotOptimize(images);
  }
  state.SetLabel(built ? "both images built" : "refused: overflow");
}
BENCHMARK(BM_ParseLinkBuild)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv

BENCHMARK_MAIN();
