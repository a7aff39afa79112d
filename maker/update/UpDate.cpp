// UpDate: waits for the program to end, unpacks the checked update archive
// over the program folder and starts the program again. It has no window;
// what went wrong is written to the standard error output.

#include "ProgramFolder.h"
#include "Updater.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace {

// The program closes right after it started the updater; give it time to
// close its database.
constexpr int kEndWaitMs = 60000;
constexpr int kPollMs = 100;

void report(const QString &text)
{
    std::fprintf(stderr, "UpDate: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

bool waitUntilEnded(const QString &program)
{
    if (!isProgramRunning(program))
        return true;
    report(QStringLiteral("waiting for %1 to end").arg(program));
    const QDeadlineTimer deadline(kEndWaitMs);
    while (isProgramRunning(program)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kPollMs);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    const SettingsResult read = readUpdaterSettings();
    if (!read.settings) {
        report(read.error);
        return 2;
    }
    const UpdaterSettings &settings = *read.settings;
    if (!waitUntilEnded(settings.program)) {
        report(QStringLiteral("%1 is still running; nothing was updated").arg(settings.program));
        return 3;
    }

    const UnpackResult result = applyUpdate(settings, programFolder());
    if (result.ok)
        report(QStringLiteral("updated: ") + result.written.join(QStringLiteral(", ")));
    else
        report(QStringLiteral("nothing was updated: ") + result.error);

    // The program comes back either way, updated or as it was.
    if (!QProcess::startDetached(settings.program, {}, programFolder())) {
        report(QStringLiteral("cannot start ") + settings.program);
        return 4;
    }
    return result.ok ? 0 : 1;
}
