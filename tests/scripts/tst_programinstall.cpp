// The run command's install step (scripts/install-program.sh), run twice as
// two runs of the command would: the program's files are brought up to
// date, while the user's post.cds and database are never replaced.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray kOldSample = "<DATAPACKET>the sample of the last release</DATAPACKET>";
const QByteArray kNewSample = "<DATAPACKET>the sample of this build</DATAPACKET>";
const QByteArray kUsersOwn = "<DATAPACKET>the user's full postal directory</DATAPACKET>";

bool write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestProgramInstall : public QObject
{
    Q_OBJECT

private slots:
    void postalFile_data();
    void postalFile();

private:
    // A build's program folder holding sample as its post.cds.
    bool build(const QString &folder, const QByteArray &sample, const QByteArray &program);
    bool install(const QString &built, const QString &home);
};

bool TestProgramInstall::build(const QString &folder, const QByteArray &sample, const QByteArray &program)
{
    for (const char *name : {"Pelvaro", "UpDate", "Postrove.so", "Prentor.so", "Newsflap.so", "Glyphbin.so",
                             "Calcwedge.so", "TrundZip.so", "Folderpik.so", "Infoplate.so"}) {
        if (!write(folder + u'/' + QString::fromLatin1(name), program))
            return false;
    }
    return write(folder + QStringLiteral("/post.cds"), sample)
           && write(folder + QStringLiteral("/DbData/hAcunt.gdb"), "delivered database " + program);
}

bool TestProgramInstall::install(const QString &built, const QString &home)
{
    QProcess run;
    run.start(QStringLiteral("bash"), {qEnvironmentVariable("PELVARO_SOURCE_DIR") + QStringLiteral("/scripts/install-program.sh"),
                                       built, home});
    if (!run.waitForFinished(30000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        qWarning() << run.readAllStandardError();
        return false;
    }
    return true;
}

void TestProgramInstall::postalFile_data()
{
    // What lies in the program folder between the two runs.
    QTest::addColumn<QString>("between");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("the sample the first run put in") << "sample" << kNewSample;
    QTest::newRow("the user's own file") << "own" << kUsersOwn;
    QTest::newRow("none: the user removed it") << "none" << kNewSample;
    // Put there before any run recorded a sample.
    QTest::newRow("the user's own file, no run before") << "own, no record" << kUsersOwn;
}

void TestProgramInstall::postalFile()
{
    QFETCH(QString, between);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home/Pelvaro"));
    const QString postal = home + QStringLiteral("/post.cds");
    const QString earlier = dir.filePath(QStringLiteral("earlier"));
    const QString now = dir.filePath(QStringLiteral("now"));
    QVERIFY(build(earlier, kOldSample, "program 1"));
    QVERIFY(build(now, kNewSample, "program 2"));

    if (between == u"own, no record") {
        QVERIFY(write(postal, kUsersOwn));
    } else {
        QVERIFY(install(earlier, home));
        QCOMPARE(read(postal), kOldSample);
        // The folder of the user's data is the user's only.
        QCOMPARE(QFile::permissions(home) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        if (between == u"own")
            QVERIFY(write(postal, kUsersOwn));
        else if (between == u"none")
            QVERIFY(QFile::remove(postal));
    }
    // The user's ledger, made since.
    QVERIFY(write(home + QStringLiteral("/DbData/hAcunt.gdb"), "the user's ledger"));

    QVERIFY(install(now, home));
    QCOMPARE(read(postal), after);
    QCOMPARE(read(home + QStringLiteral("/Pelvaro")), QByteArray("program 2"));
    QCOMPARE(read(home + QStringLiteral("/DbData/hAcunt.gdb")), QByteArray("the user's ledger"));

    // A third run keeps what the second left, the user's file included.
    QVERIFY(install(now, home));
    QCOMPARE(read(postal), after);
    QVERIFY(!QFile::exists(postal + QStringLiteral(".part")));
}

QTEST_GUILESS_MAIN(TestProgramInstall)
#include "tst_programinstall.moc"
