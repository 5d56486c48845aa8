// Drawing four charts of 3,600 points each (an hour of seconds) into a full-HD image, as the test
// window's chart panes repaint: target under one 60 Hz frame (16.7 ms).
#include "ui/DC.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void DrawFourCharts(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);

    QImage image(1920, 1080, QImage::Format_RGB32);
    std::vector<std::vector<POINT>> charts(4, std::vector<POINT>(3600));
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3600; ++i)
            charts[size_t(c)][size_t(i)] = POINT{i, int(1000 + 800 * std::sin(i / (60.0 + c * 15)))};
    CPen pens[4] = {CPen(PS_SOLID, 0, RGB(200, 0, 0)), CPen(PS_SOLID, 0, RGB(0, 140, 0)),
                    CPen(PS_SOLID, 0, RGB(0, 0, 200)), CPen(PS_SOLID, 0, RGB(120, 0, 120))};
    for (auto _ : state) {
        CDC dc;
        dc.AttachImage(&image);
        CRect all(0, 0, 1920, 1080);
        dc.FillSolidRect(&all, RGB(255, 255, 255));
        for (int c = 0; c < 4; ++c) {
            // Each chart in its quarter, its data scaled by the mapping mode as the chart views do.
            const int x = (c % 2) * 960, y = (c / 2) * 540;
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetWindowOrg(0, 0);
            dc.SetWindowExt(3600, 2000);
            dc.SetViewportOrg(x + 40, y + 20);
            dc.SetViewportExt(900, 500);
            CPen* old = dc.SelectObject(&pens[c]);
            dc.Polyline(charts[size_t(c)].data(), int(charts[size_t(c)].size()));
            dc.SelectObject(old);
        }
        dc.Flush();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(DrawFourCharts)->Unit(benchmark::kMillisecond);

} // namespace
