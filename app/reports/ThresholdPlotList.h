// The threshold plots: the list of plots the reports print and the third threshold chart shows one
// of, each an X parameter and up to four curves (catalogue indexes, -1 after the last). Dialog 208
// lists them in this order and keeps a '0'/'1' character per plot.
#pragma once

struct ThresholdPlot {
    int curves[4];
    int x;
};

inline constexpr int ThresholdPlotCount = 19;

inline constexpr ThresholdPlot ThresholdPlots[ThresholdPlotCount] = {
    {{14, -1, -1, -1}, 19}, {{4, 16, -1, -1}, 14},  {{15, -1, -1, -1}, 14}, {{6, -1, -1, -1}, 15},
    {{13, 3, -1, -1}, 14},  {{22, 23, -1, -1}, 14}, {{22, 23, -1, -1}, 1},  {{29, -1, -1, -1}, 14},
    {{30, 31, -1, -1}, 14}, {{22, 23, 30, 31}, 14}, {{22, 23, 30, 31}, 1},  {{28, -1, -1, -1}, 14},
    {{7, -1, -1, -1}, 1},   {{22, 23, 7, -1}, 1},   {{46, -1, -1, -1}, 1},  {{46, -1, -1, -1}, 14},
    {{30, 31, -1, -1}, 1},  {{23, 31, 29, 3}, 1},   {{4, 14, -1, -1}, 1},
};
