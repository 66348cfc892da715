// Time of every stage of a table update before the upload: parsing the three files, the point
// limit and parameter check, the linking, the two images, and all of it in one go. Runs at 1000
// measuring points (a full Kelvane) with one parameter and with 1024 parameters, every point on
// the last of them, so that every look-up goes to the far end of the parameter list.
#include <benchmark/benchmark.h>

#include "tables/kv3_blocks.h"
#include "tables/mes_table.h"
#include "tables/par_table.h"
#include "tables/table_fixtures.h"  // tests/tables: the table generator
#include "tables/table_image.h"
#include "tables/table_link.h"
#include "tables/table_update.h"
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

// range(0) measuring points in offices of 50, range(1) parameters (the points use the last).
struct Stage {
  explicit Stage(const benchmark::State& state)
      : text(test::GenerateTables(static_cast<std::size_t>(state.range(0)) / 50, 50, "Stand 2024",
                                  0, static_cast<std::size_t>(state.range(1)))),
        mes(ParseMesTable(text.mes_text, ui)),
        par(ParseParTable(text.par_text, ui)),
        zuo(ParseZuoTable(text.zuo_text, ui)),
        linked(LinkTables(mes, zuo, ui)) {}

  SilentUi ui;
  test::GeneratedTables text;
  Bytes mes;
  Bytes par;
  Bytes zuo;
  Bytes linked;
};

void Label(benchmark::State& state, const SilentUi& ui) {
  state.SetLabel(ui.messages == 0 ? "no message" : "with messages");
}

void BM_ParseMes(benchmark::State& state) {
  Stage s(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseMesTable(s.text.mes_text, s.ui));
  }
  Label(state, s.ui);
}

void BM_ParsePar(benchmark::State& state) {
  Stage s(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseParTable(s.text.par_text, s.ui));
  }
  Label(state, s.ui);
}

void BM_ParseZuo(benchmark::State& state) {
  Stage s(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseZuoTable(s.text.zuo_text, s.ui));
  }
  Label(state, s.ui);
}

void BM_CheckPointsAndParameters(benchmark::State& state) {
  Stage s(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(CheckPointLimit(s.mes, s.ui) &&
                             CheckAssignedParameters(s.par, s.zuo, s.ui));
  }
  Label(state, s.ui);
}

void BM_LinkTables(benchmark::State& state) {
  Stage s(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(LinkTables(s.mes, s.zuo, s.ui));
  }
  Label(state, s.ui);
}

void BM_BuildKv3Blocks(benchmark::State& state) {
  Stage s(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(BuildStandBlock(s.mes));
    benchmark::DoNotOptimize(BuildParBlock(s.par));
    benchmark::DoNotOptimize(BuildAmtBlock(s.mes));
    benchmark::DoNotOptimize(BuildMstBlock(s.linked));
  }
}

// Both images; a full table fills neither layout, so this run ends at the overflow check after
// building every block (the label says so).
void BM_BuildTableImages(benchmark::State& state) {
  Stage s(state);
  bool built = false;
  for (auto _ : state) {
    const TableImages images = BuildTableImages(s.mes, s.par, s.linked, s.ui);
    built = images.built;
    benchmark::DoNotOptimize(images);
  }
  state.SetLabel(built ? "both images built" : "refused: overflow");
}

// Every stage from the three texts to the images, as the table update runs them.
void BM_AllStages(benchmark::State& state) {
  Stage s(state);
  bool ready = false;
  for (auto _ : state) {
    const TablePreparation prepared =
        PrepareTables(ParseMesTable(s.text.mes_text, s.ui), ParseParTable(s.text.par_text, s.ui),
                      ParseZuoTable(s.text.zuo_text, s.ui), s.ui);
    ready = prepared.ready;
    benchmark::DoNotOptimize(prepared);
  }
  state.SetLabel(ready ? "both images built" : "refused: overflow");
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({500, 1})->Args({1000, 1})->Args({1000, 1024})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ParseMes)->Apply(Sizes);
BENCHMARK(BM_ParsePar)->Apply(Sizes);
BENCHMARK(BM_ParseZuo)->Apply(Sizes);
BENCHMARK(BM_CheckPointsAndParameters)->Apply(Sizes);
BENCHMARK(BM_LinkTables)->Apply(Sizes);
BENCHMARK(BM_BuildKv3Blocks)->Apply(Sizes);
BENCHMARK(BM_BuildTableImages)->Apply(Sizes);
BENCHMARK(BM_AllStages)->Apply(Sizes);

}  // namespace
}  // namespace kv

BENCHMARK_MAIN();
