// The non-widget platform pieces: program folder, libraries, platform
// information, dialog placement and the counted text of the plug-in boundary.

#include "CountedText.h"
#include "DialogPlacement.h"
#include "IniFile.h"
#include "Library.h"
#include "PlatformInfo.h"
#include "ProgramFolder.h"
#include "TempProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <dlfcn.h>
#include <unistd.h>

// Both structs travel through QTest data columns, which need them registered as meta types.
Q_DECLARE_METATYPE(MainWindowBox)
Q_DECLARE_METATYPE(DialogPlacementRule)

class TestPlatformCore : public QObject
{
    Q_OBJECT
private slots:
    void programFolderFromEnvironment_data();
    void programFolderFromEnvironment();
    void programFolderWithoutEnvironment();

    void libraryNeedsAbsolutePath();
    void libraryMissingFile();
    void libraryResolve();

    void platformInfoDefaults();
    void platformInfoFromSettings();
    void wow64();

    void placement_data();
    void placement();

    void countedConstant_data();
    void countedConstant();
    void countedNullIsEmpty();
    void countedReference();
};

// The environment value is cleaned and given exactly one trailing slash, so "/opt/x/../pelvaro//"
// becomes "/opt/pelvaro/". programFile joins the name straight onto that folder.
void TestPlatformCore::programFolderFromEnvironment_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "/opt/pelvaro" << "/opt/pelvaro/";
    QTest::newRow("trailing slash kept single") << "/opt/pelvaro/" << "/opt/pelvaro/";
    QTest::newRow("cleaned") << "/opt/x/../pelvaro//" << "/opt/pelvaro/";
}

void TestPlatformCore::programFolderFromEnvironment()
{
    QFETCH(QString, home);
    QFETCH(QString, expected);
    // The earlier value is saved and put back afterwards, so the other tests see the variable as
    // before.
    const QByteArray previous = qgetenv("PELVARO_HOME");
    qputenv("PELVARO_HOME", home.toUtf8());
    QCOMPARE(programFolder(), expected);
    QCOMPARE(programFile(QStringLiteral("Pelvaro.ini")), expected + QStringLiteral("Pelvaro.ini"));
    qputenv("PELVARO_HOME", previous);
}

void TestPlatformCore::programFolderWithoutEnvironment()
{
    const QByteArray previous = qgetenv("PELVARO_HOME");
    qunsetenv("PELVARO_HOME");
    // Without the variable, the folder is the executable's directory with one slash appended.
    QCOMPARE(programFolder(), QCoreApplication::applicationDirPath() + u'/');
    if (!previous.isEmpty())
        qputenv("PELVARO_HOME", previous);
}

void TestPlatformCore::libraryNeedsAbsolutePath()
{
    // Never through the search path or the working folder.
    Library library(QStringLiteral("libc.so.6"));
    // Loading fails although the system loader would find libc.so.6 by this bare name. The error
    // names the need for an absolute path, and resolve on the unloaded library gives null.
    QVERIFY(!library.load());
    QVERIFY(!library.isLoaded());
    QVERIFY(library.errorString().contains(QStringLiteral("absolute")));
    QVERIFY(!library.resolve("getpid"));
}

void TestPlatformCore::libraryMissingFile()
{
    TempProgramFolder folder;
    // inProgramFolder builds the path inside the program folder that folder sets up, as the
    // compare shows. Loading then fails because the file is absent, and a message is left.
    Library library(Library::inProgramFolder(QStringLiteral("Postrove.so")));
    QCOMPARE(library.path(), folder.file(QStringLiteral("Postrove.so")));
    QVERIFY(!library.load());
    QVERIFY(!library.errorString().isEmpty());
}

void TestPlatformCore::libraryResolve()
{
    // The C library this test runs on, by its absolute path.
    Dl_info info {};
    // dladdr maps getpid's address to the file of the object that holds it, which gives the C
    // library's absolute path without naming it.
    QVERIFY(dladdr(reinterpret_cast<void *>(&::getpid), &info) != 0);
    const QString path = QFile::decodeName(info.dli_fname);
    QVERIFY(path.startsWith(u'/'));

    Library library(path);
    QVERIFY(library.load());
    QVERIFY(library.load()); // a second load is harmless
    auto getpidExport = library.resolveAs<pid_t (*)()>("getpid");
    QVERIFY(getpidExport);
    // Calling through the resolved pointer gives this process's id, so the pointer is the real
    // export and not just any non-null address.
    QCOMPARE(getpidExport(), ::getpid());
    QVERIFY(!library.resolve("NoSuchExport"));
    QVERIFY(!library.errorString().isEmpty());
    library.unload();
    QVERIFY(!library.isLoaded());
}

void TestPlatformCore::platformInfoDefaults()
{
    TempProgramFolder folder;
    // With nothing set in the temporary program folder, every version field is zero, the service
    // pack is empty and the caption height is 22.
    const OsVersionRecord record = PlatformInfo::versionRecord();
    QCOMPARE(record.platformId, 0u);
    QCOMPARE(record.majorVersion, 0u);
    QCOMPARE(record.minorVersion, 0u);
    QCOMPARE(record.buildNumber, 0u);
    QVERIFY(record.servicePack.isEmpty());
    QCOMPARE(PlatformInfo::captionHeight(), 22);
}

void TestPlatformCore::platformInfoFromSettings()
{
    TempProgramFolder folder;
    // PlatformInfo takes these values from the Platform section of Pelvaro.ini in the program
    // folder.
    IniFile ini(folder.file(QStringLiteral("Pelvaro.ini")));
    const QString section = QStringLiteral("Platform");
    QVERIFY(ini.write(section, QStringLiteral("PlatformId"), QStringLiteral("2")));
    QVERIFY(ini.write(section, QStringLiteral("MajorVersion"), QStringLiteral("6")));
    QVERIFY(ini.write(section, QStringLiteral("MinorVersion"), QStringLiteral("1")));
    QVERIFY(ini.write(section, QStringLiteral("BuildNumber"), QStringLiteral("7601")));
    QVERIFY(ini.write(section, QStringLiteral("ServicePack"), QStringLiteral("Service Pack 1")));
    QVERIFY(ini.write(section, QStringLiteral("CaptionHeight"), QStringLiteral("30")));

    const OsVersionRecord record = PlatformInfo::versionRecord();
    QCOMPARE(record.platformId, 2u);
    QCOMPARE(record.majorVersion, 6u);
    QCOMPARE(record.minorVersion, 1u);
    QCOMPARE(record.buildNumber, 7601u);
    QCOMPARE(record.servicePack, QStringLiteral("Service Pack 1"));
    QCOMPARE(PlatformInfo::captionHeight(), 30);

    // A value that is no number falls back to its default.
    QVERIFY(ini.write(section, QStringLiteral("CaptionHeight"), QStringLiteral("tall")));
    // "-1" is no valid unsigned number, so MajorVersion falls back to 0, just as "tall" falls back
    // to 22. The changed results also show that the file is read again on each call.
    QVERIFY(ini.write(section, QStringLiteral("MajorVersion"), QStringLiteral("-1")));
    QCOMPARE(PlatformInfo::captionHeight(), 22);
    QCOMPARE(PlatformInfo::versionRecord().majorVersion, 0u);
}

void TestPlatformCore::wow64()
{
    bool ok = false;
    // ok must report that an answer was had. A process with 8-byte pointers is itself 64-bit, so
    // it can never be a 32-bit one run on a 64-bit system.
    const bool wow64 = PlatformInfo::isWow64Process(&ok);
    QVERIFY(ok);
    if (sizeof(void *) == 8)
        QVERIFY(!wow64);
}

void TestPlatformCore::placement_data()
{
    QTest::addColumn<MainWindowBox>("main");
    QTest::addColumn<DialogPlacementRule>("rule");
    QTest::addColumn<QPoint>("topLeft"); // x = left, y = top

    // Traced from the rows, boxes are {top, left, height, width, maximised}. A maximised main
    // window puts the dialog at its corner plus the rule's first two values as top and left
    // offsets. Otherwise the dialog is centred, with the third and fourth values as its height and
    // width.
    const DialogPlacementRule ledger {157, 245, 350, 475};
    const DialogPlacementRule contact {157, 254, 350, 458};
    QTest::newRow("maximised at the origin") << MainWindowBox {0, 0, 1080, 1920, true} << ledger << QPoint(245, 157);
    // Maximised at top 20 and left 1920: x = 1920 + 245 = 2165 and y = 20 + 157 = 177.
    QTest::newRow("maximised elsewhere") << MainWindowBox {20, 1920, 1080, 1920, true} << ledger << QPoint(2165, 177);
    // Centred: x = 100 + (970 - 475) / 2 = 100 + 247 = 347 and y = 50 + (700 - 350) / 2 = 225.
    QTest::newRow("centred") << MainWindowBox {50, 100, 700, 970, false} << ledger << QPoint(347, 225);
    // The odd difference 971 - 458 = 513 halves to 256, so x = 100 + 256 = 356.
    QTest::newRow("centred, odd difference") << MainWindowBox {50, 100, 700, 971, false} << contact << QPoint(356, 225);
    // A main window smaller than the nominal size: the negative half
    // truncates toward zero (-249 / 2 = -124, not -125).
    QTest::newRow("smaller than nominal") << MainWindowBox {10, 10, 101, 226, false} << ledger << QPoint(-114, -114);
}

void TestPlatformCore::placement()
{
    QFETCH(MainWindowBox, main);
    QFETCH(DialogPlacementRule, rule);
    QFETCH(QPoint, topLeft);
    QCOMPARE(placeDialog(main, rule), topLeft);
}

void TestPlatformCore::countedConstant_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("file name") << QByteArray("Pelvaro.ini");
    QTest::newRow("code page 949") << QByteArray("\xB0\xA1\xB0\xE8\xBA\xCE.ini");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("length 3, not a multiple of 4") << QByteArray("abc");
}

void TestPlatformCore::countedConstant()
{
    QFETCH(QByteArray, bytes);
    const CountedText text = CountedText::constant(bytes);
    const char *p = text.data();

    // The layout as a plug-in built elsewhere reads it.
    std::int32_t refCount = 0, length = 0;
    // The header is two 32-bit values just before the text: the reference count 8 bytes before it
    // and the length 4 bytes before it. A constant's count is -1, and a NUL follows the bytes.
    std::memcpy(&refCount, p - 8, 4);
    std::memcpy(&length, p - 4, 4);
    QCOMPARE(refCount, -1);
    QCOMPARE(qsizetype(length), bytes.size());
    QCOMPARE(QByteArray(p, bytes.size()), bytes);
    QCOMPARE(p[bytes.size()], '\0');
    QVERIFY(reinterpret_cast<std::uintptr_t>(p - 8) % 4 == 0);

    // countedBytes gives an empty optional when it refuses a pointer, and "(refused)" would then
    // show up in the comparison.
    QCOMPARE(countedBytes(p).value_or("(refused)"), bytes);
    {
        CountedTextReference reference(p);
        QCOMPARE(countedRefCount(p), -1); // a constant is never touched
    }
    QCOMPARE(countedRefCount(p), -1);
}

void TestPlatformCore::countedNullIsEmpty()
{
    // A null pointer stands for empty text. countedBytes gives an empty array rather than
    // refusing, and a reference over null must be made and dropped.
    QCOMPARE(countedBytes(nullptr).value_or("(refused)"), QByteArray());
    CountedTextReference reference(nullptr);
}

void TestPlatformCore::countedReference()
{
    // A counted (not constant) text as another host lays it out by hand.
    alignas(4) char block[8 + 5 + 1] = {};
    const std::int32_t one = 1, five = 5;
    std::memcpy(block, &one, 4);
    std::memcpy(block + 4, &five, 4);
    std::memcpy(block + 8, "hello", 6);
    const char *p = block + 8;

    QCOMPARE(countedBytes(p).value_or("(refused)"), QByteArray("hello"));
    try {
        // Each reference raises the count by one when made and lowers it when destroyed. The throw
        // destroys outer while unwinding, so the count is back at 1 afterwards.
        CountedTextReference outer(p);
        QCOMPARE(countedRefCount(p), 2);
        {
            CountedTextReference inner(p);
            QCOMPARE(countedRefCount(p), 3);
        }
        QCOMPARE(countedRefCount(p), 2);
        throw std::runtime_error("leaving the export by an error");
    } catch (const std::runtime_error &) {
    }
    QCOMPARE(countedRefCount(p), 1);
}

QTEST_GUILESS_MAIN(TestPlatformCore)
#include "tst_platformcore.moc"
