#include "ServerSetup.h"
#include "ChildProcess.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "PlatformError.h"
#include "PlatformInfo.h"
#include "ProcessViewer.h"
#include "ProgramFolder.h"
#include "RegistryStore.h"
#include "SqlWaitCursor.h"
#include "TrundLib.h"

#include <QFileInfo>

#include <exception>

namespace {

const QString kSoftwareKey = QStringLiteral("\\SOFTWARE\\");
const QString kInstancesKey = QStringLiteral("Firebird Project\\Firebird Server\\Instances");
const QString kRunKey = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run");
const QString kPortsKey = QStringLiteral(
    "\\SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\StandardProfile\\"
    "GloballyOpenPorts\\List");
const QString kRunValue = QStringLiteral("InterBaseServer");

void writeIfDifferent(RegistryStore &registry, const QString &name, const QString &value)
{
    if (!registry.valueExists(name) || registry.readString(name) != value)
        registry.writeString(name, value);
}

} // namespace

ServerPaths serverPaths()
{
    const IniFile ini(programFile(QStringLiteral("Pelvaro.ini")));
    const QString section = QStringLiteral("Database");
    return {
        ini.read(section, QStringLiteral("Server64"),
                 QStringLiteral("c:\\Program Files (x86)\\Firebird_2_0\\bin\\fbserver.exe")),
        ini.read(section, QStringLiteral("Server32"),
                 QStringLiteral("c:\\Program Files\\Firebird_2_0\\bin\\fbserver.exe")),
        ini.read(section, QStringLiteral("ServerOld"),
                 QStringLiteral("c:\\Program Files\\Firebird\\bin\\ibserver.exe")),
    };
}

std::optional<ServerCommand> serverStartCommand(const ServerPaths &paths, bool wow64, int captionHeight,
                                                const std::function<bool(const QString &)> &fileExists,
                                                const std::function<bool(const QString &)> &isRunning)
{
    const QString &program = wow64 ? paths.server64 : paths.server32;
    if (!fileExists(program) || isRunning(program))
        return std::nullopt;
    if (wow64 || captionHeight >= 20)
        return ServerCommand{program, {QStringLiteral("-a"), QStringLiteral("-n")}};
    return ServerCommand{program, {QStringLiteral("-a")}};
}

void startDbServer(ProcessViewer &viewer, const ServerPaths &paths, bool wow64)
{
    const std::optional<ServerCommand> command = serverStartCommand(
        paths, wow64, PlatformInfo::captionHeight(), [](const QString &path) { return QFileInfo(path).isFile(); },
        [&viewer](const QString &path) { return viewer.IsProcessRunning(path); });
    // Nothing waits for the server: the connection timer is the only delay.
    if (command)
        ChildProcess::startDetached(command->program, command->arguments);
}

void SetUpDbServer(RegistryStore &registry, bool vistaOr7)
{
    if (vistaOr7) {
        if (registry.openKey(kSoftwareKey, true) && registry.openKey(kRunKey, true))
            registry.deleteValue(kRunValue);
        return;
    }
    // A key that cannot be opened is skipped with its value.
    if (registry.openKey(kSoftwareKey, true) && registry.openKey(kInstancesKey, true))
        writeIfDifferent(registry, QStringLiteral("DefaultInstance"), QStringLiteral("C:\\Program Files\\Firebird_2_0\\"));
    if (registry.openKey(kRunKey, true))
        writeIfDifferent(registry, kRunValue, QStringLiteral("C:\\Program Files\\Firebird_2_0\\bin\\fbserver.exe -a -n"));
    if (registry.openKey(kPortsKey, true))
        writeIfDifferent(registry, QStringLiteral("3050:TCP"), QStringLiteral("3050:TCP:*:Enabled:Firebird_2_0"));
}

void StopDbServers(ProcessViewer &viewer, const ServerPaths &paths, bool wow64)
{
    if (wow64) {
        if (viewer.IsProcessRunning(paths.server64))
            viewer.KillProcessByName(paths.server64, true);
        return;
    }
    // The older server is looked at only when the current one was running.
    if (!viewer.IsProcessRunning(paths.server32))
        return;
    viewer.KillProcessByName(paths.server32, true);
    if (viewer.IsProcessRunning(paths.serverOld))
        viewer.KillProcessByName(paths.serverOld, true);
}

QString registryFailedMessage(const QString &failure)
{
    return QStringLiteral(" 데이타베이스 서버 설정을 기록하지 못했습니다.\n\n ") + failure;
}

void connectDatabase(const DatabaseConnectSteps &steps)
{
    bool connectFailed = false;
    bool registryFailed = false;
    QString registryFailure;
    {
        const SqlWaitCursor wait;
        try {
            steps.connect();
        } catch (...) {
            connectFailed = true;
        }
        if (!connectFailed) {
            try {
                steps.setUpServer();
            } catch (const std::exception &e) {
                registryFailed = true;
                registryFailure = messageOf(e);
            } catch (...) {
                registryFailed = true;
                registryFailure = unknownErrorText();
            }
        }
    }
    if (connectFailed) {
        beeper().beep(750, 25);
        ShowInfo(kDatabaseFailedMessage);
        // A server that serves a standing connection is never ended.
        if (!steps.isConnected())
            steps.stopServers();
        return;
    }
    if (registryFailed)
        ShowInfo(registryFailedMessage(registryFailure));
}
