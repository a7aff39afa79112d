#pragma once
// The program's small utilities: page arithmetic of the spreadsheet export,
// the printer test, the earlier and later of two date texts, one value of
// an INI file in the program folder, and a wait that keeps windows responsive.

#include <QString>
#include <QtGlobal>

// The last sheet row of the printed page that holds data row n (28 rows a
// page; the first page starts with a title and a heading row).
int PageEndRow(int n);

// True when a current printer is set up; never raises. A print service that
// does not answer by its deadline counts as none.
bool HasPrinter();

// The earlier / later of two "yyyy.mm.dd" texts, returned as given. On a
// tie MinDotDate answers b and MaxDotDate a. Raises PlatformError
// "'%s' is not a valid integer value" when a text without its dots is no
// whole number.
QString MinDotDate(const QString &a, const QString &b);
QString MaxDotDate(const QString &a, const QString &b);

// One value of the INI file fileName in the program folder. ReadIniStr
// answers defaultValue when the key or the file is absent; WriteIniStr
// creates file and section as needed and raises PlatformError
// "Unable to write to <path>" when the file cannot be written.
QString ReadIniStr(const QString &fileName, const QString &section, const QString &key,
                   const QString &defaultValue);
void WriteIniStr(const QString &fileName, const QString &section, const QString &key,
                 const QString &value);

// Waits at least ms milliseconds, processing the thread's events meanwhile.
void Delay(int ms);

namespace detail {
// Delay on a given millisecond tick counter that wraps at 2^32.
using TickSource = quint32 (*)();
void delayOn(int ms, TickSource ticks);
} // namespace detail
