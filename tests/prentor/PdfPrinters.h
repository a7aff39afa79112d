#pragma once
// Printers for tests: a fixed list of names, one of them the default. A
// job a queue takes is kept as a PDF file in a folder; a queue can be set
// to refuse every job, and the "PDF" entry's choice of file is answered
// from the test.

#include "Printers.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <memory>

class PdfPrinters final : public Printers
{
public:
    PdfPrinters(QStringList names, QString defaultName, QString folder)
        : m_names(std::move(names))
        , m_default(std::move(defaultName))
        , m_folder(std::move(folder))
    {
    }

    struct Job {
        QString printer;
        QString file;
    };
    // Shared, so that a test still reads them once the dialog that owns
    // these printers is gone.
    std::shared_ptr<QList<Job>> jobs = std::make_shared<QList<Job>>();
    std::shared_ptr<bool> refuseJobs = std::make_shared<bool>(false);
    // What the user picks for the "PDF" entry; empty: the choice is cancelled.
    std::shared_ptr<QString> pdfFile = std::make_shared<QString>();
    std::shared_ptr<int> pdfChoices = std::make_shared<int>(0);

protected:
    QStringList installedNames() const override { return m_names; }
    QString defaultName() const override { return m_default; }

    PrintService::QueueAnswer submit(const QString &queue, const QByteArray &pdf) const override
    {
        if (*refuseJobs)
            return {false, 0, QStringLiteral("not accepting jobs")};
        const QString file = QStringLiteral("%1/job%2.pdf").arg(m_folder).arg(jobs->size() + 1);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size())
            return {false, 0, out.errorString()};
        jobs->append({queue, file});
        return {true, int(jobs->size()), QString()};
    }

    QString choosePdfFile() const override
    {
        ++*pdfChoices;
        return *pdfFile;
    }

private:
    QStringList m_names;
    QString m_default;
    QString m_folder;
};
