// The marker of a value that is not set or not measured, in every parameter array, sample, bound
// and predicted value of the system.
#pragma once

inline constexpr double NO_VALUE = -1e-100;
