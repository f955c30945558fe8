#pragma once
// The system clipboard's text.

#include "platform/rtl/types.h"

class TClipboard {
public:
    // The clipboard's text; empty when it holds none.
    String AsText() const;
    // Whether AsText keeps every character of the clipboard's text: false for a letter
    // outside Windows-1252, which it would give as '?'.
    bool TextFits() const;
    void SetAsText(const String& Value);
};

TClipboard* Clipboard();
