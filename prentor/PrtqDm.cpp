#include "PrtqDm.h"

#include "PlatformError.h"
#include "Printers.h"
#include "prevUnt.h"

#include <QEventLoop>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

TPrtqDmf::TPrtqDmf(Printers &printers)
    : m_printers(printers)
{
}

TPrtqDmf::~TPrtqDmf() = default;

void TPrtqDmf::setUpPage(QPrinter &printer)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(),
                                      QPageLayout::Millimeter));
    // After the layout, which would otherwise take the mode back.
    printer.setFullPage(true);
    printer.setCopyCount(1);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setPaperSource(QPrinter::Auto);
}

void TPrtqDmf::setUpPrinter(QPrinter &printer)
{
    m_printers.direct(printer, m_printers.nameFor(printerIndex));
    setUpPage(printer);
}

void TPrtqDmf::printOn(QPainter &painter, const QPrinter &printer) const
{
    paintLabel(painter, job, printer.resolution() / 254.0);
}

void TPrtqDmf::Preview()
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer);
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
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        throw PlatformError(QStringLiteral("Printer '%1' cannot print").arg(printer.printerName()));
    printOn(painter, printer);
    if (!painter.end())
        throw PlatformError(QStringLiteral("Printer '%1' cannot print").arg(printer.printerName()));
}

void TPrtqDmf::QuickRepPreview(QPrinter *sender)
{
    if (!prevUntf)
        return;
    prevUntf->setReport(this);
    prevUntf->attach(sender);
    prevUntf->show();
}
