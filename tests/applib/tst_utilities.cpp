/*
 * Unit tests for the shared helpers: page-end rows, earlier and later dotted dates, INI reading
 * and writing in the program folder, Delay, and month-end text. Each data-driven slot reads its
 * rows from the matching *_data table. The raising cases go through errorOf, which turns a thrown
 * PlatformError into its message so that QCOMPARE checks the exact text. Most INI tests first
 * build a TempProgramFolder; the full-disk test instead points PELVARO_HOME at a small file system
 * and restores it through a scope guard. The wrap test swaps in fakeTicks through detail::delayOn.
 */
#include "DateUnit.h"
#include "Utilities.h"

#include "Cp949Text.h"
#include "PlatformError.h"
#include "SmallFileSystem.h"
#include "TempProgramFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs call and returns the message of a PlatformError it throws, or "<no error>" when it returns
// normally, so that a missing raise fails the comparison with readable text. Any other exception
// passes through.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const PlatformError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Reads the whole file as bytes. A file that cannot be opened reads as empty, so a missing file
// and an empty one compare equal.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A tick counter for Delay that starts just before the 32-bit wrap and
// moves on 10 ms at every reading.
quint32 g_fakeTicks = 0;
// Counts fakeTicks calls; the wrap test resets it before its run.
int g_readings = 0;

// Returns the current count and then advances it by 10, so the first reading is the start value
// and each later one is 10 further on.
quint32 fakeTicks()
{
    ++g_readings;
    const quint32 now = g_fakeTicks;
    g_fakeTicks += 10;
    return now;
}

// Settings file name; ReadIniStr and WriteIniStr take it relative to the program folder.
const QString kIni = QStringLiteral("Pelvaro.ini");

} // namespace

class TestUtilities : public QObject
{
    Q_OBJECT

private slots:
    void pageEndRow_data();
    void pageEndRow();

    void minMaxDotDate_data();
    void minMaxDotDate();
    void minMaxDotDateRaises_data();
    void minMaxDotDateRaises();

    void readIniStrDefaults();
    void writeIniStrCreatesFileInProgramFolder();
    void iniTextIsCodePage949();
    void writeIniStrToReadOnlyFileRaises();
    void writeIniStrOnFullDiskKeepsFile();

    void delayWaitsAndProcessesEvents();
    void delayAcrossTickWrap();

    void monthEndText_data();
    void monthEndText();
    void monthEndTextRaises_data();
    void monthEndTextRaises();
};

// The pairs expect the smallest multiple of 28 that holds rows plus 2, never below 28. So 26 gives
// 28, and 27 gives 56 because 29 > 28. Likewise 54 gives 56, 55 gives 84 and 83 gives 112. Zero
// and negative counts still give one page.
void TestUtilities::pageEndRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("lastRow");
    const QList<QPair<int, int>> cases = {{-3, 28}, {0, 28}, {26, 28}, {27, 56}, {52, 56}, {54, 56},
                                          {55, 84}, {82, 84}, {83, 112}};
    for (const auto &[rows, lastRow] : cases)
        QTest::addRow("%d rows", rows) << rows << lastRow;
}

void TestUtilities::pageEndRow()
{
    QFETCH(int, rows);
    QFETCH(int, lastRow);
    QCOMPARE(PageEndRow(rows), lastRow);
}

// a and b are dotted dates; earlier and later are the exact strings that MinDotDate and MaxDotDate
// must return, blanks included.
void TestUtilities::minMaxDotDate_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("later");

    QTest::newRow("a earlier") << "2010.01.08" << "2010.02.01" << "2010.01.08" << "2010.02.01";
    QTest::newRow("b earlier") << "2011.01.01" << "2010.12.31" << "2010.12.31" << "2011.01.01";
    // On a tie the earlier is b and the later a, each returned untrimmed.
    QTest::newRow("tie") << "2010.01.08 " << " 2010.01.08" << " 2010.01.08" << "2010.01.08 ";
    // " 2009.12.31" still counts as the earlier date, so blanks take no part in the comparison,
    // yet the returned string keeps them.
    QTest::newRow("leading blank compares by digits") << " 2009.12.31" << "2010.01.01" << " 2009.12.31"
                                                       << "2010.01.01";
}

void TestUtilities::minMaxDotDate()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, earlier);
    QFETCH(QString, later);
    QCOMPARE(MinDotDate(a, b), earlier);
    QCOMPARE(MaxDotDate(a, b), later);
}

// shown is the text that the error message quotes: the failing argument after trimming and with
// its dots removed.
void TestUtilities::minMaxDotDateRaises_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("shown");

    // Trimmed before the dots go: the blanks between them stay.
    QTest::newRow("emptied mask") << "    .  .  " << "2010.01.08" << "  ";
    // "2010.1 .08" loses only its dots, which leaves "20101 08". That does not parse, and the
    // message quotes b, not the valid a.
    QTest::newRow("blank inside") << "2010.01.08" << "2010.1 .08" << "20101 08";
    QTest::newRow("letters") << "2010.0a.08" << "2010.01.08" << "20100a08";
    // 9999999999 is above the largest 32-bit int, 2147483647, so digits alone do not make a valid
    // value.
    QTest::newRow("beyond 32 bits") << "2010.01.08" << "99999.99.999" << "9999999999";
}

void TestUtilities::minMaxDotDateRaises()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, shown);
    // Both functions must raise for the same inputs, with the same message.
    const QString expected = "'" + shown + "' is not a valid integer value";
    QCOMPARE(errorOf([&] { MinDotDate(a, b); }), expected);
    QCOMPARE(errorOf([&] { MaxDotDate(a, b); }), expected);
}

// A missing file yields the default and reading does not create the file. A key that is present
// with an empty value yields an empty string, not the default.
void TestUtilities::readIniStrDefaults()
{
    TempProgramFolder folder;
    QCOMPARE(ReadIniStr(kIni, QStringLiteral("ZipList"), QStringLiteral("BkupDir"), QStringLiteral("none")),
             QStringLiteral("none"));
    QVERIFY(!QFile::exists(folder.file(kIni)));

    QFile file(folder.file(kIni));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[ZipList]\r\nEmpty=\r\n");
    file.close();
    QCOMPARE(ReadIniStr(kIni, QStringLiteral("ZipList"), QStringLiteral("BkupDir"), QStringLiteral("none")),
             QStringLiteral("none"));
    // Section and key match regardless of case: "ziplist" and "EMPTY" find "[ZipList]" and
    // "Empty".
    QCOMPARE(ReadIniStr(kIni, QStringLiteral("ziplist"), QStringLiteral("EMPTY"), QStringLiteral("none")),
             QString());
}

// Writing creates the file in the program folder, and a second write replaces the value under the
// same key.
void TestUtilities::writeIniStrCreatesFileInProgramFolder()
{
    TempProgramFolder folder;
    WriteIniStr(kIni, QStringLiteral("ZipList"), QStringLiteral("BkupDir"), QStringLiteral("/home/user/backup"));
    QVERIFY(QFile::exists(folder.file(kIni)));
    QCOMPARE(ReadIniStr(kIni, QStringLiteral("ZipList"), QStringLiteral("BkupDir"), QString()),
             QStringLiteral("/home/user/backup"));

    WriteIniStr(kIni, QStringLiteral("ZipList"), QStringLiteral("BkupDir"), QStringLiteral("/mnt/usb"));
    QCOMPARE(ReadIniStr(kIni, QStringLiteral("ZipList"), QStringLiteral("BkupDir"), QString()),
             QStringLiteral("/mnt/usb"));
}

// The bytes on disk are in code page 949, not UTF-8, and reading decodes them back to the same
// Korean text.
void TestUtilities::iniTextIsCodePage949()
{
    TempProgramFolder folder;
    const QString groups = QStringLiteral("가족;동창;기타");
    WriteIniStr(kIni, QStringLiteral("Group"), QStringLiteral("List"), groups);

    const QByteArray bytes = contentsOf(folder.file(kIni));
    QVERIFY(bytes.contains(cp949::encode(groups)));
    QVERIFY(!bytes.contains(groups.toUtf8()));
    QCOMPARE(ReadIniStr(kIni, QStringLiteral("Group"), QStringLiteral("List"), QString()), groups);
}

// Once the file is read-only, the write raises with the full path and leaves both the bytes and
// the stored value as they were.
void TestUtilities::writeIniStrToReadOnlyFileRaises()
{
    TempProgramFolder folder;
    const QString path = folder.file(kIni);
    WriteIniStr(kIni, QStringLiteral("Prentor"), QStringLiteral("DmName"), QStringLiteral("홍길동"));
    const QByteArray before = contentsOf(path);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    QCOMPARE(errorOf([] { WriteIniStr(kIni, QStringLiteral("Prentor"), QStringLiteral("DmName"),
                                      QStringLiteral("김철수")); }),
             QStringLiteral("Unable to write to ") + path);
    QCOMPARE(contentsOf(path), before);
    QCOMPARE(ReadIniStr(kIni, QStringLiteral("Prentor"), QStringLiteral("DmName"), QString()),
             QStringLiteral("홍길동"));
}

// Needs a small file system and is skipped where one cannot be set up.
void TestUtilities::writeIniStrOnFullDiskKeepsFile()
{
    SmallFileSystem disk;
    if (!disk.ready())
        QSKIP(qPrintable(disk.why()));
    const QByteArray previousHome = qgetenv("PELVARO_HOME");
    // PELVARO_HOME moves the program folder onto the small disk, which is why the file is expected
    // at disk.filePath(kIni).
    qputenv("PELVARO_HOME", QFile::encodeName(disk.path()));
    // Puts the variable back even when a check returns early.
    const auto restoreHome = qScopeGuard([&] { qputenv("PELVARO_HOME", previousHome); });

    const QString path = disk.filePath(kIni);
    WriteIniStr(kIni, QStringLiteral("Database"), QStringLiteral("User"), QStringLiteral("SYSDBA"));
    WriteIniStr(kIni, QStringLiteral("ZipList"), QStringLiteral("BkupDir"), QStringLiteral("/home/user/backup"));
    const QByteArray before = contentsOf(path);
    // The two earlier writes give the file real content to keep. The disk is then filled, so the
    // third write has no room.
    QVERIFY(disk.fill());

    QCOMPARE(errorOf([] { WriteIniStr(kIni, QStringLiteral("ZipList"), QStringLiteral("BkupDir"),
                                      QStringLiteral("/mnt/usb")); }),
             QStringLiteral("Unable to write to ") + path);
    // The failed write left the earlier bytes whole.
    QCOMPARE(contentsOf(path), before);
}

// The zero-delay single shot can only fire if Delay runs the event loop while it waits. The
// elapsed time must also reach the full 50 ms.
void TestUtilities::delayWaitsAndProcessesEvents()
{
    bool handled = false;
    QTimer::singleShot(0, this, [&] { handled = true; });
    QElapsedTimer clock;
    clock.start();
    Delay(50);
    QVERIFY(clock.elapsed() >= 50);
    QVERIFY(handled);
}

void TestUtilities::delayAcrossTickWrap()
{
    // Starts sixteen below the 32-bit wrap, so the readings go 0xFFFFFFF0 and 0xFFFFFFFA, then
    // wrap to 0x4, 0xE and 0x18. Taken as now minus start modulo 2^32, the elapsed times are 0,
    // 10, 20, 30 and 40.
    g_fakeTicks = 0xFFFFFFF0u;
    g_readings = 0;
    detail::delayOn(30, fakeTicks);
    // The start, then readings at 10, 20, 30 and 40 ms: the first past 30 ends it.
    QCOMPARE(g_readings, 5);
}

// Each row gives a year and month with the last day of that month in dotted form; the February
// rows cover the 4, 100 and 400 year leap rules.
void TestUtilities::monthEndText_data()
{
    QTest::addColumn<QString>("yearMonth");
    QTest::addColumn<QString>("monthEnd");

    QTest::newRow("december") << "2010.12" << "2010.12.31";
    QTest::newRow("leap february") << "2008.02" << "2008.02.29";
    QTest::newRow("february") << "2010.02" << "2010.02.28";
    QTest::newRow("century leap") << "2000.02" << "2000.02.29";
    QTest::newRow("century, no leap") << "1900.02" << "1900.02.28";
    QTest::newRow("thirty days") << "2010.04" << "2010.04.30";
}

void TestUtilities::monthEndText()
{
    QFETCH(QString, yearMonth);
    QFETCH(QString, monthEnd);
    QCOMPARE(MonthEndText(yearMonth), monthEnd);
}

// Each input fails in a different way: the month is out of range, the text is empty, a dash stands
// in place of the dot, or only the blank edit mask is left.
void TestUtilities::monthEndTextRaises_data()
{
    QTest::addColumn<QString>("yearMonth");
    QTest::newRow("month 13") << "2010.13";
    QTest::newRow("empty") << "";
    QTest::newRow("other separator") << "2010-01";
    QTest::newRow("blank mask") << "    .  ";
}

void TestUtilities::monthEndTextRaises()
{
    QFETCH(QString, yearMonth);
    // The message quotes the input with ".01" added, so the day is appended before the text is
    // parsed as a date; the empty row expects "'.01'".
    QCOMPARE(errorOf([&] { MonthEndText(yearMonth); }), "'" + yearMonth + ".01' is not a valid date");
}

// Runs under a QCoreApplication, which gives Delay the event loop it processes.
QTEST_GUILESS_MAIN(TestUtilities)
#include "tst_utilities.moc"
