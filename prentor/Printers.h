#pragma once
// The printers a label can go to, and which of them is current. The label
// dialog makes its choice current; the report prints on the current one.
// Until a choice is made, the current printer is the system's default.
//
// One object lives for one call of the export. Tests replace the three
// virtual functions to print into files.

#include <QString>
#include <QStringList>

#include <optional>

class QPrinter;

class Printers
{
public:
    virtual ~Printers() = default;

    // The installed printers' names, asked once.
    QStringList names();

    // The current printer as an index into names(). Raises PlatformError
    // when no printer is installed.
    int currentIndex();
    // Raises PlatformError for an index outside names().
    void setCurrentIndex(int index);
    QString currentName();
    // The printer of a report's setting: the installed printer with that
    // index, or the current printer for -1.
    QString nameFor(int printerIndex);

    // Points printer at the installed printer of that name.
    virtual void direct(QPrinter &printer, const QString &name) const;

protected:
    virtual QStringList installedNames() const;
    // The system's default printer; empty when it names none.
    virtual QString defaultName() const;

private:
    std::optional<QStringList> m_names;
    int m_current = -1;
};
