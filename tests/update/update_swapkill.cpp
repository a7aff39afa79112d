// Unpacks an update archive into a folder as the updater does, and ends
// itself with SIGKILL at one step of the swap, as a crash or a power cut
// would end the updater:
//     update_swapkill FOLDER/ ARCHIVE VERSION STEP
// STEP 0 is right after the journal was written; 1, 2, ... after each file
// swapped in or put back.

#include "Updater.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    const int killAt = args[4].toInt();
    QFile archive(args[2]);
    if (!archive.open(QIODevice::ReadOnly))
        return 2;
    const UnpackResult result = installArchive(archive, args[1], qint64(1) << 30, args[3], [killAt](int step) {
        if (step == killAt)
            std::raise(SIGKILL);
    });
    std::fprintf(stderr, "not killed: %s\n", result.error.toLocal8Bit().constData());
    return 1;
}
