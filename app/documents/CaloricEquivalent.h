// The caloric equivalent of oxygen by the non-protein respiratory quotient: the published table of
// kcal per litre of O2 for RQ 0.707 and 0.71 .. 1.00.
#pragma once

inline constexpr int CaloricEquivalentCount = 31;

// The table index of an RQ (rounded to two decimals), -1 outside 0.70 .. 1.00.
int CaloricEquivalentIndex(double rq);
// kcal per litre of O2 at an RQ, -1.0 outside the table.
double GetCaloricEquivalent(double rq);
