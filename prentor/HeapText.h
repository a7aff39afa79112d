#pragma once
// Texts of this library as Qt strings.
//
// A QStringLiteral points into the library's read-only data, and so does
// every copy of it. Qt keeps some texts beyond the widgets that show them:
// font families in its process-wide font cache, the text of the shared tool
// tip, the clipboard. Once the host unloads the library those copies would
// point at unmapped memory. Every text this library hands to Qt is therefore
// built on the heap through heapText().

#include <QString>

inline QString heapText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
