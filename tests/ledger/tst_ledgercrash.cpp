// A save, an edit and a delete of a ledger line, each written by a child
// process on a real embedded engine into a ledger of 20,000 lines and
// killed with SIGKILL at a stage of its write: after the line's statement,
// in the middle of the balance rewrite, before and after the commit. The
// database afterwards holds the whole change with every balance as a
// recomputation gives it, to the bit, or nothing of it.
//
// The child is this program again, started with --write-child; it stops at
// its stage, says so on its output, and waits to be killed.

#include "BalanceWriter.h"
#include "ChildProcess.h"
#include "FirebirdClient.h"
#include "LedgerLogic.h"
#include "LedgerStore.h"
#include "RecordingDialogs.h"
#include "TempProgramFolder.h"
#include "dMdul.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kLines = 20000;
const QString kFirstDay = QStringLiteral("2016.01.01");
const QString kLastDay = QStringLiteral("2021.12.31");
const QString kNewKey = QStringLiteral("NEWLINE000001");
// The earliest line, which the edit and the delete act on: every balance
// after it moves.
const QString kFirstKey = QStringLiteral("0000000000000");

// Lines over about four and a half years, a salary every ninth line and
// expenses with cents and halves of a ten-thousandth between them, so that
// the rounding of every amount counts.
const char kFill[] =
    "execute block (N integer = ?)\n"
    "as\n"
    "declare i integer = 0;\n"
    "declare d date;\n"
    "begin\n"
    "  while (i < N) do\n"
    "  begin\n"
    "    d = dateadd(i / 12 day to date '2016-01-01');\n"
    "    insert into ACNTBOOK (IDAY, JKYU, INMONY, OTMONY, SMMONY, JPNO, ETC, GCD2) values (\n"
    "      extract(year from :d) || '.' || lpad(extract(month from :d), 2, '0') || '.'\n"
    "        || lpad(extract(day from :d), 2, '0'),\n"
    "      '장보기 ' || :i,\n"
    "      iif(mod(:i, 9) = 0, 1850000 + mod(:i, 7) * 0.00005e0, 0),\n"
    "      iif(mod(:i, 9) = 0, 0, mod(:i * 7919, 99991) / 100e0 + mod(:i, 3) * 0.00005e0),\n"
    "      0, lpad(:i, 13, '0'), '', 5 + mod(:i, 20));\n"
    "    i = i + 1;\n"
    "  end\n"
    "end";

enum class Change { Insert, Update, Delete };

struct ChangeSql {
    WriteKind kind;
    QString sql;
    SqlValues values;
};

ChangeSql changeOf(Change change)
{
    switch (change) {
    case Change::Insert:
        // Dated on the second day: nearly every balance moves.
        return {WriteKind::Insert,
                QStringLiteral("insert into AcntBook (IDAY,JKYU,InMony,OtMony,smMony,JPNO,ETC,GCD2) "
                               "Values (:IDAY,:JKYU,:InMony,:OtMony,:smMony,:JPNO,:ETC,:GCD2)"),
                {{QStringLiteral("IDAY"), QStringLiteral("2016.01.02")}, {QStringLiteral("JKYU"), QStringLiteral("병원")},
                 {QStringLiteral("InMony"), 0.0}, {QStringLiteral("OtMony"), 12345.67895},
                 {QStringLiteral("smMony"), 0.0}, {QStringLiteral("JPNO"), kNewKey},
                 {QStringLiteral("ETC"), QString()}, {QStringLiteral("GCD2"), 7}}};
    case Change::Update:
        return {WriteKind::Update,
                QStringLiteral("Update AcntBook Set OtMony=:OtMony, smMony=:smMony where JPNO=:KeyA"),
                {{QStringLiteral("OtMony"), 777.00005}, {QStringLiteral("smMony"), 0.0}, {QStringLiteral("KeyA"), kFirstKey}}};
    case Change::Delete:
        return {WriteKind::Delete, QStringLiteral("Delete from ACNTBOOK\nwhere JPNO=:JPNO"),
                {{QStringLiteral("JPNO"), kFirstKey}}};
    }
    return {};
}

// The data module on the program folder PELVARO_HOME names, for as long
// as the object lives.
struct DataModule {
    RecordingDialogs dialogs;
    TdMf module;
    DataModule() { dMf = &module; }
    ~DataModule()
    {
        module.closeAll();
        dMf = nullptr;
    }
};

// --- the child

[[noreturn]] void stopHere()
{
    std::fputs("stopped\n", stdout);
    std::fflush(stdout);
    for (;;)
        pause();
}

int childMain(const QStringList &args)
{
    // --write-child <program folder> <change> <stage>
    if (args.size() != 5)
        return 2;
    qputenv("PELVARO_HOME", QFile::encodeName(args[2]));
    const auto change = Change(args[3].toInt());
    const auto stopAt = WriteStage(args[4].toInt());
    DataModule data;
    setWriteObserver([stopAt](WriteStage stage) {
        if (stage == stopAt)
            stopHere();
    });
    const ChangeSql c = changeOf(change);
    const WriteResult result = Ledger::writeLines(c.kind, c.sql, c.values, {kFirstDay, kLastDay});
    // Reaching the end means the stage never came.
    return result.ok ? 3 : 4;
}

// --- the parent

struct StoredLine {
    QString key;
    double income = 0;
    double expense = 0;
    double balance = 0;
};

QList<StoredLine> storedLines()
{
    QList<StoredLine> lines;
    QSqlQuery q = dMf->openQTmp(QStringLiteral(
        "select JPNO, INMONY, OTMONY, SMMONY from ACNTBOOK order by IDAY, JPNO"));
    while (q.next())
        lines.append({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble()});
    return lines;
}

} // namespace

class TestLedgerCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedWriteLeavesAllOrNothing_data();
    void killedWriteLeavesAllOrNothing();

private:
    std::unique_ptr<TempProgramFolder> m_template;
};

void TestLedgerCrash::initTestCase()
{
    m_template = std::make_unique<TempProgramFolder>();
    QVERIFY(m_template->copyDeliveredDatabase());
    DataModule data;
    try {
        FirebirdClient::Transaction fill(dMf->writeAttachment(), FirebirdClient::Transaction::Mode::Write);
        FirebirdClient::Statement(fill, QString::fromUtf8(kFill)).execute({kLines});
        fill.commit();
    } catch (const PlatformError &e) {
        QFAIL(qPrintable(e.message()));
    }
    // Balances as the list's recalculation leaves them.
    QVERIFY(Ledger::recalculate(kFirstDay, kLastDay));
    QCOMPARE(storedLines().size(), kLines);
    QVERIFY(data.dialogs.shown.isEmpty());
}

void TestLedgerCrash::killedWriteLeavesAllOrNothing_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("stage");

    const struct {
        const char *name;
        WriteStage stage;
    } stages[] = {{"after the line", WriteStage::Changed},
                  {"amid the balances", WriteStage::Rewriting},
                  {"before the commit", WriteStage::Rewritten},
                  {"after the commit", WriteStage::Committed}};
    const struct {
        const char *name;
        Change change;
    } changes[] = {{"save", Change::Insert}, {"edit", Change::Update}, {"delete", Change::Delete}};
    for (const auto &c : changes) {
        for (const auto &s : stages)
            QTest::addRow("%s killed %s", c.name, s.name) << int(c.change) << int(s.stage);
    }
}

void TestLedgerCrash::killedWriteLeavesAllOrNothing()
{
    QFETCH(int, change);
    QFETCH(int, stage);

    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("DbData")));
    const QString database = folder.filePath(QStringLiteral("DbData/hAcunt.gdb"));
    QVERIFY(QFile::copy(m_template->file(QStringLiteral("DbData/hAcunt.gdb")), database));
    QVERIFY(QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner));

    // No file of this process's engine goes to the child.
    ChildProcess::keepOpenFilesFromChildren();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--write-child"), folder.path(), QString::number(change), QString::number(stage)});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    while (!said.contains("stopped\n") && child.state() == QProcess::Running) {
        if (child.waitForReadyRead(60000))
            said += child.readAllStandardOutput();
        else
            break;
    }
    QVERIFY2(said.contains("stopped\n"), "the child never reached its stage");
    QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const bool committed = WriteStage(stage) == WriteStage::Committed;
    qputenv("PELVARO_HOME", QFile::encodeName(folder.path()));
    DataModule data;
    const QList<StoredLine> lines = storedLines();

    // The change is there whole, or not at all.
    const auto find = [&lines](const QString &key) {
        for (const StoredLine &line : lines) {
            if (line.key == key)
                return &line;
        }
        return static_cast<const StoredLine *>(nullptr);
    };
    switch (Change(change)) {
    case Change::Insert:
        QCOMPARE(lines.size(), committed ? kLines + 1 : kLines);
        QCOMPARE(find(kNewKey) != nullptr, committed);
        break;
    case Change::Update:
        QCOMPARE(lines.size(), kLines);
        QVERIFY(find(kFirstKey));
        QCOMPARE(find(kFirstKey)->expense == 777.00005, committed);
        break;
    case Change::Delete:
        QCOMPARE(lines.size(), committed ? kLines - 1 : kLines);
        QCOMPARE(find(kFirstKey) == nullptr, committed);
        break;
    }

    // Every stored balance is the one the lines as they stand give.
    std::vector<Ledger::Amounts> amounts;
    for (const StoredLine &line : lines)
        amounts.push_back({line.income, line.expense});
    const std::vector<double> expected = Ledger::runningBalances(0, amounts);
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].balance != expected[size_t(i)])
            QFAIL(qPrintable(QStringLiteral("line %1 (%2): stored %3, recomputed %4")
                                 .arg(i)
                                 .arg(lines[i].key)
                                 .arg(lines[i].balance, 0, 'g', 17)
                                 .arg(expected[size_t(i)], 0, 'g', 17)));
    }
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args[1] == QLatin1String("--write-child"))
        return childMain(args);
    TestLedgerCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ledgercrash.moc"
