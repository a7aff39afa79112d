#pragma once
// The system's print service: its printers and a print queue that takes a
// finished PDF. Every call opens a connection of its own and ends by a
// deadline (a few seconds in all), also when the service takes the
// connection and then never answers: such a service must not hold the
// program. The calls block the thread they run on; the windows' thread
// runs them through runKeepingPainted().
//
// A service that cannot be reached at all (none installed, none running)
// answers at once: no printers, a job not taken.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

namespace PrintService {

struct PrinterList {
    QStringList names;   // the print queues, in the service's order
    QString defaultName; // the user's or the system's default; empty when none
    bool timedOut = false; // the service did not answer by the deadline
};

struct QueueAnswer {
    bool accepted = false;
    int jobId = 0;         // the service's number for an accepted job
    QString reason;        // the service's own words for a refusal (not shown to the user)
    bool timedOut = false; // the service did not answer by the deadline
};

// The installed printers and the default one.
PrinterList printers();

// Hands a finished PDF to the named queue as one job (A4, one side, one
// copy) and tells whether the queue took it.
QueueAnswer submitPdf(const QString &queue, const QByteArray &pdf, const QString &title);

// While it lives, the library's default connection on this thread (the one
// Qt's printer support asks through, without any deadline) reaches no print
// service: a QPrinter made meanwhile only previews and writes PDF, at once,
// however the service fares.
class DefaultServiceOff
{
public:
    DefaultServiceOff();
    ~DefaultServiceOff();
    DefaultServiceOff(const DefaultServiceOff &) = delete;
    DefaultServiceOff &operator=(const DefaultServiceOff &) = delete;
};

// How long one call may take in all; tests shorten it.
std::chrono::milliseconds deadline();
void setDeadline(std::chrono::milliseconds deadline);

} // namespace PrintService
