// Round-off of the slab's results, judged against the analysis itself: a
// value within a millionth of what the slab's own loads make of that
// quantity is the round-off of a zero field (a slab settling rigidly
// bends by nothing), shown and reported as zero.
#pragma once

class TOrvnModel;

// The largest pressure the loads put on the slab (Pa): the distributed
// loads, the self weight when it is counted, and each leg or wheel load
// over its footprint as entered.
double GetSlabLoadPressure(const TOrvnModel& model);

// The size below which a value of a slab result component (64 to 70, in
// S.I. units) is round-off; 0 for any other component, or when nothing
// loads the slab (its results are then exact zeros).
double GetSlabRoundOff(const TOrvnModel& model, int component);
