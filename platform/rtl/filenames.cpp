#include "platform/rtl/filenames.h"

#include "platform/rtl/cp1252.h"

std::string ToSystemName(const String& Path) { return Cp1252ToUtf8(Path); }

// Checks before converting, so Text stays unchanged whenever false is returned.
bool FromSystemName(const std::string& Name, String& Text)
{
    if (!IsCp1252Text(Name))
        return false;
    Text = Utf8ToCp1252(Name);
    return true;
}
