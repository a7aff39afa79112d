#include "PrintQueue.h"

#include <QFile>
#include <QTemporaryFile>

#include <cups/cups.h>

QueueAnswer submitToQueue(const QString &queue, const QByteArray &pdf, const QString &title)
{
    QueueAnswer answer;
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) {
        answer.reason = file.errorString();
        return answer;
    }

    // The label's sheet: A4, one side, one copy.
    cups_option_t *options = nullptr;
    int count = 0;
    count = cupsAddOption("media", "iso_a4_210x297mm", count, &options);
    count = cupsAddOption("sides", "one-sided", count, &options);
    count = cupsAddOption("copies", "1", count, &options);
    answer.jobId = cupsPrintFile(queue.toUtf8().constData(), QFile::encodeName(file.fileName()).constData(),
                                 title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);

    answer.accepted = answer.jobId > 0;
    if (!answer.accepted)
        answer.reason = QString::fromUtf8(cupsLastErrorString());
    return answer;
}
