// A beam's moment between two result stations of one load case: the cubic
// through the two moments whose slopes are the shears there, exact under
// uniform and linearly varying loads. Whether a moment grows with its shear
// or against it is the solver's own sign convention, which its files do not
// state; it is read from the stations themselves, and where they cannot
// tell, or an interval or its neighbours do not fit a distributed load (a
// force or a couple at a station), the moment is the straight line between
// the stations.
//
// The records hold six values per station; `moment` and `shear` are their
// columns.
#pragma once

#include <functional>

// +1 when the moment grows with the shear, -1 when against it, 0 when the
// stations do not tell.
int MomentSlopeSign(const double* positions, const double* values, int stations, int moment, int shear);

// The moment at fraction t (0 to 1) of the interval from station i - 1 to
// station i, by the law of that sign (0: the straight line).
double MomentBetweenStations(const double* positions, const double* values, int stations, int i, int moment,
                             int shear, int sign, double t);

// The largest (wantMaximum) or smallest moment strictly inside the
// interval from station i - 1 to station i where the law makes it pass
// both ends: true with its value and abscissa.
bool MomentPeakBetweenStations(const double* positions, const double* values, int stations, int i, int moment,
                               int shear, int sign, int wantMaximum, double& value, double& position);

// The largest or smallest moment along the stations and, by the law of
// the sign the stations give, between them; the first station reaching it,
// or the peak's abscissa. momentAt, when given, is the solver's own moment
// at an abscissa: a peak between stations takes that value instead of the
// law's, and counts only where it still passes the stations. False without
// stations.
bool FindMomentExtreme(const double* positions, const double* values, int stations, int moment, int shear,
                       int wantMaximum, double& value, double& position,
                       const std::function<bool(double x, double& moment)>& momentAt = {});
