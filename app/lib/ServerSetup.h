#pragma once
// The database server: starting it when the main window first shows, its
// entries in the registry store, ending its processes after a failed
// connection, and the connection step that ties these together.
//
// On Linux the database engine runs inside the program, so the server
// executables (settings with the desktop's standard paths as defaults) are
// normally absent and nothing is started or ended.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ProcessViewer;
class RegistryStore;

// The server executables: Pelvaro.ini, section "Database", keys
// "Server64", "Server32" and "ServerOld".
struct ServerPaths {
    QString server64;  // on a 64-bit system
    QString server32;  // on a 32-bit system
    QString serverOld; // the older server, ended together with server32
};

ServerPaths serverPaths();

struct ServerCommand {
    QString program;
    QStringList arguments;
};

// What the server start runs, if anything: the 64-bit-system server on
// WOW64, otherwise the 32-bit-system one ("-a -n" from a caption height of
// 20 on, else "-a"); nothing when that file is missing or the server runs.
std::optional<ServerCommand> serverStartCommand(const ServerPaths &paths, bool wow64, int captionHeight,
                                                const std::function<bool(const QString &)> &fileExists,
                                                const std::function<bool(const QString &)> &isRunning);

// Starts the server (detached, no shell, without our open files) when
// serverStartCommand says so.
void startDbServer(ProcessViewer &viewer, const ServerPaths &paths, bool wow64);

// The server's entries in the registry store. On Vista/7 only the run
// entry "InterBaseServer" is removed; otherwise the instance path, the run
// entry and the firewall port entry are written where missing or different
// (exact comparison). A refused write raises PlatformError.
void SetUpDbServer(RegistryStore &registry, bool vistaOr7);

// Ends the running server processes of this system kind.
void StopDbServers(ProcessViewer &viewer, const ServerPaths &paths, bool wow64);

// The steps of the first connection, as the main window's timer runs them.
struct DatabaseConnectSteps {
    std::function<void()> connect;     // throws on failure
    std::function<bool()> isConnected;
    std::function<void()> setUpServer; // throws on a refused registry write
    std::function<void()> stopServers;
};

inline const QString kDatabaseFailedMessage = QStringLiteral(
    " 데이타베이스가 정상적으로 작동하지 않습니다.\r\r 종료 후 다시 실행해 보시기 바랍니다.  확인 !!! ");

// The message for server entries that could not be recorded, with the
// failure's own text.
QString registryFailedMessage(const QString &failure);

// Connects, then records the server entries, with the SQL-wait cursor up
// meanwhile. A failed connection beeps, says that the database does not
// work and ends the server processes, unless a connection stands after
// all. A failed registry write only tells its own message: the connection
// stands, so the server is left alone.
void connectDatabase(const DatabaseConnectSteps &steps);
