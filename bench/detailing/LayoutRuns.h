// The two layout runs timed on a 10-span line of either kind: the bands
// (with the number of plan-geometry builds they asked for, when the line
// counts them) and the labels.
#pragma once

#include <benchmark/benchmark.h>

#include "detailing/ConcreteViewSetting.h"
#include "detailing/RodPoser.h"

template <class Line> void BM_BarLayout(benchmark::State& state)
{
  Line line;
  CConcreteViewSetting settings;
  settings.BottomLevel = -0.5;
  long trials = 0;
  for (auto _ : state) {
    const long before = line.Builds();
    TSteelRodPoser poser;
    benchmark::DoNotOptimize(poser.Run(line.members, &settings));
    trials = line.Builds() - before;
  }
  if (trials > 0)
    state.counters["trials"] = double(trials);
  state.counters["rods"] = double(line.rods.size());
}

template <class Line> void BM_LabelLayout(benchmark::State& state)
{
  Line line;
  CConcreteViewSetting settings;
  for (auto _ : state) {
    TPosRodPoser poser;
    benchmark::DoNotOptimize(poser.Run(line.members, nullptr, &settings));
  }
}
