// The grid model of a 10,000-row table of eight kinds of column: building
// it (and its memory), reading every cell's text as painting does, sorting
// it and writing it as a clipboard table.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include "reports/GridColumn.h"
#include "reports/RtfManager.h"

namespace {

constexpr int kRows = 10000;

// Callback of the computed column. It reads column 2, which MakeGrid therefore names in the
// column's source list.
double Twice(TGrid* grid, int row)
{
  return 2 * grid->GetItem(2)->GetCellValue(row);
}

std::unique_ptr<TGrid> MakeGrid()
{
  auto grid = std::make_unique<TGrid>(kRows);
  // Static because the grid is handed a bare pointer and outlives this function. No length goes
  // with it; -1, which is no column number, closes the list.
  static int sources[] = {2, -1};
  grid->AddColumn("Testo", GCK_TEXT);
  grid->AddColumn("Numero", GCK_NUMBER);
  grid->AddColumn("Intero", GCK_INTEGER);
  grid->AddColumn("Lista", GCK_LIST, nullptr, std::make_unique<TGridItemList>(TGridItemList{"uno", "due", "tre"}));
  grid->AddColumn("Casella", GCK_CHECKBOX);
  grid->AddColumn("Stato", GCK_VALUESTATUS);
  grid->AddColumn("Espressione", GCK_EXPRESSION);
  grid->AddColumn("Calcolato", GCK_COMPUTED, sources, nullptr, Twice);
  for (int r = 1; r <= kRows; ++r) {
    grid->SetCellText("riga " + std::to_string(r), r, 1);
    // 7919 shares no factor with 10,000, so the rows get 10,000 different values in scattered
    // order and the sort meets no ties: row 1 gets 7919 * 0.125 = 989.875, row 2 gets 5838 * 0.125
    // = 729.75.
    grid->GetItem(2)->SetCellValue((r * 7919 % kRows) * 0.125, r);
    grid->GetItem(3)->SetCellValue(r, r);
    grid->GetItem(4)->SetCellValue(r % 3, r);
    grid->GetItem(5)->SetCellValue(r % 2, r);
    // The second value cycles through 0, 1 and -1 for rows 1, 2 and 3.
    grid->GetItem(6)->SetCellValuePair(r * 0.5, r % 3 - 1, r);
    grid->SetCellText(std::to_string(r) + "*2", r, 7);
  }
  grid->RecalcLayout(0);
  return grid;
}

void BM_GridBuild(benchmark::State& state)
{
  size_t bytes = 0;
  for (auto _ : state) {
    size_t before = mallinfo2().uordblks;
    auto grid = MakeGrid();
    // Read while the grid is still alive, so the difference is what the model holds. The grid is
    // freed at the end of the pass, and the counter keeps the last pass's figure.
    bytes = mallinfo2().uordblks - before;
    benchmark::DoNotOptimize(grid.get());
  }
  state.counters["model_bytes"] = double(bytes);
}
BENCHMARK(BM_GridBuild)->Unit(benchmark::kMillisecond);

// Every cell's text once: ten thousand rows of painting.
void BM_GridCellTexts(benchmark::State& state)
{
  auto grid = MakeGrid();
  std::string text;
  for (auto _ : state) {
    for (int c = 1; c <= 8; ++c)
      for (int r = 1; r <= kRows; ++r) {
        // One string serves all the calls, so its buffer can be reused from cell to cell.
        grid->GetItem(c)->GetCellText(text, r);
        benchmark::DoNotOptimize(text.data());
      }
  }
  state.SetItemsProcessed(state.iterations() * 8 * kRows);
}
BENCHMARK(BM_GridCellTexts)->Unit(benchmark::kMillisecond);

// A visible page of 40 rows, as one paint reads it.
void BM_GridPageTexts(benchmark::State& state)
{
  auto grid = MakeGrid();
  std::string text;
  for (auto _ : state) {
    for (int c = 1; c <= 8; ++c)
      for (int r = 5000; r < 5040; ++r) {
        grid->GetItem(c)->GetCellText(text, r);
        benchmark::DoNotOptimize(text.data());
      }
  }
}
BENCHMARK(BM_GridPageTexts)->Unit(benchmark::kMicrosecond);

void BM_GridSortByNumber(benchmark::State& state)
{
  for (auto _ : state) {
    // Sorting leaves the rows in order, so each pass needs a fresh unsorted grid, built with the
    // clock stopped.
    state.PauseTiming();
    auto grid = MakeGrid();
    state.ResumeTiming();
    grid->SortByColumn(grid->GetItem(2));
  }
}
BENCHMARK(BM_GridSortByNumber)->Unit(benchmark::kMillisecond);

void BM_GridCopyAsRtfTable(benchmark::State& state)
{
  auto grid = MakeGrid();
  grid->SelectRange({1, 1}, {kRows, 8});
  for (auto _ : state) {
    // The manager belongs to a grid that lives through all the passes; clearing it makes each one
    // start from an empty text.
    grid->GetRtfManager()->ClearText();
    grid->WriteRtfTable(16, 1);
    benchmark::DoNotOptimize(grid->GetRtfManager()->Body().size());
  }
}
BENCHMARK(BM_GridCopyAsRtfTable)->Unit(benchmark::kMillisecond);

} // namespace
