// The body surface of a patient by DuBois, in m2, shared by the rows' metabolic rate and the
// energy table per m2.
#pragma once

// 0 when the height or the weight is not above 0.
double DuBoisSurface(double heightCm, double weightKg);
