// Where the live database is (the Target setting) and the safety copy of it
// that a restore or a data reset keeps in the back-up folder.

#include "KoreanText.h"
#include "DatabaseCopy.h"
#include "DatabaseTarget.h"
#include "FileModes.h"
#include "PlatformError.h"
#include "SafeSave.h"
#include "SmallFileSystem.h"
#include "TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Returns true only when the file opens and every byte is written, so a short write fails the
// QVERIFY that called it instead of leaving a test with half its data.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// An unreadable or absent file reads as the marker "<missing>", not as an empty array, so a
// comparison against expected content fails and shows why.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every DatabaseCopy here gets this one fixed moment, so copy names can be known ahead; handing it
// out twice is what forces the name clash in laterCopyKeepsTheEarlierOne.
const QDateTime kMoment(QDate(2026, 12, 12), QTime(23, 15, 0));

} // namespace

class TestDatabaseCopy : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void targetResolution_data();
    void targetResolution();

    void keepsDatedPrivateCopyAndPutsItBack();
    void laterCopyKeepsTheEarlierOne();
    void noLocalFileKeepsNothing_data();
    void noLocalFileKeepsNothing();
    void copyThatCannotBeWrittenRefusesTheJob();
    void putBackThatCannotBeWrittenKeepsTheFile();
    void copyOfUnchangedFileGoes();
    void databaseIsNarrowedToItsOwner_data();
    void databaseIsNarrowedToItsOwner();

private:
    // Remade by init before each test function and each data row; replacing the pointer destroys
    // the old QTemporaryDir, which removes its folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    QString m_folder; // the back-up folder, not made yet
};

void TestDatabaseCopy::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The live database file, which holds "live database" once init has run.
    m_file = m_dir->filePath(QStringLiteral("hAcunt.gdb"));
    m_folder = m_dir->filePath(QStringLiteral("BakUp"));
    QVERIFY(writeFile(m_file, "live database"));
}

void TestDatabaseCopy::targetResolution_data()
{
    // "<home>/" stands for the program folder.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("resolved");
    QTest::addColumn<bool>("onServer");
    // An empty or blank setting falls back to DbData/hAcunt.gdb under the program folder.
    QTest::newRow("none") << QString() << QStringLiteral("<home>/DbData/hAcunt.gdb") << false;
    QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("<home>/DbData/hAcunt.gdb") << false;
    QTest::newRow("relative") << QStringLiteral("Mine/mine.gdb") << QStringLiteral("<home>/Mine/mine.gdb") << false;
    QTest::newRow("relative, up") << QStringLiteral("../other/x.gdb") << QStringLiteral("<home>/../other/x.gdb") << false;
    QTest::newRow("absolute") << QStringLiteral("/srv/data/x.gdb") << QStringLiteral("/srv/data/x.gdb") << false;
    // A colon that comes after a slash leaves the path local.
    QTest::newRow("colon inside a folder name") << QStringLiteral("/srv/a:b/x.gdb") << QStringLiteral("/srv/a:b/x.gdb")
                                                << false;
    QTest::newRow("host:path") << QStringLiteral("localhost:/srv/x.gdb") << QStringLiteral("localhost:/srv/x.gdb") << true;
    QTest::newRow("host/port:path") << QStringLiteral("db/3051:/srv/x.gdb") << QStringLiteral("db/3051:/srv/x.gdb")
                                    << true;
    QTest::newRow("host:alias") << QStringLiteral("db:ledger") << QStringLiteral("db:ledger") << true;
    // A colon before any slash marks a server path even when what follows looks relative, so it is
    // returned as written.
    QTest::newRow("relative with a colon") << QStringLiteral("db:sub/x.gdb") << QStringLiteral("db:sub/x.gdb") << true;
    QTest::newRow("inet://") << QStringLiteral("inet://db/srv/x.gdb") << QStringLiteral("inet://db/srv/x.gdb") << true;
    QTest::newRow("\\\\host\\path") << QStringLiteral("\\\\db\\x.gdb") << QStringLiteral("\\\\db\\x.gdb") << true;
}

void TestDatabaseCopy::targetResolution()
{
    QFETCH(QString, setting);
    QFETCH(QString, resolved);
    QFETCH(bool, onServer);
    const TempProgramFolder home;
    // The working folder never stands in for the program folder.
    const QString previous = QDir::currentPath();
    // The working folder is moved to m_dir so that a relative setting resolved against it would
    // land in the wrong place; it is put back before any QCOMPARE, because a failing compare
    // returns from this function.
    QDir::setCurrent(m_dir->path());
    const QString got = DatabaseTarget::resolve(setting);
    QDir::setCurrent(previous);
    // The replacement drops the slash after "<home>", so home.path() is expected to end with one.
    resolved.replace(QStringLiteral("<home>/"), home.path());
    // Local expectations are cleaned, so "<home>/../other/x.gdb" compares in its collapsed form;
    // server strings must come back unchanged.
    QCOMPARE(got, onServer ? resolved : QDir::cleanPath(resolved));
    QCOMPARE(DatabaseTarget::isOnServer(got), onServer);
}

void TestDatabaseCopy::keepsDatedPrivateCopyAndPutsItBack()
{
    // Group and others get read access first, so the test shows that both the copy and the
    // restored file end up private.
    QVERIFY(QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const DatabaseCopy kept(m_file, m_folder, kMoment);
    QVERIFY(kept.isKept());
    // The copy's name is the base name, the moment as date and time joined by a dash, then the old
    // suffix.
    QCOMPARE(kept.copyPath(), m_folder + QStringLiteral("/hAcunt-20261212-231500.gdb"));
    QCOMPARE(readFile(kept.copyPath()), QByteArray("live database"));
    QCOMPARE(modeBits(kept.copyPath()), SafeSave::kPrivate);

    QVERIFY(writeFile(m_file, "replaced by a job that failed"));
    // putBack rewrites the live file from the copy and narrows it to SafeSave::kPrivate.
    kept.putBack();
    QCOMPARE(readFile(m_file), QByteArray("live database"));
    QCOMPARE(modeBits(m_file), SafeSave::kPrivate);
    // The copy stays for the user, and nothing else lies beside the file.
    QCOMPARE(readFile(kept.copyPath()), QByteArray("live database"));
    // Only the live file lies in m_dir, so putting back leaves no working file beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("hAcunt.gdb")});
}

void TestDatabaseCopy::laterCopyKeepsTheEarlierOne()
{
    const DatabaseCopy first(m_file, m_folder, kMoment);
    QVERIFY(writeFile(m_file, "after the first job"));
    // With the same moment the name is taken, so "-2" goes before the suffix and the first copy
    // keeps its content.
    const DatabaseCopy second(m_file, m_folder, kMoment);
    QCOMPARE(second.copyPath(), m_folder + QStringLiteral("/hAcunt-20261212-231500-2.gdb"));
    QCOMPARE(readFile(first.copyPath()), QByteArray("live database"));
    QCOMPARE(readFile(second.copyPath()), QByteArray("after the first job"));
}

void TestDatabaseCopy::noLocalFileKeepsNothing_data()
{
    QTest::addColumn<QString>("target");
    // Both rows give nothing local to copy: a file that does not exist, and a server path naming a
    // file that does.
    QTest::newRow("missing file") << QStringLiteral("<dir>/none.gdb");
    QTest::newRow("server") << QStringLiteral("localhost:<dir>/hAcunt.gdb");
}

void TestDatabaseCopy::noLocalFileKeepsNothing()
{
    QFETCH(QString, target);
    target.replace(QStringLiteral("<dir>"), m_dir->path());
    const DatabaseCopy kept(target, m_folder, kMoment);
    QVERIFY(!kept.isKept());
    kept.putBack();
    // The back-up folder may be absent or empty; either way nothing was kept, and putBack leaves
    // the live file alone.
    QVERIFY(!QFileInfo::exists(m_folder) || QDir(m_folder).isEmpty());
    QCOMPARE(readFile(m_file), QByteArray("live database"));
}

void TestDatabaseCopy::copyThatCannotBeWrittenRefusesTheJob()
{
    SmallFileSystem disk;
    if (!disk.ready())
        QSKIP(qPrintable(disk.why()));
    // The disk is filled before the copy is made, so the constructor cannot write it.
    QVERIFY(disk.fill());
    QString message;
    try {
        // Creating the copy throws PlatformError; if it does not, message stays empty and the next
        // check fails.
        const DatabaseCopy kept(m_file, disk.path(), kMoment);
    } catch (const PlatformError &e) {
        message = e.message();
    }
    QVERIFY(!message.isEmpty());
    // Told in the user's language, naming no file.
    QVERIFY2(speaksKorean(message), qPrintable(message));
    // No partial copy is left on the full disk.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList());
}

void TestDatabaseCopy::putBackThatCannotBeWrittenKeepsTheFile()
{
    SmallFileSystem disk;
    if (!disk.ready())
        QSKIP(qPrintable(disk.why()));
    const QString live = disk.filePath(QStringLiteral("hAcunt.gdb"));
    // The live file is made 16384 bytes long so that, once shrunk and the disk filled, the
    // put-back cannot fit.
    QVERIFY(writeFile(live, QByteArray(16 * 1024, 'd')));
    const DatabaseCopy kept(live, m_folder, kMoment);
    QVERIFY(writeFile(live, "what the job left"));
    // Filling comes after the job's shorter write, so the short file stands while the full copy
    // has no room.
    QVERIFY(disk.fill());

    QString message;
    try {
        kept.putBack();
    } catch (const PlatformError &e) {
        message = e.message();
    }
    // Whole or not at all: the file is as the job left it, and the message
    // tells which copy in the back-up folder holds the data.
    QCOMPARE(readFile(live), QByteArray("what the job left"));
    // The message names the copy by its file name only; the next check finds no slash, so no full
    // path is shown.
    QVERIFY2(message.contains(QStringLiteral("hAcunt-20261212-231500.gdb")), qPrintable(message));
    QVERIFY2(!message.contains(u'/'), qPrintable(message));
}

void TestDatabaseCopy::copyOfUnchangedFileGoes()
{
    // Not const, since dropIfUnchanged can remove the copy and change isKept.
    DatabaseCopy kept(m_file, m_folder, kMoment);
    // Changed by the job: the copy is what the user may want back.
    QVERIFY(writeFile(m_file, "live databasE"));
    QVERIFY(!kept.dropIfUnchanged());
    QVERIFY(QFile::exists(kept.copyPath()));
    QVERIFY(writeFile(m_file, "live database and more"));
    QVERIFY(!kept.dropIfUnchanged());
    // As it was before the job: the copy goes.
    kept.putBack();
    // The path is saved before the drop so its absence can be checked afterwards.
    const QString copy = kept.copyPath();
    // After putBack the live file matches the copy again, so the copy is deleted and the object
    // keeps nothing.
    QVERIFY(kept.dropIfUnchanged());
    QVERIFY(!QFile::exists(copy));
    QVERIFY(!kept.isKept());
    QCOMPARE(readFile(m_file), QByteArray("live database"));
}

void TestDatabaseCopy::databaseIsNarrowedToItsOwner_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("narrowed");
    QTest::newRow("readable by all") << 0644 << 0600;
    QTest::newRow("writable by all") << 0666 << 0600;
    QTest::newRow("group only") << 0640 << 0600;
    QTest::newRow("owner only") << 0600 << 0600;
    // Group and other bits are cleared, but the owner is not given write access it lacked: 0444
    // becomes 0400.
    QTest::newRow("read-only for its owner stays so") << 0444 << 0400;
}

void TestDatabaseCopy::databaseIsNarrowedToItsOwner()
{
    QFETCH(int, mode);
    QFETCH(int, narrowed);
    const QByteArray path = QFile::encodeName(m_file);
    // chmod sets the exact mode, which umask would have changed at creation.
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    DatabaseTarget::narrowToOwner(m_file);
    struct stat status {};
    QCOMPARE(::stat(path.constData(), &status), 0);
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type
    // bits.
    QCOMPARE(int(status.st_mode & 07777), narrowed);
    // A server's path names no file here, even where one by that path
    // stands; a missing file is not made.
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    DatabaseTarget::narrowToOwner(QStringLiteral("localhost:") + m_file);
    QCOMPARE(::stat(path.constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 07777), mode);
    DatabaseTarget::narrowToOwner(m_dir->filePath(QStringLiteral("missing.gdb")));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("missing.gdb"))));
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDatabaseCopy)
#include "tst_databasecopy.moc"
