#pragma once
// Printers for tests: a fixed list of names, one of them the default, and
// every job directed to a new PDF file in a folder instead of a device.

#include "Printers.h"

#include <QPrinter>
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

    void direct(QPrinter &printer, const QString &name) const override
    {
        const QString file = QStringLiteral("%1/job%2.pdf").arg(m_folder).arg(jobs->size() + 1);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        jobs->append({name, file});
    }

    struct Job {
        QString printer;
        QString file;
    };
    // Shared, so that a test still reads it once the dialog that owns these
    // printers is gone.
    std::shared_ptr<QList<Job>> jobs = std::make_shared<QList<Job>>();

protected:
    QStringList installedNames() const override { return m_names; }
    QString defaultName() const override { return m_default; }

private:
    QStringList m_names;
    QString m_default;
    QString m_folder;
};
