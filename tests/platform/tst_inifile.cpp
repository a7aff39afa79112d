// Pelvaro.ini as the program, the plug-ins and the stand-ins share it.

#include "FileModes.h"
#include "Cp949Text.h"
#include "IniFile.h"
#include "SmallFileSystem.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Replaces the file's content with exactly these bytes. A failed open makes QVERIFY fail the
// running test and return from this helper only, so the caller goes on.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives the exact bytes on disk, or an empty array when the file cannot be opened, so a comparison
// with expected contents then fails.
QByteArray readRaw(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// CRLF line ends, a comment line, spaces around the equals sign and after SYSDBA, an empty value
// and a blank line between the sections. The write rows compare whole files built from these
// bytes, so any change here must be carried into them.
const QByteArray kFixture = "; Pelvaro settings\r\n"
                            "[Database]\r\n"
                            "User = SYSDBA \r\n"
                            "Empty=\r\n"
                            "\r\n"
                            "[ZipList]\r\n"
                            "BkFolder=/home/a\r\n";

} // namespace

// QtTest runs init before every test function and before each of its data rows, so every case
// starts from kFixture.
class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void read_data();
    void read();
    void readMissingFile();
    void write_data();
    void write();
    void writeCreatesFile();
    void writeKeepsOtherLinesByteForByte_data();
    void writeKeepsOtherLinesByteForByte();
    void fileIsPrivate();
    void readOnlyFileIsNotWritten();
    void unreadableFileIsNotReplaced();
    void unchangedValueOnFullDisk();
    void lineBreakIsRefused();
    void cp949OnDisk();
    void keysAndRemove();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void TestIniFile::init()
{
    m_path = m_dir.filePath(QStringLiteral("Pelvaro.ini"));
    // Removing first lets a file that an earlier test left read-only be replaced, since deleting
    // needs the folder's permission, not the file's.
    QFile::remove(m_path);
    writeRaw(m_path, kFixture);
}

// "<default>" is the fallback each row passes, so expecting it means the key was not found. The
// first row shows that spacing is trimmed: "User = SYSDBA " gives "SYSDBA".
void TestIniFile::read_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("exact") << "Database" << "User" << "SYSDBA";
    QTest::newRow("case-insensitive section and key") << "DATABASE" << "user" << "SYSDBA";
    // The line "Empty=" counts as present, so an empty value and an absent key read differently.
    QTest::newRow("present but empty gives empty, not the default") << "Database" << "Empty" << "";
    QTest::newRow("absent key") << "Database" << "Password" << "<default>";
    QTest::newRow("key of another section") << "Database" << "BkFolder" << "<default>";
    QTest::newRow("absent section") << "Prentor" << "User" << "<default>";
    QTest::newRow("comment is no entry") << "Database" << "; Pelvaro settings" << "<default>";
}

void TestIniFile::read()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const IniFile ini(m_path);
    QCOMPARE(ini.read(section, key, QStringLiteral("<default>")), expected);
}

void TestIniFile::readMissingFile()
{
    // A file that does not exist reads as one with no entries.
    const IniFile ini(m_dir.filePath(QStringLiteral("absent.ini")));
    QCOMPARE(ini.read(QStringLiteral("Database"), QStringLiteral("User"), QStringLiteral("d")), QStringLiteral("d"));
    QVERIFY(!ini.contains(QStringLiteral("Database"), QStringLiteral("User")));
}

// Each expected column is the whole file after one write. A key is matched case-insensitively, and
// its line is rewritten as key=value with the caller's spelling and no spaces. A new key goes
// after its section's last line, before the blank one. A new section follows one blank line. New
// lines take the file's CRLF.
void TestIniFile::write_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("replace a value in place")
        << "database" << "USER" << "admin"
        << QByteArray("; Pelvaro settings\r\n[Database]\r\nUSER=admin\r\nEmpty=\r\n\r\n[ZipList]\r\nBkFolder=/home/a\r\n");
    QTest::newRow("new key after the section's last entry")
        << "Database" << "Password" << "x"
        << QByteArray("; Pelvaro settings\r\n[Database]\r\nUser = SYSDBA \r\nEmpty=\r\nPassword=x\r\n\r\n[ZipList]\r\nBkFolder=/home/a\r\n");
    QTest::newRow("new key in the last section")
        << "ZipList" << "BkFile" << "PlvkBkup.Zip"
        << QByteArray("; Pelvaro settings\r\n[Database]\r\nUser = SYSDBA \r\nEmpty=\r\n\r\n[ZipList]\r\nBkFolder=/home/a\r\nBkFile=PlvkBkup.Zip\r\n");
    QTest::newRow("new section at the end")
        << "Prentor" << "DmpTop" << "10"
        << QByteArray(kFixture + "\r\n[Prentor]\r\nDmpTop=10\r\n");
}

void TestIniFile::write()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    IniFile ini(m_path);
    QVERIFY(ini.write(section, key, value));
    QCOMPARE(readRaw(m_path), expected);
    // Reading through the same object shows that it sees its own write at once.
    QCOMPARE(ini.read(section, key), value);
}

void TestIniFile::writeCreatesFile()
{
    const QString path = m_dir.filePath(QStringLiteral("new.ini"));
    IniFile ini(path);
    QVERIFY(ini.write(QStringLiteral("Prentor"), QStringLiteral("DmFont"), QStringLiteral("굴림")));
    // With no file, one is made that holds only the new section, with CRLF line ends and the value
    // in code page 949, not UTF-8.
    QCOMPARE(readRaw(path), QByteArray("[Prentor]\r\nDmFont=\xB1\xBC\xB8\xB2\r\n"));
}

void TestIniFile::writeKeepsOtherLinesByteForByte_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // One file can hold both UTF-8 lines and code-page-949 ones. Every line the write does not
    // touch must come out byte for byte as it went in.
    const QByteArray seoulUtf8 = QStringLiteral("서울 강남구").toUtf8();
    const QByteArray memo949 = cp949::encode(u"; 메모");
    const QByteArray busan949 = cp949::encode(u"부산");

    QTest::newRow("line saved as UTF-8 by an editor")
        << "[Prentor]\r\nDmAddr=" + seoulUtf8 + "\r\nDmName=a\r\n" << "Prentor" << "DmName" << "b"
        << "[Prentor]\r\nDmAddr=" + seoulUtf8 + "\r\nDmName=b\r\n";
    // The key is found in a line that is no code-page-949 text, so the
    // value is replaced rather than added a second time.
    QTest::newRow("ASCII key of a UTF-8 line")
        << "[Prentor]\r\nDmAddr=" + seoulUtf8 + "\r\nDmName=a\r\n" << "Prentor" << "dmaddr" << "부산"
        << "[Prentor]\r\ndmaddr=" + busan949 + "\r\nDmName=a\r\n";
    // The added Password line ends in LF like the others. It goes after the comment line, the
    // section's last line before the blank one, not straight after User.
    QTest::newRow("LF line ends, also for the new line")
        << "[Database]\nUser=SYSDBA\n" + memo949 + "\n\n[ZipList]\nBkFolder=" + seoulUtf8 + "\n"
        << "Database" << "Password" << "부산"
        << "[Database]\nUser=SYSDBA\n" + memo949 + "\nPassword=" + busan949 + "\n\n[ZipList]\nBkFolder="
               + seoulUtf8 + "\n";
    // The byte order mark stays in front and the section right after it is still found. A section
    // named in UTF-8 is kept as is.
    QTest::newRow("UTF-8 mark before the first section")
        << "\xEF\xBB\xBF[Database]\r\nUser=SYSDBA\r\n[" + seoulUtf8 + "]\r\nG=" + seoulUtf8 + "\r\n"
        << "Database" << "User" << "admin"
        << "\xEF\xBB\xBF[Database]\r\nUser=admin\r\n[" + seoulUtf8 + "]\r\nG=" + seoulUtf8 + "\r\n";
    // The unterminated last line gets a CRLF before the new line. The new line ends in CRLF too,
    // the end the file's other line has.
    QTest::newRow("last line without a line end")
        << QByteArray("[ZipList]\r\nBkFolder=/home/a") << "ZipList" << "BkFile" << "PlvkBkup.Zip"
        << QByteArray("[ZipList]\r\nBkFolder=/home/a\r\nBkFile=PlvkBkup.Zip\r\n");
    QTest::newRow("replaced line keeps its own line end")
        << QByteArray("[A]\r\nx=1\ny=2") << "A" << "y" << "3" << QByteArray("[A]\r\nx=1\ny=3");
}

void TestIniFile::writeKeepsOtherLinesByteForByte()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    writeRaw(m_path, before);
    IniFile ini(m_path);
    QVERIFY(ini.write(section, key, value));
    QCOMPARE(readRaw(m_path), after);
    // In the row with the UTF-8 line, the value written in code page 949 reads back as the text
    // given, so reading decodes what writing encoded.
    QCOMPARE(ini.read(section, key), value);
}

void TestIniFile::fileIsPrivate()
{
    // The settings hold the database password.
    const QString created = m_dir.filePath(QStringLiteral("created.ini"));
    QVERIFY(IniFile(created).write(QStringLiteral("Database"), QStringLiteral("Password"), QStringLiteral("p")));
    // A file that the write makes gets mode 0600.
    QCOMPARE(modeBits(created), QFile::ReadOwner | QFile::WriteOwner);

    // One that others could read is narrowed by the next write, also one
    // of a value it holds already.
    for (const QString &value : {QStringLiteral("u"), QStringLiteral("u")}) {
        // The loop writes u twice. The first pass changes User from SYSDBA, and the second finds u
        // already there. So both the changing write and the unchanged one must narrow the widened
        // file back to 0600.
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(IniFile(m_path).write(QStringLiteral("Database"), QStringLiteral("User"), value));
        QCOMPARE(modeBits(m_path), QFile::ReadOwner | QFile::WriteOwner);
    }
}

void TestIniFile::readOnlyFileIsNotWritten()
{
    // No write bit at all: refused even for root, which the kernel would let write.
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    IniFile ini(m_path);
    QVERIFY(!ini.write(QStringLiteral("Database"), QStringLiteral("User"), QStringLiteral("other")));
    QVERIFY(!ini.write(QStringLiteral("New"), QStringLiteral("Key"), QStringLiteral("v")));
    QVERIFY(!ini.remove(QStringLiteral("Database"), QStringLiteral("User")));
    // What it holds already needs no write; the file stays as it is.
    QVERIFY(ini.write(QStringLiteral("Database"), QStringLiteral("User"), QStringLiteral("SYSDBA")));
    // The unchanged write leaves the mode alone as well. The file stays 0444, where a writable one
    // would be narrowed to 0600, as fileIsPrivate shows.
    QCOMPARE(modeBits(m_path), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QCOMPARE(readRaw(m_path), kFixture);
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner));
}

void TestIniFile::unreadableFileIsNotReplaced()
{
    // Write permission without read permission (mode 0200) for an ordinary
    // user. Root reads any file, so the write runs in a child that gives up
    // root for another user, in a folder that user owns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pelvaro.ini"));
    writeRaw(path, kFixture);
    // Only root needs another user. For anyone else, other stays null and the child keeps the
    // current user, whom mode 0200 already keeps from reading.
    const passwd *other = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (::geteuid() == 0 && !other)
        QSKIP("running as root with no other user to give the file to");
    if (other) {
        QCOMPARE(::chown(QFile::encodeName(dir.path()).constData(), other->pw_uid, other->pw_gid), 0);
        QCOMPARE(::chown(QFile::encodeName(path).constData(), other->pw_uid, other->pw_gid), 0);
    }
    QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child leaves by _exit with its result as the status, so this forked copy of the test
    // runner runs no cleanup and no further tests.
    if (child == 0) {
        // Groups are dropped before the user id, because after setuid the process could no longer
        // change them. Any failure here exits with 4.
        if (other && (::setgroups(0, nullptr) != 0 || ::setgid(other->pw_gid) != 0 || ::setuid(other->pw_uid) != 0))
            ::_exit(4);
        IniFile ini(path);
        const bool written = ini.write(QStringLiteral("Database"), QStringLiteral("User"), QStringLiteral("other"));
        const bool removed = ini.remove(QStringLiteral("Database"), QStringLiteral("User"));
        ::_exit((written ? 1 : 0) | (removed ? 2 : 0));
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // WEXITSTATUS means something only for a child that exited normally, not for one killed by a
    // signal.
    QVERIFY(WIFEXITED(status));
    // 1: the write reported success, 2: the removal did, 4: root not given up.
    QCOMPARE(WEXITSTATUS(status), 0);
    // Read permission comes back so that readRaw can open the file.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(readRaw(path), kFixture);
}

void TestIniFile::unchangedValueOnFullDisk()
{
    SmallFileSystem disk;
    if (!disk.ready())
        QSKIP(qPrintable(disk.why()));
    const QString path = disk.filePath(QStringLiteral("Pelvaro.ini"));
    writeRaw(path, kFixture);
    QVERIFY(disk.fill());
    IniFile ini(path);
    // What the file holds already needs no write, however the value's
    // line is spaced and the key spelt; anything else cannot be written.
    QVERIFY(ini.write(QStringLiteral("ZipList"), QStringLiteral("BkFolder"), QStringLiteral("/home/a")));
    // The stored line is "User = SYSDBA ". Other case and no spaces still count as the same value,
    // so this write succeeds with the disk filled.
    QVERIFY(ini.write(QStringLiteral("database"), QStringLiteral("USER"), QStringLiteral("SYSDBA")));
    QVERIFY(!ini.write(QStringLiteral("ZipList"), QStringLiteral("BkFolder"), QStringLiteral("/home/b")));
    // An empty value for the absent BkFile is still a change, since a line would have to be added,
    // so it fails.
    QVERIFY(!ini.write(QStringLiteral("ZipList"), QStringLiteral("BkFile"), QString()));
    QCOMPARE(readRaw(path), kFixture);
}

void TestIniFile::lineBreakIsRefused()
{
    // Written as is, the value would end its line and add a section of its own.
    IniFile ini(m_path);
    QVERIFY(!ini.write(QStringLiteral("Prentor"), QStringLiteral("DmAddr"),
                       QStringLiteral("서울\r\n[Database]\r\nUser=intruder")));
    // A line break in the key is refused just as one in the value is.
    QVERIFY(!ini.write(QStringLiteral("Prentor"), QStringLiteral("Dm\nAddr"), QStringLiteral("x")));
    QCOMPARE(readRaw(m_path), kFixture);
}

void TestIniFile::cp949OnDisk()
{
    const QString address = QStringLiteral("서울시 강남구 ㈜똠방");
    IniFile ini(m_path);
    QVERIFY(ini.write(QStringLiteral("Prentor"), QStringLiteral("DmAddr"), address));
    QVERIFY(readRaw(m_path).contains("DmAddr=" + cp949::encode(address) + "\r\n"));
    // Section and key match in lower case, and the code-page-949 bytes on disk decode back to the
    // original text.
    QCOMPARE(ini.read(QStringLiteral("prentor"), QStringLiteral("dmaddr")), address);

    // A file written by another program in code page 949 reads alike.
    writeRaw(m_path, "[Groups]\r\nG1=" + cp949::encode(u"가족") + "\r\n");
    QCOMPARE(ini.read(QStringLiteral("Groups"), QStringLiteral("G1")), QStringLiteral("가족"));
}

void TestIniFile::keysAndRemove()
{
    IniFile ini(m_path);
    // keys gives the names in file order and with their spelling on disk, whatever the case of the
    // section asked for. An absent section gives an empty list.
    QCOMPARE(ini.keys(QStringLiteral("database")), QStringList({QStringLiteral("User"), QStringLiteral("Empty")}));
    QVERIFY(ini.keys(QStringLiteral("Prentor")).isEmpty());
    QVERIFY(ini.remove(QStringLiteral("Database"), QStringLiteral("user")));
    // remove matched "user" case-insensitively and dropped only that line, as the final compare
    // shows. Removing a key that is not there still reports success.
    QVERIFY(ini.remove(QStringLiteral("Database"), QStringLiteral("absent")));
    QCOMPARE(readRaw(m_path), QByteArray("; Pelvaro settings\r\n[Database]\r\nEmpty=\r\n\r\n[ZipList]\r\nBkFolder=/home/a\r\n"));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
