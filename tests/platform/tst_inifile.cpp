// Pelvaro.ini as the program, the plug-ins and the stand-ins share it.

#include "Cp949Text.h"
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readRaw(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray kFixture = "; Pelvaro settings\r\n"
                            "[Database]\r\n"
                            "User = SYSDBA \r\n"
                            "Empty=\r\n"
                            "\r\n"
                            "[ZipList]\r\n"
                            "BkFolder=/home/a\r\n";

} // namespace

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
    void writeKeepsPermissions();
    void readOnlyFileIsNotWritten();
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
    QFile::remove(m_path);
    writeRaw(m_path, kFixture);
}

void TestIniFile::read_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("exact") << "Database" << "User" << "SYSDBA";
    QTest::newRow("case-insensitive section and key") << "DATABASE" << "user" << "SYSDBA";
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
    const IniFile ini(m_dir.filePath(QStringLiteral("absent.ini")));
    QCOMPARE(ini.read(QStringLiteral("Database"), QStringLiteral("User"), QStringLiteral("d")), QStringLiteral("d"));
    QVERIFY(!ini.contains(QStringLiteral("Database"), QStringLiteral("User")));
}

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
    QCOMPARE(ini.read(section, key), value);
}

void TestIniFile::writeCreatesFile()
{
    const QString path = m_dir.filePath(QStringLiteral("new.ini"));
    IniFile ini(path);
    QVERIFY(ini.write(QStringLiteral("Prentor"), QStringLiteral("DmFont"), QStringLiteral("굴림")));
    QCOMPARE(readRaw(path), QByteArray("[Prentor]\r\nDmFont=\xB1\xBC\xB8\xB2\r\n"));
}

void TestIniFile::writeKeepsPermissions()
{
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(m_path, mode));
    IniFile ini(m_path);
    QVERIFY(ini.write(QStringLiteral("Database"), QStringLiteral("User"), QStringLiteral("u")));
    QCOMPARE(QFile::permissions(m_path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), mode);
}

void TestIniFile::readOnlyFileIsNotWritten()
{
    // No write bit at all: refused even for root, which the kernel would let write.
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    IniFile ini(m_path);
    QVERIFY(!ini.write(QStringLiteral("Database"), QStringLiteral("User"), QStringLiteral("other")));
    QVERIFY(!ini.write(QStringLiteral("New"), QStringLiteral("Key"), QStringLiteral("v")));
    QVERIFY(!ini.remove(QStringLiteral("Database"), QStringLiteral("User")));
    QCOMPARE(readRaw(m_path), kFixture);
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner));
}

void TestIniFile::lineBreakIsRefused()
{
    // Written as is, the value would end its line and add a section of its own.
    IniFile ini(m_path);
    QVERIFY(!ini.write(QStringLiteral("Prentor"), QStringLiteral("DmAddr"),
                       QStringLiteral("서울\r\n[Database]\r\nUser=intruder")));
    QVERIFY(!ini.write(QStringLiteral("Prentor"), QStringLiteral("Dm\nAddr"), QStringLiteral("x")));
    QCOMPARE(readRaw(m_path), kFixture);
}

void TestIniFile::cp949OnDisk()
{
    const QString address = QStringLiteral("서울시 강남구 ㈜똠방");
    IniFile ini(m_path);
    QVERIFY(ini.write(QStringLiteral("Prentor"), QStringLiteral("DmAddr"), address));
    QVERIFY(readRaw(m_path).contains("DmAddr=" + cp949::encode(address) + "\r\n"));
    QCOMPARE(ini.read(QStringLiteral("prentor"), QStringLiteral("dmaddr")), address);

    // A file written by another program in code page 949 reads alike.
    writeRaw(m_path, "[Groups]\r\nG1=" + cp949::encode(u"가족") + "\r\n");
    QCOMPARE(ini.read(QStringLiteral("Groups"), QStringLiteral("G1")), QStringLiteral("가족"));
}

void TestIniFile::keysAndRemove()
{
    IniFile ini(m_path);
    QCOMPARE(ini.keys(QStringLiteral("database")), QStringList({QStringLiteral("User"), QStringLiteral("Empty")}));
    QVERIFY(ini.keys(QStringLiteral("Prentor")).isEmpty());
    QVERIFY(ini.remove(QStringLiteral("Database"), QStringLiteral("user")));
    QVERIFY(ini.remove(QStringLiteral("Database"), QStringLiteral("absent")));
    QCOMPARE(readRaw(m_path), QByteArray("; Pelvaro settings\r\n[Database]\r\nEmpty=\r\n\r\n[ZipList]\r\nBkFolder=/home/a\r\n"));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
