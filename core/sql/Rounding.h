#pragma once

namespace sql {

// The one rounding rule of the program, used by the database runtime (ROUND,
// CAST to numeric, stored numeric columns) and by the reports' figures: the
// decimal value a double stands for, read to fifteen significant digits
// (what a double holds: 1.5 * 0.15 = 0.22499999999999998 stands for 0.225),
// rounded to `places` decimals (negative: tens, hundreds ...) with halves
// away from zero, as SQL Server's decimal arithmetic gives it. truncate cuts
// the digits instead. The result is the double nearest to the rounded
// decimal.
double RoundHalfAwayFromZero(double x, long long places, bool truncate = false);

}  // namespace sql
