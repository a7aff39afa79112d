#include "Printers.h"

#include "HeapText.h"
#include "PaintedWait.h"
#include "PlatformError.h"
#include "SafeSave.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QScopeGuard>
#include <QStandardPaths>

#include <utility>

namespace {

// Asks the print service on a thread of its own, the windows painted and
// the busy pointer up meanwhile.
void askPrintService(const std::function<void()> &question)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    runKeepingPainted(question);
}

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
        if (!SafeSave::writeWhole(file, pdf, SafeSave::kUserDocument))
            throw PlatformError(heapText("PDF 파일을 저장하지 못했습니다: %1\n저장할 곳과 남은 공간을 확인하세요.")
                                    .arg(QDir::toNativeSeparators(file)));
        return true;
    }
    const QString queue = names().at(index);
    const PrintService::QueueAnswer answer = submit(queue, pdf);
    if (answer.timedOut)
        throw PlatformError(heapText("인쇄 서비스가 %1초 안에 응답하지 않아 라벨이 인쇄되지 않았습니다.\n"
                                     "인쇄 서비스(CUPS)가 동작하는지 확인하세요.")
                                .arg(PrintService::deadline().count() / 1000));
    if (!answer.accepted)
        throw PlatformError(
            heapText("'%1' 프린터가 인쇄 작업을 받지 않아 라벨이 인쇄되지 않았습니다.\n프린터의 상태를 확인하세요.")
                .arg(queue));
    return true;
}

void Printers::checkPrinterListAnswered()
{
    names();
    if (m_service && m_service->timedOut && !std::exchange(m_noAnswerTold, true))
        throw PlatformError(heapText("인쇄 서비스가 %1초 안에 응답하지 않아 프린터 목록을 가져오지 못했습니다.\n"
                                     "라벨은 PDF로 저장할 수 있습니다.")
                                .arg(PrintService::deadline().count() / 1000));
}

const PrintService::PrinterList &Printers::serviceList() const
{
    if (!m_service) {
        PrintService::PrinterList list;
        askPrintService([&list] { list = PrintService::printers(); });
        m_service = list;
    }
    return *m_service;
}

QStringList Printers::installedNames() const
{
    return serviceList().names;
}

QString Printers::defaultName() const
{
    return serviceList().defaultName;
}

PrintService::QueueAnswer Printers::submit(const QString &queue, const QByteArray &pdf) const
{
    PrintService::QueueAnswer answer;
    const QString title = heapText("DM라벨");
    askPrintService([&] { answer = PrintService::submitPdf(queue, pdf, title); });
    return answer;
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
