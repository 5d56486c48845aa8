// One report page printed into an image, at 100 dots per inch (a dot a report unit) or at another
// resolution with the report's mapping of 100 units per inch, kept beside the build under a name
// for looking at; and the same page's texts through the recording target.
#pragma once

#include "ui/DC.h"

#include <QImage>

#include <functional>
#include <string>
#include <vector>

// The page of 'units' report units, empty when it could not be printed; saved as 'name' when one
// is given.
inline QImage PrintedPage(CSize units, const std::function<void(CDC&)>& print, const char* name = nullptr, int dpi = 100)
{
    std::vector<QImage> pages;
    CDC dc;
    if (!dc.AttachPages(&pages, CSize(units.cx * dpi / 100, units.cy * dpi / 100), dpi))
        return QImage();
    dc.StartDoc("Page");
    dc.StartPage();
    if (dpi != 100) {
        dc.SetMapMode(MM_ISOTROPIC);
        dc.SetWindowExt(100, 100);
        dc.SetViewportExt(dpi, dpi);
    }
    print(dc);
    dc.EndPage();
    dc.EndDoc();
    if (pages.size() != 1)
        return QImage();
    if (name)
        pages[0].save(QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/" + name));
    return pages[0];
}

// Every text the page prints, one a line, each as the recording writes it: TextOut (x,y) "text".
inline std::string PrintedTexts(CSize pixels, const std::function<void(CDC&)>& print)
{
    std::vector<CString> log;
    CDC dc;
    dc.SetRecorder(&log);
    dc.SetRecordState(true);
    dc.SetVirtualDevice(pixels, 100);
    print(dc);
    std::string texts;
    for (const CString& line : log)
        if (line.Left(8) == "TextOut ")
            texts += std::string(line.GetString()) + "\n";
    return texts;
}
