#include "Utilities.h"

#include "IniFile.h"
#include "PaintedWait.h"
#include "PlatformError.h"
#include "PrintService.h"
#include "ProgramFolder.h"
#include "TrundLib.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>

namespace {

// The eight digits of a date text read as one number.
qint32 dateNumber(const QString &text)
{
    const QString digits = RemoveChar(u'.', text);
    bool ok = false;
    const qint32 value = digits.toInt(&ok, 10);
    // toInt accepts blanks around the number; the platform's reading does not.
    if (!ok || digits.isEmpty() || digits.front().isSpace() || digits.back().isSpace())
        throw PlatformError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
    return value;
}

quint32 monotonicTicks()
{
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return quint32(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

} // namespace

int PageEndRow(int n)
{
    constexpr int rowsPerPage = 28;
    constexpr int firstPageDataRows = rowsPerPage - 2;
    if (n <= firstPageDataRows)
        return rowsPerPage;
    const int past = (n - firstPageDataRows) % rowsPerPage;
    return past == 0 ? n + 2 : n + 2 + rowsPerPage - past;
}

bool HasPrinter()
{
    try {
        // The print service is asked with its deadline, the windows painted.
        PrintService::PrinterList printers;
        runKeepingPainted([&printers] { printers = PrintService::printers(); });
        return !printers.defaultName.isEmpty();
    } catch (...) {
        return false;
    }
}

QString MinDotDate(const QString &a, const QString &b)
{
    return dateNumber(a) < dateNumber(b) ? a : b;
}

QString MaxDotDate(const QString &a, const QString &b)
{
    return dateNumber(a) < dateNumber(b) ? b : a;
}

QString ReadIniStr(const QString &fileName, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    return IniFile(programFile(fileName)).read(section, key, defaultValue);
}

void WriteIniStr(const QString &fileName, const QString &section, const QString &key,
                 const QString &value)
{
    // A file without a write bit, a full disk or a refusing folder: the
    // file stays as it was.
    IniFile ini(programFile(fileName));
    if (!ini.write(section, key, value))
        throw PlatformError(QStringLiteral("Unable to write to ") + ini.path());
}

void Delay(int ms)
{
    detail::delayOn(ms, monotonicTicks);
}

namespace detail {

void delayOn(int ms, TickSource ticks)
{
    const quint32 wait = quint32(qMax(ms, 0));
    const quint32 start = ticks();
    quint32 elapsed = 0;
    do {
        // Unsigned difference: right across the wrap of the counter.
        elapsed = ticks() - start;
        QThread::msleep(10);
        QCoreApplication::processEvents();
    } while (elapsed <= wait);
}

} // namespace detail
