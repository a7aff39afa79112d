// The database server's start, registry entries and ending, the registry
// store they live in, and the process table behind them.

#include "FileModes.h"
#include "FakeProcesses.h"
#include "PlatformError.h"
#include "RecordingDialogs.h"
#include "RegistryStore.h"
#include "ServerSetup.h"
#include "SmallFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kRunKey = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run");
const QString kInstancesKey = QStringLiteral("\\SOFTWARE\\Firebird Project\\Firebird Server\\Instances");
const QString kPortsKey = QStringLiteral(
    "\\SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\StandardProfile\\"
    "GloballyOpenPorts\\List");
const QString kInstance = QStringLiteral("C:\\Program Files\\Firebird_2_0\\");
const QString kRunEntry = QStringLiteral("C:\\Program Files\\Firebird_2_0\\bin\\fbserver.exe -a -n");
const QString kPortEntry = QStringLiteral("3050:TCP:*:Enabled:Firebird_2_0");

const ServerPaths kPaths{
    QStringLiteral("c:\\Program Files (x86)\\Firebird_2_0\\bin\\fbserver.exe"),
    QStringLiteral("c:\\Program Files\\Firebird_2_0\\bin\\fbserver.exe"),
    QStringLiteral("c:\\Program Files\\Firebird\\bin\\ibserver.exe"),
};

QString valueOf(const QString &file, const QString &key, const QString &name)
{
    RegistryStore store(file);
    if (!store.openKey(key, false))
        return QStringLiteral("<no key>");
    return store.valueExists(name) ? store.readString(name) : QStringLiteral("<no value>");
}

void put(const QString &file, const QString &key, const QString &name, const QString &value)
{
    RegistryStore store(file);
    QVERIFY(store.openKey(key, true));
    store.writeString(name, value);
}

void makeReadOnly(const QString &file)
{
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
}

QByteArray contentsOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Boxes and beeps in the order they came.
class EventLog final : public Dialogs, public Beeper
{
public:
    EventLog()
    {
        setDialogs(this);
        setBeeper(this);
    }
    ~EventLog() override
    {
        setDialogs(nullptr);
        setBeeper(nullptr);
    }
    MessageAnswer show(const MessageSpec &spec) override
    {
        events << QStringLiteral("box:") + spec.text;
        return MessageAnswer::Ok;
    }
    void beep(int frequencyHz, int durationMs) override
    {
        events << QStringLiteral("beep:%1/%2").arg(frequencyHz).arg(durationMs);
    }
    QStringList events;
};

} // namespace

class TestServerSetup : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void registryStoreKeepsKeysAndValues();
    void registryStoreRefusesChangesToReadOnlyFile();
    void registryStoreLeavesDamagedFileAlone();
    void registryStoreOnFullDiskKeepsFile();
    void registryStoreIsPrivate();

    void serverStartCommand_data();
    void serverStartCommand();
    void serverStartsWithoutOurFiles();

    void setUpWritesEntriesOnceOnly();
    void setUpRewritesDifferingInstance();
    void setUpOnVistaOr7RemovesOnlyRunEntry();
    void setUpReportsRefusedWrite();

    void isProcessRunning_data();
    void isProcessRunning();
    void stopDbServers_data();
    void stopDbServers();
    void killByNameStopsAtProcessThatStays();
    void serverPathWithoutFileNameMatchesNothing_data();
    void serverPathWithoutFileNameMatchesNothing();
    void neverEndsProcessOneOrItself();
    void stopEndsOnlyTheServersOwnName_data();
    void stopEndsOnlyTheServersOwnName();

    void connectDatabase_data();
    void connectDatabase();

private:
    QString storeFile() const { return m_dir->filePath(QStringLiteral("registry.dat")); }
    // The servers of kPaths as files in the test's folder: only a server
    // that is there can be ended.
    ServerPaths installedServers() const;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestServerSetup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

ServerPaths TestServerSetup::installedServers() const
{
    const auto install = [this](const QString &windowsPath) {
        QString path = windowsPath.mid(3);
        path.replace(u'\\', u'/');
        path = m_dir->filePath(path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) ? path : QString();
    };
    return {install(kPaths.server64), install(kPaths.server32), install(kPaths.serverOld)};
}

void TestServerSetup::registryStoreKeepsKeysAndValues()
{
    {
        RegistryStore store(storeFile());
        QVERIFY(!store.openKey(QStringLiteral("\\SOFTWARE\\Trundelby"), false));
        QVERIFY(store.openKey(QStringLiteral("\\SOFTWARE\\"), true));
        // Relative to the current key; parents are created on the way.
        QVERIFY(store.openKey(QStringLiteral("Trundelby\\ZipList"), true));
        QCOMPARE(store.currentPath(), QStringLiteral("\\SOFTWARE\\Trundelby\\ZipList"));
        store.writeString(QStringLiteral("fInifile"), QStringLiteral("Pelvaro.ini"));
        store.writeString(QStringLiteral("exefile"), QStringLiteral("/opt/Pelvaro/Pelvaro"));
    }
    // A new store object reads what the first one saved; names of keys and
    // values compare without case, texts keep theirs.
    RegistryStore store(storeFile());
    QVERIFY(store.keyExists(QStringLiteral("\\software\\TRUNDELBY")));
    QVERIFY(store.openKey(QStringLiteral("\\Software\\trundelby\\ziplist"), false));
    QCOMPARE(store.currentPath(), QStringLiteral("\\SOFTWARE\\Trundelby\\ZipList"));
    QCOMPARE(store.readString(QStringLiteral("FINIFILE")), QStringLiteral("Pelvaro.ini"));
    store.writeString(QStringLiteral("FInifile"), QStringLiteral("other.ini"));
    QCOMPARE(store.readString(QStringLiteral("fInifile")), QStringLiteral("other.ini"));
    QVERIFY(store.deleteValue(QStringLiteral("exefile")));
    QVERIFY(!store.valueExists(QStringLiteral("exefile")));
    QVERIFY(!store.deleteValue(QStringLiteral("exefile")));
}

void TestServerSetup::registryStoreRefusesChangesToReadOnlyFile()
{
    put(storeFile(), QStringLiteral("\\SOFTWARE\\Trundelby"), QStringLiteral("kept"), QStringLiteral("1"));
    makeReadOnly(storeFile());
    const QByteArray before = contentsOf(storeFile());

    RegistryStore store(storeFile());
    QVERIFY(!store.openKey(QStringLiteral("\\SOFTWARE\\New"), true));
    QVERIFY(store.openKey(QStringLiteral("\\SOFTWARE\\Trundelby"), false));
    QCOMPARE(store.readString(QStringLiteral("kept")), QStringLiteral("1"));
    QVERIFY_THROWS_EXCEPTION(PlatformError, store.writeString(QStringLiteral("kept"), QStringLiteral("2")));
    QVERIFY(!store.deleteValue(QStringLiteral("kept")));
    QCOMPARE(contentsOf(storeFile()), before);
}

void TestServerSetup::registryStoreLeavesDamagedFileAlone()
{
    QFile file(storeFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();

    RegistryStore store(storeFile());
    QVERIFY(!store.openKey(QStringLiteral("\\SOFTWARE"), true));
    QVERIFY_THROWS_EXCEPTION(PlatformError, store.writeString(QStringLiteral("x"), QStringLiteral("y")));
    QCOMPARE(contentsOf(storeFile()), QByteArray("{ not json"));
}

void TestServerSetup::registryStoreOnFullDiskKeepsFile()
{
    SmallFileSystem disk;
    if (!disk.ready())
        QSKIP(qPrintable(disk.why()));
    const QString file = disk.filePath(QStringLiteral("registry.dat"));
    put(file, kRunKey, QStringLiteral("InterBaseServer"), kRunEntry);
    const QByteArray before = contentsOf(file);
    QVERIFY(disk.fill());

    RegistryStore store(file);
    QVERIFY(!store.openKey(kPortsKey, true));
    QVERIFY(store.openKey(kRunKey, false));
    QVERIFY_THROWS_EXCEPTION(PlatformError, store.writeString(QStringLiteral("Other"), QStringLiteral("other.exe")));
    QVERIFY(!store.deleteValue(QStringLiteral("InterBaseServer")));
    QCOMPARE(contentsOf(file), before);
    QCOMPARE(valueOf(file, kRunKey, QStringLiteral("InterBaseServer")), kRunEntry);
}

void TestServerSetup::registryStoreIsPrivate()
{
    put(storeFile(), kRunKey, QStringLiteral("InterBaseServer"), kRunEntry);
    QCOMPARE(modeBits(storeFile()), QFile::ReadOwner | QFile::WriteOwner);
    // One that others could read is narrowed by the next change.
    QVERIFY(QFile::setPermissions(storeFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    put(storeFile(), kRunKey, QStringLiteral("Other"), QStringLiteral("other.exe"));
    QCOMPARE(modeBits(storeFile()), QFile::ReadOwner | QFile::WriteOwner);
}

void TestServerSetup::serverStartCommand_data()
{
    QTest::addColumn<bool>("wow64");
    QTest::addColumn<int>("captionHeight");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("running");
    QTest::addColumn<QString>("program"); // empty: nothing is started
    QTest::addColumn<QStringList>("arguments");

    const QStringList both{kPaths.server64, kPaths.server32};
    const QStringList fast{QStringLiteral("-a"), QStringLiteral("-n")};
    QTest::newRow("64-bit system, (x86) path") << true << 19 << both << QStringList() << kPaths.server64 << fast;
    QTest::newRow("32-bit, caption 20") << false << 20 << both << QStringList() << kPaths.server32 << fast;
    QTest::newRow("32-bit, caption 19") << false << 19 << both << QStringList() << kPaths.server32
                                        << QStringList{QStringLiteral("-a")};
    QTest::newRow("already running") << false << 22 << both << QStringList{kPaths.server32} << QString() << QStringList();
    QTest::newRow("file missing") << false << 22 << QStringList{kPaths.server64} << QStringList() << QString()
                                  << QStringList();
    QTest::newRow("64-bit system, only 32-bit server installed")
        << true << 22 << QStringList{kPaths.server32} << QStringList() << QString() << QStringList();
}

void TestServerSetup::serverStartCommand()
{
    QFETCH(bool, wow64);
    QFETCH(int, captionHeight);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, running);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    const auto command = ::serverStartCommand(
        kPaths, wow64, captionHeight, [&](const QString &p) { return installed.contains(p); },
        [&](const QString &p) { return running.contains(p); });
    QCOMPARE(command.has_value(), !program.isEmpty());
    if (command) {
        QCOMPARE(command->program, program);
        QCOMPARE(command->arguments, arguments);
    }
}

void TestServerSetup::serverStartsWithoutOurFiles()
{
    // Open as the database engine keeps its file: passed on to children
    // unless kept back. A high number that the shell below never takes.
    constexpr int kDatabase = 200;
    const int opened = ::open(QFile::encodeName(storeFile()).constData(), O_RDWR | O_CREAT, 0600);
    QVERIFY(opened >= 0);
    QCOMPARE(::dup2(opened, kDatabase), kDatabase);
    ::close(opened);
    const auto closeDatabase = qScopeGuard([] { ::close(kDatabase); });

    // A stand-in server that writes down its arguments and whether it was
    // given the file; the report appears whole once the server has run.
    const QString server = m_dir->filePath(QStringLiteral("fbserver"));
    const QString report = server + QStringLiteral(".report");
    QFile script(server);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "if [ -e /proc/$$/fd/" + QByteArray::number(kDatabase) + " ]; then got=inherited; else got=none; fi\n"
                 "echo \"$* $got\" > \"$0.part\"\n"
                 "mv \"$0.part\" \"$0.report\"\n");
    script.close();
    QVERIFY(QFile::setPermissions(server, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    FakeProcesses processes; // no server runs
    startDbServer(processViewer(), ServerPaths{server, server, server}, true);
    QTRY_VERIFY(QFile::exists(report));
    QCOMPARE(contentsOf(report), QByteArray("-a -n none\n"));
}

void TestServerSetup::setUpWritesEntriesOnceOnly()
{
    RegistryStore store(storeFile());
    SetUpDbServer(store, false);
    QCOMPARE(valueOf(storeFile(), kInstancesKey, QStringLiteral("DefaultInstance")), kInstance);
    QCOMPARE(valueOf(storeFile(), kRunKey, QStringLiteral("InterBaseServer")), kRunEntry);
    QCOMPARE(valueOf(storeFile(), kPortsKey, QStringLiteral("3050:TCP")), kPortEntry);

    // With every entry in place a second run writes nothing: it would be
    // refused by the read-only file.
    makeReadOnly(storeFile());
    const QByteArray before = contentsOf(storeFile());
    RegistryStore again(storeFile());
    SetUpDbServer(again, false);
    QCOMPARE(contentsOf(storeFile()), before);
}

void TestServerSetup::setUpRewritesDifferingInstance()
{
    put(storeFile(), kInstancesKey, QStringLiteral("DefaultInstance"), QStringLiteral("c:\\Program Files\\Firebird_2_0\\"));
    put(storeFile(), kRunKey, QStringLiteral("InterBaseServer"), kRunEntry);
    RegistryStore store(storeFile());
    SetUpDbServer(store, false);
    QCOMPARE(valueOf(storeFile(), kInstancesKey, QStringLiteral("DefaultInstance")), kInstance);
    QCOMPARE(valueOf(storeFile(), kRunKey, QStringLiteral("InterBaseServer")), kRunEntry);
    QCOMPARE(valueOf(storeFile(), kPortsKey, QStringLiteral("3050:TCP")), kPortEntry);
}

void TestServerSetup::setUpOnVistaOr7RemovesOnlyRunEntry()
{
    put(storeFile(), kRunKey, QStringLiteral("InterBaseServer"), kRunEntry);
    put(storeFile(), kRunKey, QStringLiteral("Other"), QStringLiteral("other.exe"));
    RegistryStore store(storeFile());
    SetUpDbServer(store, true);
    QCOMPARE(valueOf(storeFile(), kRunKey, QStringLiteral("InterBaseServer")), QStringLiteral("<no value>"));
    QCOMPARE(valueOf(storeFile(), kRunKey, QStringLiteral("Other")), QStringLiteral("other.exe"));
    QCOMPARE(valueOf(storeFile(), kInstancesKey, QStringLiteral("DefaultInstance")), QStringLiteral("<no key>"));
    QCOMPARE(valueOf(storeFile(), kPortsKey, QStringLiteral("3050:TCP")), QStringLiteral("<no key>"));
}

void TestServerSetup::setUpReportsRefusedWrite()
{
    put(storeFile(), kInstancesKey, QStringLiteral("DefaultInstance"), QStringLiteral("D:\\elsewhere\\"));
    makeReadOnly(storeFile());
    RegistryStore store(storeFile());
    QVERIFY_THROWS_EXCEPTION(PlatformError, SetUpDbServer(store, false));
}

void TestServerSetup::isProcessRunning_data()
{
    QTest::addColumn<QString>("exeFile");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("running");

    QTest::newRow("same name") << "fbserver.exe" << kPaths.server32 << true;
    QTest::newRow("any case, name inside") << "MyFbServer.EXE.bak" << kPaths.server32 << true;
    QTest::newRow("slash path") << "fbserver" << "/opt/firebird/bin/fbserver" << true;
    QTest::newRow("other program") << "fbguard" << kPaths.server32 << false;
    QTest::newRow("empty path") << "fbserver.exe" << "" << false;
}

void TestServerSetup::isProcessRunning()
{
    QFETCH(QString, exeFile);
    QFETCH(QString, path);
    QFETCH(bool, running);
    FakeProcesses processes;
    processes.add(exeFile, 10);
    QCOMPARE(processViewer().IsProcessRunning(path), running);
    QVERIFY(processes.signalled.isEmpty());
}

void TestServerSetup::stopDbServers_data()
{
    QTest::addColumn<bool>("wow64");
    QTest::addColumn<QStringList>("names"); // pids 101, 102, 103 ...
    QTest::addColumn<QList<uint>>("owners");
    QTest::addColumn<QList<qint64>>("ended");

    const uint us = FakeProcesses::kOurUid;
    QTest::newRow("fbserver, then ibserver") << false << QStringList{"fbserver.exe", "ibserver.exe", "bash"}
                                             << QList<uint>{us, us, us} << QList<qint64>{101, 102};
    QTest::newRow("every fbserver") << false << QStringList{"fbserver.exe", "FBSERVER.EXE"} << QList<uint>{us, us}
                                    << QList<qint64>{101, 102};
    QTest::newRow("no fbserver: ibserver untouched") << false << QStringList{"ibserver.exe"} << QList<uint>{us}
                                                     << QList<qint64>{};
    QTest::newRow("64-bit system: ibserver untouched") << true << QStringList{"fbserver.exe", "ibserver.exe"}
                                                       << QList<uint>{us, us} << QList<qint64>{101};
    QTest::newRow("another user's server stays") << false << QStringList{"fbserver.exe", "ibserver.exe"}
                                                 << QList<uint>{FakeProcesses::kOtherUid, us} << QList<qint64>{102};
}

void TestServerSetup::stopDbServers()
{
    QFETCH(bool, wow64);
    QFETCH(QStringList, names);
    QFETCH(QList<uint>, owners);
    QFETCH(QList<qint64>, ended);

    FakeProcesses processes;
    for (qsizetype i = 0; i < names.size(); ++i)
        processes.add(names[i], 101 + i, owners[i]);
    processViewer().setKillWait(50);
    ::StopDbServers(processViewer(), installedServers(), wow64);
    QCOMPARE(processes.signalled, ended);
}

void TestServerSetup::killByNameStopsAtProcessThatStays()
{
    FakeProcesses processes;
    processes.add(QStringLiteral("fbserver.exe"), 101);
    processes.add(QStringLiteral("fbserver.exe"), 102);
    processes.add(QStringLiteral("fbserver.exe"), 103);
    processes.stubborn.insert(102);
    processViewer().setKillWait(50);
    const ServerPaths servers = installedServers();

    QVERIFY(!processViewer().KillProcessByName(servers.server32, true));
    QCOMPARE(processes.signalled, (QList<qint64>{101, 102}));
    QVERIFY(!processViewer().KillProcessByName(QString(), true));
    // A server that is there but does not run: nothing to end.
    QVERIFY(processViewer().KillProcessByName(servers.serverOld, true));
    QCOMPARE(processes.signalled, (QList<qint64>{101, 102}));
}

void TestServerSetup::serverPathWithoutFileNameMatchesNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("folder") << "c:\\Program Files\\Firebird_2_0\\bin\\";
    QTest::newRow("drive only") << "C:";
    QTest::newRow("Linux folder") << "/opt/firebird/bin/";
    QTest::newRow("empty") << "";
}

void TestServerSetup::serverPathWithoutFileNameMatchesNothing()
{
    QFETCH(QString, path);
    FakeProcesses processes;
    processes.add(QStringLiteral("systemd"), 1);
    processes.add(QStringLiteral("bash"), 2);
    processes.add(QStringLiteral("fbserver.exe"), 3);
    processViewer().setKillWait(50);

    QVERIFY(!processViewer().IsProcessRunning(path));
    QVERIFY(!processViewer().KillProcessByName(path, true));
    for (const bool wow64 : {false, true})
        ::StopDbServers(processViewer(), ServerPaths{path, path, path}, wow64);
    QVERIFY(processes.signalled.isEmpty());
}

void TestServerSetup::neverEndsProcessOneOrItself()
{
    const qint64 self = QCoreApplication::applicationPid();
    FakeProcesses processes;
    processes.add(QStringLiteral("fbserver.exe"), 1);
    processes.add(QStringLiteral("fbserver.exe"), self);
    processViewer().setKillWait(50);

    QVERIFY(!processViewer().KillProcess(1));
    QVERIFY(!processViewer().KillProcess(self));
    const ServerPaths servers = installedServers();
    QVERIFY(!processViewer().KillProcessByName(servers.server32, true));
    ::StopDbServers(processViewer(), servers, false);
    QVERIFY(processes.signalled.isEmpty());
}

void TestServerSetup::stopEndsOnlyTheServersOwnName_data()
{
    // "<dir>/" stands for the test's folder; the server's file name there is "fb".
    QTest::addColumn<QString>("server32");
    QTest::addColumn<QList<qint64>>("ended"); // of 101 fb, 102 fbserver, 103 Xfbdev, 104 FB
    QTest::newRow("folder whose name is a part of other names") << "<dir>/fb" << QList<qint64>{};
    QTest::newRow("missing file") << "<dir>/gone/fb" << QList<qint64>{};
    QTest::newRow("the server's own file") << "<dir>/bin/fb" << QList<qint64>{101, 104};
}

void TestServerSetup::stopEndsOnlyTheServersOwnName()
{
    QFETCH(QString, server32);
    QFETCH(QList<qint64>, ended);
    server32.replace(QStringLiteral("<dir>/"), m_dir->path() + u'/');
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("fb"))));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("bin"))));
    QFile server(m_dir->filePath(QStringLiteral("bin/fb")));
    QVERIFY(server.open(QIODevice::WriteOnly));
    server.close();

    FakeProcesses processes;
    processes.add(QStringLiteral("fb"), 101);
    processes.add(QStringLiteral("fbserver"), 102);
    processes.add(QStringLiteral("Xfbdev"), 103);
    processes.add(QStringLiteral("FB"), 104);
    processViewer().setKillWait(50);
    ::StopDbServers(processViewer(), ServerPaths{server32, server32, server32}, false);
    QCOMPARE(processes.signalled, ended);
}

void TestServerSetup::connectDatabase_data()
{
    QTest::addColumn<bool>("connectFails");
    QTest::addColumn<bool>("connectedAnyway");
    QTest::addColumn<bool>("registryFails");
    QTest::addColumn<QStringList>("events");

    const QString refused = QStringLiteral("Failed to set data for 'DefaultInstance'");
    QTest::newRow("connected") << false << false << false << QStringList();
    QTest::newRow("connect fails") << true << false << false
                                   << QStringList{"beep:750/25", "box:" + kDatabaseFailedMessage, "stop"};
    QTest::newRow("connect fails, connection stands")
        << true << true << false << QStringList{"beep:750/25", "box:" + kDatabaseFailedMessage};
    QTest::newRow("registry write refused") << false << false << true
                                            << QStringList{"box:" + registryFailedMessage(refused)};
}

void TestServerSetup::connectDatabase()
{
    QFETCH(bool, connectFails);
    QFETCH(bool, connectedAnyway);
    QFETCH(bool, registryFails);
    QFETCH(QStringList, events);

    EventLog log;
    bool cursorUpWhileConnecting = false;
    ::connectDatabase({
        [&] {
            cursorUpWhileConnecting = QGuiApplication::overrideCursor() != nullptr;
            if (connectFails)
                throw PlatformError(QStringLiteral("I/O error for file hAcunt.gdb"));
        },
        [&] { return connectedAnyway; },
        [&] {
            if (registryFails)
                throw PlatformError(QStringLiteral("Failed to set data for 'DefaultInstance'"));
        },
        [&] { log.events << QStringLiteral("stop"); },
    });
    QCOMPARE(log.events, events);
    QVERIFY(cursorUpWhileConnecting);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(TestServerSetup)
#include "tst_serversetup.moc"
