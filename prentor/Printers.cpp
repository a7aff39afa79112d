#include "Printers.h"

#include "HeapText.h"
#include "PlatformError.h"
#include "PrintQueue.h"
#include "SafeSave.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace {

// A saved label is the user's own document: readable by others as any
// file the user saves.
constexpr QFileDevice::Permissions kDocument = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ReadGroup | QFileDevice::ReadOther;

[[noreturn]] void invalidPrinter()
{
    throw PlatformError(heapText("선택한 프린터가 올바르지 않습니다."));
}

} // namespace

QStringList Printers::names()
{
    if (!m_installed)
        m_installed = installedNames();
    return *m_installed + QStringList {heapText("PDF")};
}

bool Printers::isPdfEntry(int index)
{
    return index == names().size() - 1;
}

int Printers::currentIndex()
{
    if (m_current >= 0)
        return m_current;
    const QStringList all = names();
    const int installed = int(all.size()) - 1;
    const int byDefault = int(all.indexOf(defaultName()));
    // A system that names no default still has its printers: take the first.
    if (byDefault >= 0 && byDefault < installed)
        m_current = byDefault;
    else
        m_current = installed > 0 ? 0 : installed;
    return m_current;
}

void Printers::setCurrentIndex(int index)
{
    if (index < 0 || index >= names().size())
        invalidPrinter();
    m_current = index;
}

QString Printers::currentName()
{
    return names().at(currentIndex());
}

int Printers::entryFor(int printerIndex)
{
    if (printerIndex < 0)
        return currentIndex();
    if (printerIndex >= names().size())
        invalidPrinter();
    return printerIndex;
}

bool Printers::print(int index, const QByteArray &pdf)
{
    if (index < 0 || index >= names().size())
        invalidPrinter();
    if (isPdfEntry(index)) {
        const QString file = choosePdfFile();
        if (file.isEmpty())
            return false;
        if (!SafeSave::writeWhole(file, pdf, kDocument))
            throw PlatformError(heapText("PDF 파일을 저장하지 못했습니다: %1\n저장할 곳과 남은 공간을 확인하세요.")
                                    .arg(QDir::toNativeSeparators(file)));
        return true;
    }
    const QString queue = names().at(index);
    if (!submit(queue, pdf).accepted)
        throw PlatformError(
            heapText("'%1' 프린터가 인쇄 작업을 받지 않아 라벨이 인쇄되지 않았습니다.\n프린터의 상태를 확인하세요.")
                .arg(queue));
    return true;
}

QStringList Printers::installedNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString Printers::defaultName() const
{
    return QPrinterInfo::defaultPrinterName();
}

QueueAnswer Printers::submit(const QString &queue, const QByteArray &pdf) const
{
    return submitToQueue(queue, pdf, heapText("DM라벨"));
}

QString Printers::choosePdfFile() const
{
    QFileDialog dialog(QApplication::activeWindow(), heapText("PDF로 저장"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(heapText("PDF (*.pdf)"));
    dialog.setDefaultSuffix(heapText("pdf"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog.setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
    dialog.selectFile(heapText("DM라벨.pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
