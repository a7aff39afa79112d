// The program as a whole process: a termination signal ends it cleanly,
// also once its database is open (the engine shuts down on the signal and
// the program must not run on with dead connections).

#include "TempProgramFolder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestProgramEnd : public QObject
{
    Q_OBJECT

private slots:
    void terminationEndsTheProgram_data();
    void terminationEndsTheProgram();
};

void TestProgramEnd::terminationEndsTheProgram_data()
{
    QTest::addColumn<bool>("connected");
    QTest::newRow("before the database opens") << false;
    QTest::newRow("with the database open") << true;
}

void TestProgramEnd::terminationEndsTheProgram()
{
    QFETCH(bool, connected);
    TempProgramFolder folder;
    QVERIFY(folder.copyDeliveredDatabase());
    QTemporaryDir runtime;

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PELVARO_HOME"), folder.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(TempProgramFolder::buildProgramFolder() + QStringLiteral("Pelvaro"), {});
    QVERIFY(program.waitForStarted());

    // The connection timer has connected once the server entries are written.
    if (connected)
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.file(QStringLiteral("registry.dat"))), 15000);
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(10000));
    // A signal that comes before the program has set up its answer ends it
    // the default way; once up, it ends through its own orderly exit.
    if (connected) {
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
}

QTEST_GUILESS_MAIN(TestProgramEnd)
#include "tst_programend.moc"
