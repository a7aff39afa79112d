// UpDate: waits for the program to end, puts the checked update archive's
// files into the program folder and starts the program again. It has no
// window: what the user should know it leaves for the restarted program
// (UpDate.result), the details go to the standard error output.

#include "ChildProcess.h"
#include "ProgramFolder.h"
#include "UpdateHandOver.h"
#include "Updater.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {

void report(const QString &text)
{
    std::fprintf(stderr, "UpDate: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// "--wait-for PID": the process that handed over. Nothing else is taken.
std::optional<WaitFor> waitFromArguments(const QStringList &arguments)
{
    WaitFor wait;
    if (arguments.size() == 1)
        return wait;
    bool ok = false;
    wait.pid = arguments.value(2).toLongLong(&ok);
    if (arguments.size() != 3 || arguments[1] != handover::kWaitForOption || !ok || wait.pid <= 0)
        return std::nullopt;
    return wait;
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

    const std::optional<WaitFor> wait = waitFromArguments(app.arguments());
    const SettingsResult read = readUpdaterSettings();
    if (!wait || !read.settings) {
        report(wait ? read.error : QStringLiteral("usage: UpDate [%1 PROCESS-ID]").arg(handover::kWaitForOption));
        return 2;
    }
    const UpdaterSettings &settings = *read.settings;
    if (wait->pid > 0)
        report(QStringLiteral("waiting for process %1 to end").arg(wait->pid));

    const QString folder = programFolder();
    const UpdateResult result = runUpdate(settings, folder, handover::kProgramVersion, *wait);
    report(result.detail);
    if (!result.message.isEmpty() && !leaveUpdateResult(folder, result.message))
        report(QStringLiteral("cannot leave the result for the program"));

    // The program comes back either way, updated or as it was. (One still
    // running is only brought forward by the copy started here.)
    if (!ChildProcess::startDetached(settings.program, {}, folder)) {
        report(QStringLiteral("cannot start ") + settings.program);
        return 4;
    }
    switch (result.outcome) {
    case UpdateResult::Outcome::NothingToDo:
    case UpdateResult::Outcome::Applied:
        return 0;
    case UpdateResult::Outcome::NotEnded:
        return 3;
    case UpdateResult::Outcome::Refused:
    case UpdateResult::Outcome::Failed:
        break;
    }
    return 1;
}
