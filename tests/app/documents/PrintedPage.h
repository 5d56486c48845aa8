// One report page printed at 100 dots per inch (a dot a report unit) into an image, kept beside the
// build under a name for looking at; and the same page's texts through the recording target.
#pragma once

#include "ui/DC.h"

#include <QImage>

#include <functional>
#include <string>
#include <vector>

// The page, empty when it could not be printed; saved as 'name' when one is given.
inline QImage PrintedPage(CSize pixels, const std::function<void(CDC&)>& print, const char* name = nullptr)
{
    std::vector<QImage> pages;
    CDC dc;
    if (!dc.AttachPages(&pages, pixels, 100))
        return QImage();
    dc.StartDoc("Page");
    dc.StartPage();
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
