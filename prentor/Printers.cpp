#include "Printers.h"

#include "PlatformError.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace {

[[noreturn]] void noDefaultPrinter()
{
    throw PlatformError(QStringLiteral("There is no default printer currently selected"));
}

} // namespace

QStringList Printers::names()
{
    if (!m_names)
        m_names = installedNames();
    return *m_names;
}

int Printers::currentIndex()
{
    if (m_current >= 0)
        return m_current;
    const QStringList installed = names();
    if (installed.isEmpty())
        noDefaultPrinter();
    // A system that names no default still has its printers: take the first.
    m_current = std::max(0, int(installed.indexOf(defaultName())));
    return m_current;
}

void Printers::setCurrentIndex(int index)
{
    if (index < 0 || index >= names().size())
        throw PlatformError(QStringLiteral("Printer selected is not valid"));
    m_current = index;
}

QString Printers::currentName()
{
    return names().at(currentIndex());
}

QString Printers::nameFor(int printerIndex)
{
    if (printerIndex < 0)
        return currentName();
    if (printerIndex >= names().size())
        throw PlatformError(QStringLiteral("Printer selected is not valid"));
    return names().at(printerIndex);
}

void Printers::direct(QPrinter &printer, const QString &name) const
{
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
}

QStringList Printers::installedNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString Printers::defaultName() const
{
    return QPrinterInfo::defaultPrinterName();
}
