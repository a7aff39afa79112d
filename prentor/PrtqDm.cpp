#include "PrtqDm.h"

#include "HeapText.h"
#include "PlatformError.h"
#include "PrintService.h"
#include "Printers.h"
#include "prevUnt.h"

#include <QBuffer>
#include <QEventLoop>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

TPrtqDmf::TPrtqDmf(Printers &printers)
    : m_printers(printers)
{
}

TPrtqDmf::~TPrtqDmf() = default;

namespace {

// The report's page: A4 portrait, the whole paper as the page (the label's
// shifts are its margins).
QPageLayout labelPage()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

} // namespace

void TPrtqDmf::printOn(QPainter &painter) const
{
    paintLabel(painter, job, painter.device()->logicalDpiX() / 254.0);
}

void TPrtqDmf::Preview()
{
    // The pages are shown, not printed: the preview needs no printer, and
    // does not ask a print service that may not answer for one.
    const auto makePrinter = [] {
        const PrintService::DefaultServiceOff noService;
        return std::make_unique<QPrinter>(QPrinterInfo(), QPrinter::HighResolution);
    };
    const std::unique_ptr<QPrinter> previewPrinter = makePrinter();
    QPrinter &printer = *previewPrinter;
    printer.setPageLayout(labelPage());
    // After the layout, which would otherwise take the mode back.
    printer.setFullPage(true);
    QEventLoop loop;
    m_previewLoop = &loop;
    m_previewRunning = true;
    struct Finish {
        TPrtqDmf *report;
        ~Finish()
        {
            report->m_previewLoop = nullptr;
            report->m_previewRunning = false;
        }
    } finish {this};
    if (OnPreview)
        OnPreview(&printer);
    // The preview may have stopped already (it was closed while it came up).
    if (m_previewRunning)
        loop.exec();
}

void TPrtqDmf::previewStopped()
{
    m_previewRunning = false;
    if (m_previewLoop)
        m_previewLoop->quit();
}

void TPrtqDmf::Print()
{
    m_printers.print(m_printers.entryFor(printerIndex), pdf());
}

QByteArray TPrtqDmf::pdf() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageLayout(labelPage());
        writer.setTitle(heapText("DM라벨"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw PlatformError(heapText("라벨을 인쇄할 내용을 만들지 못했습니다."));
        printOn(painter);
        painter.end();
    }
    return buffer.data();
}

void TPrtqDmf::QuickRepPreview(QPrinter *sender)
{
    if (!prevUntf)
        return;
    prevUntf->setReport(this);
    prevUntf->attach(sender);
    prevUntf->show();
}
