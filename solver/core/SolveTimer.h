// Process-wide wall-clock stopwatch of a solution: started before the
// result file is handed to the problem, stopped after a successful solve.
#pragma once

#include <ctime>
#include <string>

namespace Tarq {

class SolveTimer {
public:
  static void Start();
  static void Stop();

  // End minus start, milliseconds included; 0 before the first Stop.
  static double ElapsedSeconds();
  // Difference of the two calendar times, in whole seconds.
  static double CalendarSeconds();
  // Local times "hh:mm:ss.mmm" of the start and of the end.
  static const std::string& StartText();
  static const std::string& EndText();

private:
  struct Moment {
    std::time_t calendar = 0;
    int milliseconds = 0;
    std::string text;
  };
  static void Take(Moment& moment);

  static Moment s_start;
  static Moment s_end;
};

} // namespace Tarq
