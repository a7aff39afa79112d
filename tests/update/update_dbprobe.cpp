// Stands in for the program in an update round trip. It opens the database
// the way the program does (the data module, on the target the settings
// name) and appends to the file UPDATE_PROBE_LOG one line of what it
// found: what the updater left for it, then whether the database opened.
// With "--hand-over" it then starts the updater as the program does, its
// database still open, and ends.

#include "PlatformError.h"
#include "ProgramFolder.h"
#include "UpdateHandOver.h"
#include "dMdul.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList found;
    found << QStringLiteral("result:") + takeUpdateResult(programFolder());

    TdMf dataModule;
    dataModule.setDatabasePath(TdMf::configuredTarget());
    try {
        QSqlQuery query = dataModule.openQTmp(QStringLiteral("SELECT COUNT(*) FROM ACCOUNT"));
        found << (query.next() ? QStringLiteral("database opened") : QStringLiteral("database not read"));
    } catch (const PlatformError &e) {
        found << QStringLiteral("database not opened: ") + e.message();
    }

    if (app.arguments().contains(QStringLiteral("--hand-over")))
        found << (startUpdater() ? QStringLiteral("updater started") : QStringLiteral("updater not started"));

    QFile log(qEnvironmentVariable("UPDATE_PROBE_LOG"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(found.join(QStringLiteral(" | ")).toUtf8() + '\n');
    return 0;
}
