#pragma once
// The one-label report TPrtqDmf: an A4 page with one direct-mail label at
// the top left of its printable frame. Every run, preview or print, gives
// exactly one page with one label.
//
// The label dialog's OK handler fills the job and the printer setting, binds
// OnPreview to QuickRepPreview and runs Preview(), which returns when the
// preview window stops showing the report.

#include "LabelPainter.h"

#include <QObject>

#include <functional>

class Printers;
class QEventLoop;
class QPrinter;

class TPrtqDmf : public QObject
{
    Q_OBJECT
public:
    explicit TPrtqDmf(Printers &printers);
    ~TPrtqDmf() override;

    LabelJob job;
    // The report's printer setting: an index into the installed printers,
    // or -1 for the current printer.
    int printerIndex = -1;

    // Called by Preview() with the printer of that run.
    std::function<void(QPrinter *)> OnPreview;

    // Runs the report into a preview: sets up a printer for the run, hands
    // it to OnPreview and returns once previewStopped() has been called.
    void Preview();
    // The preview detaches from the run's printer: Preview() returns.
    void previewStopped();
    bool previewRunning() const { return m_previewRunning; }

    // Prints one label on the printer of the report's setting, without a
    // print dialog. Raises PlatformError when the printer refuses the job.
    void Print();

    // The preview handler: the global preview window shows this report on
    // the run's printer and is shown without blocking.
    void QuickRepPreview(QPrinter *sender);

    // The page as the report sets it up on a printer: A4 portrait, the whole
    // paper as the page (the margins are the label's shifts), one copy.
    static void setUpPage(QPrinter &printer);
    // One run onto a printer that is set up and being painted on.
    void printOn(QPainter &painter, const QPrinter &printer) const;

private:
    void setUpPrinter(QPrinter &printer);

    Printers &m_printers;
    QEventLoop *m_previewLoop = nullptr;
    bool m_previewRunning = false;
};
