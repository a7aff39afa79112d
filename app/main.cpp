#include "DatabaseTarget.h"
#include "FontSubstitutions.h"
#include "QuitOnSignal.h"
#include "Guard.h"
#include "SingleInstance.h"
#include "UpdateSwap.h"
#include "dMdul.h"
#include "umain.h"

#include <memory>

int main(int argc, char *argv[])
{
    GuardedApplication app(argc, argv);
    // An update that was cut short is finished, or undone, before the
    // program runs.
    updateswap::settleUpdateAtProgramStart(argv);

    SingleInstance guard(QStringLiteral("Pelvaro"));
    if (!guard.claim()) {
        reportAlreadyRunning(guard);
        return 0;
    }

    app.setApplicationName(QStringLiteral("Pelvaro"));
    installFontSubstitutions();

    auto mainWindow = std::make_unique<Tfmain>();
    fmain = mainWindow.get();
    QObject::connect(&guard, &SingleInstance::comeForwardRequested, fmain, &Tfmain::bringToFront);
    auto dataModule = std::make_unique<TdMf>();
    dMf = dataModule.get();
    DatabaseTarget::narrowToOwner(dMf->databasePath());
    QuitOnSignal quitOnSignal;

    fmain->show();
    const int result = app.exec();

    dMf = nullptr;
    dataModule.reset();
    fmain = nullptr;
    return result;
}
