#pragma once
// Hands a finished PDF to a print queue of the system's print service and
// tells whether the queue took the job. A queue that refuses jobs, or a
// print service that cannot be reached, answers here at once, instead of
// the label silently going nowhere.

#include <QByteArray>
#include <QString>

struct QueueAnswer {
    bool accepted = false;
    int jobId = 0;      // the print service's number for an accepted job
    QString reason;     // the print service's own words for a refusal (not shown to the user)
};

QueueAnswer submitToQueue(const QString &queue, const QByteArray &pdf, const QString &title);
