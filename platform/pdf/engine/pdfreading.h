#pragma once
// Pages of an input PDF read through poppler and handed, one by one, to the
// component; PXPDF_ProcessPDF turns the page it is given into text or pixels.

#include "platform/pdf/pxpdfapi.h"

int32_t ProcessReadPage(TPXPDF_ReadPage& Page, char* Text, int32_t Length, TPXPDF_RenderTarget* Target,
                        int32_t Resolution);
