#pragma once
// The one-label report TPrtqDmf: an A4 page with one direct-mail label at
// the top left of its printable frame. Every run, preview or print, gives
// exactly one page with one label.
//
// The label dialog's OK handler fills the job and the printer setting, binds
// OnPreview to QuickRepPreview and runs Preview(), which returns when the
// preview window stops showing the report.

#include "LabelPainter.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class Printers;
class QEventLoop;
class QPainter;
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

    // Runs the report into a preview: sets up a page for the run, hands it
    // to OnPreview and returns once previewStopped() has been called.
    void Preview();
    // The preview detaches from the run's printer: Preview() returns.
    void previewStopped();
    bool previewRunning() const { return m_previewRunning; }

    // Prints one label on the entry of the report's setting, without a
    // print dialog (the "PDF" entry asks for its file). Raises
    // PlatformError when the job cannot be made or was not taken.
    void Print();
    // The label as a one-page PDF.
    QByteArray pdf() const;

    // The preview handler: the global preview window shows this report on
    // the run's printer and is shown without blocking.
    void QuickRepPreview(QPrinter *sender);

    // One run onto a page that is being painted on: the painter's device is
    // the whole A4 paper.
    void printOn(QPainter &painter) const;

private:
    Printers &m_printers;
    QEventLoop *m_previewLoop = nullptr;
    bool m_previewRunning = false;
};
