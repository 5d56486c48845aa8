// The body surface of a patient by DuBois, in m2: the rows' metabolic rate, the energy table per m2,
// and the circulation values per m2 (cardiac and stroke index) with their predicted values.
#pragma once

// 0 when the height or the weight is not above 0.
double DuBoisSurface(double heightCm, double weightKg);
