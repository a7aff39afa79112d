// Files written whole or not at all, and children that get none of our files.

#include "FileModes.h"
#include "ChildProcess.h"
#include "SafeSave.h"
#include "SmallFileSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

class TestSafeFiles : public QObject
{
    Q_OBJECT
private slots:
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void failedSyncKeepsTheOldFile();
    void newFileIsPrivate();
    void uncommittedWriterLeavesNothing();
    void childGetsNoneOfOurFiles_data();
    void childGetsNoneOfOurFiles();
};

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

void TestSafeFiles::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<qint64>("newSize");
    QTest::addColumn<qint64>("roomLeft");
    // Small enough to sit in a buffer until the close, and larger than any.
    QTest::newRow("small") << qint64(300) << qint64(0);
    QTest::newRow("large") << qint64(200 * 1024) << qint64(0);
    // The first part goes in, the rest does not: the write comes back short
    // rather than failed.
    QTest::newRow("room for a part") << qint64(200 * 1024) << qint64(16 * 1024);
}

void TestSafeFiles::fullDiskKeepsTheOldFile()
{
    QFETCH(qint64, newSize);
    QFETCH(qint64, roomLeft);
    SmallFileSystem disk;
    if (!disk.ready())
        QSKIP(qPrintable(disk.why()));
    const QString path = disk.filePath(QStringLiteral("Pelvaro.ini"));
    const QByteArray old = "[Database]\r\nUser=SYSDBA\r\n";
    QVERIFY(SafeSave::writeWhole(path, old, SafeSave::kPrivate));
    QVERIFY(disk.fill(roomLeft));
    QVERIFY(QStorageInfo(disk.path()).bytesAvailable() >= roomLeft);

    QString error;
    QVERIFY(!SafeSave::writeWhole(path, QByteArray(newSize, 'x'), SafeSave::kPrivate, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readAll(path), old);
    // No temporary file is left to take the space.
    disk.release();
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Pelvaro.ini"});
}

void TestSafeFiles::failedSyncKeepsTheOldFile()
{
    // Every write is taken, only the flush to the disk fails: in a child
    // whose syncs of files in this folder answer an input/output error.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pelvaro.ini"));
    const QByteArray old = "[Database]\r\nUser=SYSDBA\r\n";
    QVERIFY(SafeSave::writeWhole(path, old, SafeSave::kPrivate));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SYNC_FAILS_SHIM));
    environment.insert(QStringLiteral("SYNC_FAILS_UNDER"), QFileInfo(dir.path()).canonicalFilePath());
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(SAFESAVE_PROBE), {path, QStringLiteral("4096")});
    QVERIFY(child.waitForFinished(10000));
    const QByteArray reason = child.readAllStandardError();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 1, reason.constData());
    // The probe sets no locale: the system's words are the C locale's.
    QVERIFY2(reason.contains("Input/output error"), reason.constData());
    QCOMPARE(readAll(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Pelvaro.ini"});
}

void TestSafeFiles::newFileIsPrivate()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.dat"));
    QVERIFY(SafeSave::writeWhole(path, "{}", SafeSave::kPrivate));
    QCOMPARE(modeBits(path), SafeSave::kPrivate);
    // A file made readable by others earlier is narrowed on the next write.
    QFile::setPermissions(path, SafeSave::kPrivate | QFile::ReadGroup | QFile::ReadOther);
    QVERIFY(SafeSave::writeWhole(path, "{ }", SafeSave::kPrivate));
    QCOMPARE(modeBits(path), SafeSave::kPrivate);
    QCOMPARE(readAll(path), QByteArray("{ }"));
}

void TestSafeFiles::uncommittedWriterLeavesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("post.cds"));
    {
        SafeSave::Writer writer(path, SafeSave::kPrivate);
        QVERIFY(writer.open());
        QVERIFY(writer.write("half"));
    }
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestSafeFiles::childGetsNoneOfOurFiles_data()
{
    QTest::addColumn<bool>("closedBelow");
    QTest::newRow("the last one opened") << false;
    // Descriptors are no unbroken run: one closed earlier lies below the held one.
    QTest::newRow("above a closed one") << true;
}

void TestSafeFiles::childGetsNoneOfOurFiles()
{
    QFETCH(bool, closedBelow);
    QTemporaryDir dir;
    const int below = closedBelow ? ::open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;
    // Opened the way the database engine opens its file: no close-on-exec.
    const QByteArray held = QFile::encodeName(dir.filePath(QStringLiteral("hAcunt.gdb")));
    const int fd = ::open(held.constData(), O_CREAT | O_RDWR, 0600);
    QVERIFY(fd > 2);
    if (closedBelow) {
        QVERIFY(below > 2 && below < fd);
        ::close(below);
    }

    const QString listing = dir.filePath(QStringLiteral("fds.txt"));
    qint64 pid = 0;
    QVERIFY(ChildProcess::startDetached(QStringLiteral("/bin/sh"),
                                        {QStringLiteral("-c"), QStringLiteral("ls -l /proc/$$/fd > '%1.part' && mv '%1.part' '%1'").arg(listing)},
                                        dir.path(), &pid));
    QTRY_VERIFY(QFile::exists(listing));
    const QByteArray seen = readAll(listing);
    QVERIFY2(!seen.contains(held), seen.constData());
    // Ours stays open.
    QVERIFY(::fcntl(fd, F_GETFD) >= 0);
    ::close(fd);
}

QTEST_GUILESS_MAIN(TestSafeFiles)
#include "tst_safefiles.moc"
