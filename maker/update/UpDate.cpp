// UpDate: waits for the program to end, puts the checked update archive's
// files into the program folder and starts the program again. It has no
// window: what the user should know it leaves for the restarted program
// (UpDate.result), the details go to the standard error output.

#include "ChildProcess.h"
#include "ProgramFolder.h"
#include "UpdateHandOver.h"
#include "Updater.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <csignal>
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
    // Whatever the program had open (its database and the database's lock)
    // must live on neither here nor in the program started again.
    ChildProcess::closeInheritedFiles();
    // The error output may be a pipe whose reader went away with the
    // program: a report must not end the update half way.
    std::signal(SIGPIPE, SIG_IGN);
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

    const QString folder = programFolder();
    const UpdateResult result = applyUpdate(settings, folder, handover::kProgramVersion);
    report(result.detail);
    if (!result.message.isEmpty() && !leaveUpdateResult(folder, result.message))
        report(QStringLiteral("cannot leave the result for the program"));

    // The program comes back either way, updated or as it was.
    if (!ChildProcess::startDetached(settings.program, {}, folder)) {
        report(QStringLiteral("cannot start ") + settings.program);
        return 4;
    }
    const bool failed =
        result.outcome == UpdateResult::Outcome::Refused || result.outcome == UpdateResult::Outcome::Failed;
    return failed ? 1 : 0;
}
