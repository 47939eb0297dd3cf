// A template body repeated 10 and 50 times, filled the way the report back
// end fills it: find each "%KEY%", select it and replace it with text. The
// time per repetition must stay flat (a fill linear in the report's size).
#include <benchmark/benchmark.h>

#include <string>

#include "reports/RichEditReportCtrl.h"

namespace {

std::string Template(int repeats)
{
  std::string body;
  for (int k = 0; k < 40; ++k)
    body += "\\pard\\tx3000\\tqr\\tx9000 {\\b Verifica " + std::to_string(k) +
            "}\\tab %ORVN_VALUE%\\tab %ORVN_UNIT% Verified, testo descrittivo della riga.\\par\n";
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  for (int r = 0; r < repeats; ++r)
    rtf += body;
  return rtf + "}";
}

void Fill(benchmark::State& state)
{
  const std::string rtf = Template(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CRichEditReportCtrl control;
    control.SetRtfText(rtf);
    int keys = 0;
    for (int p = control.FindText(0, -1, "%"); p >= 0; p = control.FindText(p, -1, "%")) {
      const int q = control.FindText(p + 1, -1, "%");
      if (q < 0)
        break;
      control.SetSel(p, q + 1);
      control.ReplaceSel(control.GetSelText().size() > 10 ? "-5.00e-04" : "kN");
      int end;
      control.GetSel(p, end);
      p = end;
      ++keys;
    }
    benchmark::DoNotOptimize(keys);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel("items: template repetitions");
}

} // namespace

BENCHMARK(Fill)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
