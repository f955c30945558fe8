#pragma once
// The PDF maker: the page images of a print run, in the program directory,
// joined into one PDF file, a page each, with the stamp picture archiveby.bmp
// of the program directory, when there is one, on every page. The user is told
// how many pages it holds and may open it. The page images stay where they are:
// the next run's page-file clean-up removes them.
//
// Page metafiles (a form run's WMF*.WMF) are drawn at their own size on pages
// of 10.5 by 14 inches, the stamp below them in mode 2 and where the bitmap
// pages have it in any other mode; page bitmaps (the report page
// writer's PRV*.BMP, or a canvas form run's BMP*.BMP) fill a box 3 wide by 4
// high on pages of 8 by 11 inches, the stamp at their foot. The numbers are the
// PDF component's drawing units (platform/pdf/pxpdfapi.h).

#include "platform/rtl/types.h"

// The page images MakePdfFromPages joins.
enum TPdfPageKind {
    pkReportBitmaps = 1,  // the report page writer's PRV*.BMP
    pkFormPages = 2,  // a form run's page metafiles WMF*.WMF, or its page bitmaps BMP*.BMP after a canvas run
};

// Writes Stem + ".PDF" from the pages of Mode (any mode but 1 takes the form
// pages), then asks whether to open it. Errors of the PDF component, a PDF
// that could not be written and page images that cannot be read end it before
// the question.
void MakePdfFromPages(const String& Stem, int Mode);
