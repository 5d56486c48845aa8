// One page printed into a PDF file through a printing device context, for the printed views'
// tests; the file can be looked at (pdftoppm) after the test.
#pragma once

#include "ui/DC.h"

#include <QPageLayout>
#include <QPdfWriter>

#include <fstream>
#include <functional>
#include <string>

// Prints 'draw' on one A4 page at 300 dpi; TRUE when the file was written as a PDF.
inline bool PrintPdfPage(const std::string& path, QPageLayout::Orientation orientation,
                         const std::function<void(CDC&)>& draw)
{
    {
        QPdfWriter writer(QString::fromStdString(path));
        writer.setResolution(300);
        writer.setPageOrientation(orientation);
        CDC dc;
        if (!dc.AttachDevice(&writer, true) || dc.StartDoc("page") <= 0 || dc.StartPage() <= 0)
            return false;
        draw(dc);
        dc.EndPage();
        dc.EndDoc();
    }
    std::ifstream pdf(path, std::ios::binary);
    std::string head(4, '\0');
    pdf.read(head.data(), 4);
    return head == "%PDF";
}
