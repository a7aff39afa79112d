#pragma once
// Where a label can go: the installed printers (queues of the system's
// print service), then the "PDF" entry, which writes the label into a PDF
// file that the user picks. Since the "PDF" entry is always there, a label
// can be previewed and kept on a machine without any printer. The label
// dialog makes one entry current; the report prints on the current one.
// Until a choice is made, the current entry is the system's default
// printer, else the first installed one, else the "PDF" entry.
//
// The print service is asked with a deadline, while the windows repaint.
// One that does not answer leaves only the "PDF" entry, and a job it does
// not take in time is reported.
//
// One object lives for one call of the export. Tests replace the virtual
// functions: the installed printers, the print service's answer and the
// choice of file.

#include "PrintService.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class Printers
{
public:
    virtual ~Printers() = default;

    // The installed printers' names, asked once, then "PDF".
    QStringList names();
    bool isPdfEntry(int index);

    // The current entry as an index into names().
    int currentIndex();
    // Raises PlatformError for an index outside names().
    void setCurrentIndex(int index);
    QString currentName();
    // The entry of a report's printer setting: that index, or the current
    // entry for -1. Raises PlatformError for an index outside names().
    int entryFor(int printerIndex);

    // Prints a finished PDF on the entry: hands it to the printer's queue,
    // or for the "PDF" entry saves it whole to a file the user picks.
    // Answers false when the user picked no file. Raises PlatformError when
    // the queue did not take the job (or did not answer in time) or the
    // file could not be written.
    bool print(int index, const QByteArray &pdf);

    // Asks for the printers when not done yet. Raises PlatformError, a
    // message for the user, when the print service did not answer by its
    // deadline; once only.
    void checkPrinterListAnswered();

protected:
    virtual QStringList installedNames() const;
    // The system's default printer; empty when it names none.
    virtual QString defaultName() const;
    // Hands pdf to the named queue of the print service.
    virtual PrintService::QueueAnswer submit(const QString &queue, const QByteArray &pdf) const;
    // The file to save a PDF label in; empty when the user cancels.
    virtual QString choosePdfFile() const;

private:
    // The print service's printers, asked once.
    const PrintService::PrinterList &serviceList() const;

    mutable std::optional<PrintService::PrinterList> m_service;
    bool m_noAnswerTold = false;
    std::optional<QStringList> m_installed;
    int m_current = -1;
};
