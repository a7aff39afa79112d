// The maker-library call through the wrappers the program uses, against
// test libraries placed in a program folder of the test's own.

#include "Cp949Text.h"
#include "IniFile.h"
#include "MakerCall.h"
#include "TempProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include <functional>

using Action = std::function<void()>;
Q_DECLARE_METATYPE(Action)

namespace {

// Records beeps and boxes in the order they came.
class SeamLog final : public Dialogs, public Beeper
{
public:
    SeamLog()
    {
        setDialogs(this);
        setBeeper(this);
    }
    ~SeamLog() override
    {
        setDialogs(nullptr);
        setBeeper(nullptr);
    }
    MessageAnswer show(const MessageSpec &spec) override
    {
        events << QStringLiteral("box");
        boxes << spec;
        return MessageAnswer::Ok;
    }
    void beep(int frequencyHz, int durationMs) override
    {
        events << QStringLiteral("beep %1 %2").arg(frequencyHz).arg(durationMs);
    }
    QStringList events;
    QList<MessageSpec> boxes;
};

const QString ProbeDir = QStringLiteral(MAKER_PROBE_DIR);

struct Wrapper {
    const char *name;
    QString file;
    Action call;
};

const QList<Wrapper> &wrappers()
{
    static const QList<Wrapper> all = {
        {"web help", QStringLiteral("Newsflap.so"), [] { ShowWebHelp(QStringLiteral("pelvamain.htm")); }},
        {"special characters", QStringLiteral("Glyphbin.so"), [] { ShowSpecialChars(); }},
        {"calculator", QStringLiteral("Calcwedge.so"), [] { ShowCalculator(); }},
        {"zip", QStringLiteral("TrundZip.so"), [] { RunZip(0, QStringLiteral("Pelvaro.ini")); }},
    };
    return all;
}

// A program folder of the test's own; test libraries log into probe.log.
class Fixture
{
public:
    Fixture() { qputenv("MAKER_PROBE_LOG", QFile::encodeName(folder.file(QStringLiteral("probe.log")))); }
    ~Fixture() { qunsetenv("MAKER_PROBE_LOG"); }

    bool place(const QString &probe, const QString &asName) const
    {
        return QFile::copy(ProbeDir + probe + QStringLiteral(".so"), folder.file(asName));
    }

    QList<QByteArray> probeLog() const
    {
        QFile file(folder.file(QStringLiteral("probe.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> lines = file.readAll().split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // Whether any file of the program folder is still mapped into the process.
    bool anythingLoaded() const
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            return true;
        const QByteArray canonical = QFile::encodeName(QFileInfo(folder.path()).canonicalFilePath() + u'/');
        return maps.readAll().contains(canonical);
    }

    TempProgramFolder folder;
    SeamLog seams;
};

QByteArray webnoteLine(const QByteArray &address)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return QByteArrayLiteral("webnote 0 ") + QByteArray::number(screen.width() - 560) + ' '
        + QByteArray::number(screen.height() - 10) + " 557 " + address;
}

} // namespace

class TestMakerCall : public QObject
{
    Q_OBJECT

private slots:
    void unloadableLibrary_data();
    void unloadableLibrary();
    void missingExport_data();
    void missingExport();
    void argumentsPassed_data();
    void argumentsPassed();
    void helpTwiceLoadsAndFreesTwice();
    void exceptionFromExport_data();
    void exceptionFromExport();
    void specialCharsTellsWhetherCalled_data();
    void specialCharsTellsWhetherCalled();
};

void TestMakerCall::unloadableLibrary_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Action>("call");
    QTest::addColumn<bool>("present"); // a file that is there but is no library
    for (const Wrapper &w : wrappers()) {
        QTest::addRow("%s, absent", w.name) << w.file << w.call << false;
        QTest::addRow("%s, not a library", w.name) << w.file << w.call << true;
    }
}

void TestMakerCall::unloadableLibrary()
{
    QFETCH(QString, file);
    QFETCH(Action, call);
    QFETCH(bool, present);
    Fixture fx;
    if (present) {
        QFile junk(fx.folder.file(file));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a shared object\n");
    }

    call();

    QCOMPARE(fx.seams.events, QStringList({QStringLiteral("beep 750 25"), QStringLiteral("box")}));
    const MessageSpec &box = fx.seams.boxes.first();
    QCOMPARE(box.text, file + QStringLiteral(" 파일에 문제가 있거나 Dll 파일을 찾을 수 없습니다"));
    QCOMPARE(box.caption, QStringLiteral("Information"));
    QCOMPARE(box.icon, MessageIcon::Information);
    QCOMPARE(box.buttons, MessageButtons::Ok);
    QVERIFY(!fx.anythingLoaded());
}

void TestMakerCall::missingExport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Action>("call");
    for (const Wrapper &w : wrappers())
        QTest::newRow(w.name) << w.file << w.call;
}

void TestMakerCall::missingExport()
{
    QFETCH(QString, file);
    QFETCH(Action, call);
    Fixture fx;
    QVERIFY(fx.place(QStringLiteral("probe_noexport"), file));

    call();

    QCOMPARE(fx.seams.events, QStringList{QStringLiteral("box")}); // no beep
    const MessageSpec &box = fx.seams.boxes.first();
    QCOMPARE(box.text, QStringLiteral("127"));
    QCOMPARE(box.icon, MessageIcon::None);
    QCOMPARE(box.buttons, MessageButtons::Ok);
    QCOMPARE(fx.probeLog(), QList<QByteArray>({"load", "unload"})); // nothing called, freed
    QVERIFY(!fx.anythingLoaded());
}

void TestMakerCall::argumentsPassed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("webHost"); // empty: no setting
    QTest::addColumn<Action>("call");
    QTest::addColumn<QByteArray>("received");

    QTest::newRow("help, default host")
        << QStringLiteral("Newsflap.so") << QString() << Action([] { ShowWebHelp(QStringLiteral("pelvacfg3.htm")); })
        << webnoteLine("http://www.trundelby.co.kr/help/pelvaro/pelvacfg3.htm");
    QTest::newRow("help, host from the settings")
        << QStringLiteral("Newsflap.so") << QStringLiteral("https://help.example.test")
        << Action([] { ShowWebHelp(QStringLiteral("auntapp.htm")); })
        << webnoteLine("https://help.example.test/help/pelvaro/auntapp.htm");
    QTest::newRow("special characters")
        << QStringLiteral("Glyphbin.so") << QString() << Action([] { ShowSpecialChars(); }) << QByteArray("SpecialChr");
    QTest::newRow("calculator")
        << QStringLiteral("Calcwedge.so") << QString() << Action([] { ShowCalculator(); }) << QByteArray("dCalculate");
    QTest::newRow("zip back-up")
        << QStringLiteral("TrundZip.so") << QString() << Action([] { RunZip(0, QStringLiteral("Pelvaro.ini")); })
        << QByteArray("dZipdll 0 Pelvaro.ini");
    // Text arguments cross in code page 949.
    QTest::newRow("zip restore, Hangul name")
        << QStringLiteral("TrundZip.so") << QString() << Action([] { RunZip(1, QStringLiteral("백업설정.ini")); })
        << QByteArray("dZipdll 1 ") + cp949::encode(QStringLiteral("백업설정.ini"));
}

void TestMakerCall::argumentsPassed()
{
    QFETCH(QString, file);
    QFETCH(QString, webHost);
    QFETCH(Action, call);
    QFETCH(QByteArray, received);
    Fixture fx;
    QVERIFY(fx.place(QStringLiteral("probe_recorder"), file));
    if (!webHost.isEmpty())
        QVERIFY(IniFile(fx.folder.file(QStringLiteral("Pelvaro.ini"))).write(QStringLiteral("Web"), QStringLiteral("Host"), webHost));

    call();

    QCOMPARE(fx.probeLog(), QList<QByteArray>({"load", received, "unload"}));
    QVERIFY(fx.seams.events.isEmpty());
    QVERIFY(!fx.anythingLoaded());
}

void TestMakerCall::helpTwiceLoadsAndFreesTwice()
{
    Fixture fx;
    QVERIFY(fx.place(QStringLiteral("probe_recorder"), QStringLiteral("Newsflap.so")));

    ShowWebHelp(QStringLiteral("pelvaaunt.htm"));
    ShowWebHelp(QStringLiteral("pelvaaddr.htm"));

    const QList<QByteArray> expected = {
        "load", webnoteLine("http://www.trundelby.co.kr/help/pelvaro/pelvaaunt.htm"), "unload",
        "load", webnoteLine("http://www.trundelby.co.kr/help/pelvaro/pelvaaddr.htm"), "unload",
    };
    QCOMPARE(fx.probeLog(), expected);
    QVERIFY(!fx.anythingLoaded());
}

void TestMakerCall::exceptionFromExport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Action>("call");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<QByteArray>>("log");

    // The exception object of the library is destroyed before the library goes.
    QTest::newRow("standard exception")
        << QStringLiteral("Calcwedge.so") << Action([] { ShowCalculator(); })
        << QStringLiteral("계산 엔진이 멈췄습니다")
        << QList<QByteArray>({"load", "dCalculate", "~ProbeError", "unload"});
    QTest::newRow("anything else thrown")
        << QStringLiteral("Glyphbin.so") << Action([] { ShowSpecialChars(); })
        << QStringLiteral("알 수 없는 오류가 발생했습니다.") << QList<QByteArray>({"load", "SpecialChr", "unload"});
}

void TestMakerCall::exceptionFromExport()
{
    QFETCH(QString, file);
    QFETCH(Action, call);
    QFETCH(QString, message);
    QFETCH(QList<QByteArray>, log);
    Fixture fx;
    QVERIFY(fx.place(QStringLiteral("probe_thrower"), file));

    // Twice: the host is still sound after the first failure.
    call();
    call();

    QCOMPARE(fx.seams.events, QStringList({QStringLiteral("box"), QStringLiteral("box")}));
    for (const MessageSpec &box : std::as_const(fx.seams.boxes)) {
        QCOMPARE(box.text, message);
        QCOMPARE(box.icon, MessageIcon::Critical);
    }
    QCOMPARE(fx.probeLog(), log + log);
    QVERIFY(!fx.anythingLoaded());
}

void TestMakerCall::specialCharsTellsWhetherCalled_data()
{
    QTest::addColumn<QString>("probe"); // empty: no library
    QTest::addColumn<bool>("called");
    QTest::newRow("absent") << QString() << false;
    QTest::newRow("export missing") << QStringLiteral("probe_noexport") << false;
    QTest::newRow("export threw") << QStringLiteral("probe_thrower") << false;
    QTest::newRow("export returned") << QStringLiteral("probe_recorder") << true;
}

void TestMakerCall::specialCharsTellsWhetherCalled()
{
    QFETCH(QString, probe);
    QFETCH(bool, called);
    Fixture fx;
    if (!probe.isEmpty())
        QVERIFY(fx.place(probe, QStringLiteral("Glyphbin.so")));

    QCOMPARE(ShowSpecialChars(), called);
}

QTEST_MAIN(TestMakerCall)
#include "tst_makercall.moc"
