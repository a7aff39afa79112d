// The label section of the settings file: which names lead to a settings
// file of the program folder, what is read from a file the host wrote, and the
// font and shifts written back and read again.

#include "Cp949Text.h"
#include "IniFile.h"
#include "LabelLayout.h"
#include "LabelSettings.h"
#include "PlatformError.h"
#include "TempProgramFolder.h"

#include <QFile>
#include <QtTest>

namespace {

// When the open fails, QVERIFY records the failure and returns from this helper only, and the
// calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, so comparisons fail instead of throwing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLabelSettings : public QObject
{
    Q_OBJECT

private slots:
    void settingsPath_data();
    void settingsPath();
    void defaultsWithoutFile();
    void readsWhatTheHostWrote();
    void rememberedRoundTrip();
    void refusedWriteIsReported();
};

// The rows accept plain file names ending in ".ini" with something before the ending. Empty names,
// dot names, any folder part, an absolute path, another ending and an embedded NUL are refused.
void TestLabelSettings::settingsPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("program's file") << "Pelvaro.ini" << true;
    QTest::newRow("other plain name") << "label settings.ini" << true;
    QTest::newRow("the program itself") << "Pelvaro" << false;
    QTest::newRow("another kind of file") << "Pelvaro.ini.bak" << false;
    QTest::newRow("only the ending") << ".ini" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("parent folder") << "../Pelvaro.ini" << false;
    QTest::newRow("sub folder") << "DbData/x.ini" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("zero character") << QStringLiteral("Pelvaro.ini") + QChar(0) + QStringLiteral("x") << false;
}

void TestLabelSettings::settingsPath()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);

    TempProgramFolder folder;
    try {
        // The comparison runs before QVERIFY(accepted), so a name wrongly accepted fails here
        // against the expected path or at the next check.
        QCOMPARE(labelSettingsPath(name), folder.file(name));
        QVERIFY(accepted);
    } catch (const PlatformError &e) {
        QVERIFY2(!accepted, qPrintable(e.message()));
        // Every refused name gets the same fixed message, which does not quote the name.
        QCOMPARE(e.message(), QStringLiteral("설정 파일 이름이 올바르지 않아 라벨 인쇄 창을 열 수 없습니다."));
    }
}

void TestLabelSettings::defaultsWithoutFile()
{
    TempProgramFolder folder;
    // With no file at all, the recipient fields are empty, the font defaults to "바탕" and both
    // shifts to "0".
    const LabelSettings settings = readLabelSettings(folder.file(QStringLiteral("Pelvaro.ini")));
    QCOMPARE(settings.address, QString());
    QCOMPARE(settings.company, QString());
    QCOMPARE(settings.name, QString());
    QCOMPARE(settings.postCode, QString());
    QCOMPARE(settings.fontName, QStringLiteral("바탕"));
    QCOMPARE(settings.topShift, QStringLiteral("0"));
    QCOMPARE(settings.leftShift, QStringLiteral("0"));
}

void TestLabelSettings::readsWhatTheHostWrote()
{
    TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("Pelvaro.ini"));
    // The host writes code page 949 with CR LF line ends. It uses the lower-case "[prentor]" and
    // "dmaddr", which are still read, and another section comes before it.
    writeFile(path, cp949::encode(QStringLiteral("[Backup]\r\nPath=/tmp\r\n"
                                                 "[prentor]\r\ndmaddr=서울 강남구 역삼동 123-4\r\n"
                                                 "DmSangHo=\r\nDmName=홍길동\r\nDmPost=135-080\r\n"
                                                 "DmFont=굴림\r\nDmpTop= 20\r\nDmpLft=150\r\n")));

    const LabelSettings settings = readLabelSettings(path);
    QCOMPARE(settings.address, QStringLiteral("서울 강남구 역삼동 123-4"));
    QCOMPARE(settings.company, QString());
    QCOMPARE(settings.name, QStringLiteral("홍길동"));
    QCOMPARE(settings.postCode, QStringLiteral("135-080"));
    QCOMPARE(settings.fontName, QStringLiteral("굴림"));
    // The stored " 20" comes back as "20", without its leading blank.
    QCOMPARE(settings.topShift, QStringLiteral("20"));
    QCOMPARE(settings.leftShift, QStringLiteral("150"));

    // Shifts beyond the paper, remembered or written by hand, come back
    // as the largest that keep the label on it.
    IniFile(path).write(QStringLiteral("Prentor"), QStringLiteral("DmpLft"), QStringLiteral("2147483647"));
    IniFile(path).write(QStringLiteral("Prentor"), QStringLiteral("DmpTop"), QStringLiteral("-9999"));
    // Out-of-range values are clamped on reading, so 2147483647 becomes the left maximum and -9999
    // becomes the top minimum.
    const LabelSettings limited = readLabelSettings(path);
    QCOMPARE(limited.leftShift, QString::number(label::leftShiftLimits().highest));
    QCOMPARE(limited.topShift, QString::number(label::topShiftLimits().lowest));
}

void TestLabelSettings::rememberedRoundTrip()
{
    TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("Pelvaro.ini"));
    writeFile(path, cp949::encode(QStringLiteral("[Prentor]\r\nDmAddr=부산 해운대구\r\nDmName=김철수\r\n"
                                                 "DmFont=바탕\r\n[Web]\r\nHost=http://localhost\r\n")));

    LabelSettings remembered;
    remembered.fontName = QStringLiteral("궁서");
    remembered.topShift = QStringLiteral(" 10"); // as the list items hold it
    remembered.leftShift = QStringLiteral("abc"); // not a number: kept all the same
    // The recipient is the host's: writing back leaves it alone.
    remembered.address = QStringLiteral("must not be written");
    // Only the font and the two shifts are written back. The address set above must not reach the
    // file.
    writeRememberedSettings(path, remembered);

    const LabelSettings read = readLabelSettings(path);
    QCOMPARE(read.fontName, QStringLiteral("궁서"));
    // The blank of " 10" is gone on reading, but "abc" survives unchanged.
    QCOMPARE(read.topShift, QStringLiteral("10"));
    QCOMPARE(read.leftShift, QStringLiteral("abc"));
    QCOMPARE(read.address, QStringLiteral("부산 해운대구"));
    QCOMPARE(read.name, QStringLiteral("김철수"));
    // Stored in code page 949, the other section kept.
    const QByteArray bytes = readFile(path);
    // The file stays in code page 949, and the [Web] section keeps its exact bytes.
    QVERIFY(bytes.contains(cp949::encode(QStringLiteral("DmFont=궁서"))));
    QVERIFY(bytes.contains("[Web]\r\nHost=http://localhost"));

    // A missing file is created with the section.
    const QString fresh = folder.file(QStringLiteral("fresh.ini"));
    // Writing to a file that does not exist creates it with the section, and it reads back the
    // same way.
    writeRememberedSettings(fresh, remembered);
    QCOMPARE(readLabelSettings(fresh).fontName, QStringLiteral("궁서"));
}

void TestLabelSettings::refusedWriteIsReported()
{
    TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("Pelvaro.ini"));
    writeFile(path, QByteArray("[Prentor]\r\nDmFont=x\r\n"));
    // With every write bit removed, writing must throw instead of failing quietly.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    LabelSettings remembered;
    remembered.fontName = QStringLiteral("y");
    try {
        writeRememberedSettings(path, remembered);
        QFAIL("a file without write permission took the values");
    } catch (const PlatformError &e) {
        // The message names the full path that could not be written.
        QCOMPARE(e.message(), QStringLiteral("Unable to write to %1").arg(path));
    }
    // The refused write leaves the file byte for byte as it was.
    QCOMPARE(readFile(path), QByteArray("[Prentor]\r\nDmFont=x\r\n"));
}

// QTEST_GUILESS_MAIN runs the tests with a core application only.
QTEST_GUILESS_MAIN(TestLabelSettings)
#include "tst_labelsettings.moc"
