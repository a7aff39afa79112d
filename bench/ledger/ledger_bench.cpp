// Speed and memory of the ledger list over 100,000 lines of ten years and
// 30 accounts, each figure beside a bare baseline through the Firebird
// client library, measured in the same run. Run by hand; prints a table.
// The database keeps the delivered settings (forced writes on), which the
// run checks; the back-dated save also prints what it wrote to disk.
//
// The program makes its own program folder (a temporary copy of the
// delivered database, PELVARO_HOME pointing at it), fills it, and measures
// in a second process of its own, so that the memory figures start from a
// heap that the filling has not touched. The lines carry their running
// balances as the program's saves leave a ledger entered in no order of
// dates. The back-dated save is measured once more on a second ledger of
// the same lines with every stored balance 0, whose first rewrite grows
// every record at once.

#include "LedgerStore.h"
#include "MaskEdit.h"
#include "RowModel.h"
#include "SharedKeys.h"
#include "dMdul.h"
#include "uSubUnt.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <ibase.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

namespace {

constexpr int kLines = 100000;
constexpr int kYears = 10;
constexpr int kRuns = 5;

// --- the client library, bare

void check(const ISC_STATUS *status, const char *what)
{
    if (status[0] == 1 && status[1] != 0) {
        char buffer[512];
        const ISC_STATUS *cursor = status;
        fb_interpret(buffer, sizeof buffer, &cursor);
        std::fprintf(stderr, "%s: %s\n", what, buffer);
        std::exit(2);
    }
}

long long databaseInfo(char item)
{
    char items[] = {item, isc_info_end};
    char answer[32] = {};
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = dMf->writeAttachment();
    isc_database_info(status, &db, sizeof items, items, sizeof answer, answer);
    check(status, "database info");
    if (answer[0] != item)
        return -1;
    const short length = short(isc_vax_integer(answer + 1, 2));
    return isc_vax_integer(answer + 3, length);
}

// Pages the engine has written to the database file.
long long pageWrites()
{
    return databaseInfo(isc_info_writes);
}

// The block device that holds a file, as the kernel counts its traffic:
// its name and the path of its counters, empty when the file lies on no
// block device (tmpfs, network).
struct BlockDevice {
    QString name;
    QString counters;
};

BlockDevice blockDeviceOf(const QString &file)
{
    struct stat info {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return {};
    const QString node = QStringLiteral("/sys/dev/block/%1:%2").arg(major(info.st_dev)).arg(minor(info.st_dev));
    if (!QFile::exists(node + QStringLiteral("/stat")))
        return {};
    return {QFileInfo(QFileInfo(node).canonicalFilePath()).fileName(), node + QStringLiteral("/stat")};
}

// Bytes the device has written so far, for every process: the seventh
// counter of its stat file, in sectors of 512 bytes. The process's own
// write_bytes (/proc/self/io) is no measure of it: the kernel charges a
// write with the whole page-cache folio it dirties, which on a file read in
// large folios comes to 1.5 GB for 1,000 synchronous writes of 8 KB.
long long deviceWrittenBytes(const BlockDevice &device)
{
    QFile file(device.counters);
    if (device.counters.isEmpty() || !file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    return fields.size() > 6 ? fields[6].toLongLong() * 512 : -1;
}

XSQLDA *newSqlda(int n)
{
    auto *da = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
    da->version = SQLDA_VERSION1;
    da->sqln = short(n);
    return da;
}

struct Native {
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    ISC_STATUS_ARRAY status{};

    explicit Native(isc_db_handle handle, bool write)
        : db(handle)
    {
        static char readTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_nowait};
        static char writeTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_nowait};
        char *tpb = write ? writeTpb : readTpb;
        const short size = write ? short(sizeof writeTpb) : short(sizeof readTpb);
        isc_start_transaction(status, &tr, 1, &db, size, tpb);
        check(status, "start");
        isc_dsql_allocate_statement(status, &db, &stmt);
        check(status, "allocate");
    }
    void prepare(const char *sql, XSQLDA *out)
    {
        isc_dsql_prepare(status, &tr, &stmt, 0, sql, 3, out);
        check(status, "prepare");
    }
    void execute(XSQLDA *in)
    {
        isc_dsql_execute(status, &tr, &stmt, SQLDA_VERSION1, in);
        check(status, "execute");
    }
    void commit()
    {
        isc_dsql_free_statement(status, &stmt, DSQL_drop);
        isc_commit_transaction(status, &tr);
        check(status, "commit");
    }
};

void bindText(XSQLVAR &var, const QByteArray &text, short *indicator)
{
    var.sqltype = SQL_TEXT | 1;
    var.sqlsubtype = 4; // UTF8
    var.sqllen = short(text.size());
    var.sqldata = const_cast<char *>(text.constData());
    var.sqlind = indicator;
}

// The list statement fetched bare: every value of every row touched.
qint64 bareFetch(const Ledger::Statement &statement)
{
    Native n(dMf->writeAttachment(), false);
    XSQLDA *out = newSqlda(16);
    const QByteArray sql = statement.sql.toUtf8();
    n.prepare(sql.constData(), out);
    std::vector<char> buffer(4096);
    std::vector<short> indicators(size_t(out->sqld));
    size_t offset = 0;
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR &var = out->sqlvar[i];
        var.sqltype |= 1;
        offset = (offset + 7) & ~size_t(7);
        var.sqldata = buffer.data() + offset;
        var.sqlind = &indicators[size_t(i)];
        offset += size_t(var.sqllen) + 2;
    }
    XSQLDA *in = newSqlda(2);
    isc_dsql_describe_bind(n.status, &n.stmt, SQLDA_VERSION1, in);
    const QByteArray from = statement.bindings.value(0).toString().toUtf8();
    const QByteArray to = statement.bindings.value(1).toString().toUtf8();
    short inInd[2] = {};
    bindText(in->sqlvar[0], from, &inInd[0]);
    bindText(in->sqlvar[1], to, &inInd[1]);
    n.execute(in);
    qint64 touched = 0;
    double sum = 0;
    while (isc_dsql_fetch(n.status, &n.stmt, SQLDA_VERSION1, out) == 0) {
        for (int i = 0; i < out->sqld; ++i) {
            const XSQLVAR &var = out->sqlvar[i];
            if (*var.sqlind < 0)
                continue;
            switch (var.sqltype & ~1) {
            case SQL_VARYING: {
                unsigned short length;
                std::memcpy(&length, var.sqldata, 2);
                touched += length + (length ? var.sqldata[2] : 0);
                break;
            }
            case SQL_DOUBLE: sum += *reinterpret_cast<const double *>(var.sqldata); break;
            case SQL_LONG: touched += *reinterpret_cast<const ISC_LONG *>(var.sqldata); break;
            default: touched += var.sqldata[0]; break;
            }
        }
        ++touched;
    }
    n.commit();
    std::free(in);
    std::free(out);
    return touched + qint64(sum != 0);
}

// 100,000 prepared updates by key in one transaction.
void bareUpdates(const std::vector<QByteArray> &keys)
{
    Native n(dMf->writeAttachment(), true);
    n.prepare("update ACNTBOOK set SMMONY=? where JPNO=?", nullptr);
    XSQLDA *in = newSqlda(2);
    isc_dsql_describe_bind(n.status, &n.stmt, SQLDA_VERSION1, in);
    double value = 0;
    short ind[2] = {};
    in->sqlvar[0].sqltype = SQL_DOUBLE | 1;
    in->sqlvar[0].sqllen = sizeof value;
    in->sqlvar[0].sqldata = reinterpret_cast<char *>(&value);
    in->sqlvar[0].sqlind = &ind[0];
    for (const QByteArray &key : keys) {
        value += 1;
        bindText(in->sqlvar[1], key, &ind[1]);
        n.execute(in);
    }
    n.commit();
    std::free(in);
}

// --- the generated ledger

QString syllables(std::mt19937 &random, int count)
{
    std::uniform_int_distribution<int> syllable(0xAC00, 0xD7A3);
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(syllable(random));
    return text;
}

// Descriptions as people write them: a place or item, sometimes what for,
// mostly 4 to 12 syllables.
QString description(std::mt19937 &random)
{
    static const QStringList places{"이마트", "홈플러스", "동네슈퍼", "편의점", "재래시장", "약국", "병원",
                                    "주유소", "서점", "세탁소", "미용실", "카페", "분식집", "치킨집",
                                    "관리사무소", "통신사", "버스", "지하철", "택시", "학원"};
    static const QStringList items{"장보기", "점심 식사", "저녁 외식", "간식", "생필품 구입", "교통카드 충전",
                                   "주유", "진료비", "약값", "책 구입", "세탁비", "머리 손질", "커피",
                                   "관리비 납부", "휴대폰 요금", "수강료", "아이 용돈", "경조사 축의금",
                                   "보험료 자동이체", "적금 입금"};
    std::uniform_int_distribution<int> place(0, int(places.size()) - 1);
    std::uniform_int_distribution<int> item(0, int(items.size()) - 1);
    std::uniform_int_distribution<int> shape(0, 9);
    switch (shape(random)) {
    case 0: return items[item(random)];
    case 1: return places[place(random)] + u' ' + items[item(random)] + QStringLiteral(" (") + syllables(random, 2) + u')';
    case 2: return syllables(random, 3) + QStringLiteral("님 ") + items[item(random)];
    default: return places[place(random)] + u' ' + items[item(random)];
    }
}

// Stored balances: each line's running balance, as the program's saves
// leave a ledger entered in no order of dates, or none (every SMMONY 0, as
// bare inserts leave them).
enum class Balances { Zero, Stored };

void fillLedger(const QDate &today, Balances balancesStored)
{
    // Five titles beside the 25 delivered ones.
    for (int code = 26; code <= 30; ++code) {
        dMf->write(WriteKind::Insert, QStringLiteral("insert into ACCOUNT (CD1,CD2,GNAME,ODER) values (1,:C,:N,:C)"),
                   {{QStringLiteral("C"), code}, {QStringLiteral("N"), QStringLiteral("추가계정%1").arg(code)}});
    }

    std::mt19937 random(2010);
    const QDate first = today.addYears(-kYears).addDays(1);
    const qint64 days = first.daysTo(today) + 1;
    std::uniform_int_distribution<qint64> day(0, days - 1);
    std::uniform_int_distribution<int> second(0, 86399);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> expenseCode(5, 30);
    std::uniform_int_distribution<int> incomeCode(1, 4);
    std::lognormal_distribution<double> expense(9.5, 1.1); // mostly thousands to tens of thousands
    std::uniform_int_distribution<int> salary(2000, 4500);

    struct Line {
        QByteArray iday;
        QByteArray jkyu;
        double income = 0;
        double expense = 0;
        QByteArray jpno;
        QByteArray etc;
        ISC_LONG code = 0;
        double balance = 0;
    };
    std::vector<Line> lines;
    lines.reserve(kLines);
    QSet<QString> keys;
    for (int i = 0; i < kLines; ++i) {
        const QDate date = first.addDays(day(random));
        QString key;
        do {
            key = jpnoText(QDateTime(date, QTime(0, 0).addSecs(second(random))));
        } while (keys.contains(key));
        keys.insert(key);
        Line line;
        const bool isIncome = percent(random) < 12;
        line.income = isIncome ? salary(random) * 1000.0 : 0;
        line.expense = isIncome ? 0 : std::max(500.0, std::round(expense(random) / 100) * 100);
        line.code = isIncome ? incomeCode(random) : expenseCode(random);
        line.iday = date.toString(QStringLiteral("yyyy.MM.dd")).toUtf8();
        line.jkyu = description(random).toUtf8();
        line.jpno = key.toUtf8();
        line.etc = percent(random) < 10 ? QByteArrayLiteral("카드") : QByteArray();
        lines.push_back(line);
    }

    std::vector<size_t> byDate(lines.size());
    for (size_t i = 0; i < byDate.size(); ++i)
        byDate[i] = i;
    std::sort(byDate.begin(), byDate.end(), [&lines](size_t a, size_t b) {
        return std::tie(lines[a].iday, lines[a].jpno) < std::tie(lines[b].iday, lines[b].jpno);
    });
    std::vector<Ledger::Amounts> amounts;
    for (size_t i : byDate)
        amounts.push_back({lines[i].income, lines[i].expense});
    const std::vector<double> balances = Ledger::runningBalances(0, amounts);
    for (size_t i = 0; i < byDate.size(); ++i)
        lines[byDate[i]].balance = balancesStored == Balances::Stored ? balances[i] : 0;

    Native n(dMf->writeAttachment(), true);
    n.prepare("insert into ACNTBOOK (IDAY,JKYU,INMONY,OTMONY,SMMONY,JPNO,ETC,GCD2) values (?,?,?,?,?,?,?,?)", nullptr);
    XSQLDA *in = newSqlda(8);
    isc_dsql_describe_bind(n.status, &n.stmt, SQLDA_VERSION1, in);
    short ind[8] = {};
    double income = 0;
    double out = 0;
    double balance = 0;
    ISC_LONG code = 0;
    const auto bindDouble = [&](int at, double *value) {
        in->sqlvar[at].sqltype = SQL_DOUBLE | 1;
        in->sqlvar[at].sqllen = 8;
        in->sqlvar[at].sqlscale = 0;
        in->sqlvar[at].sqldata = reinterpret_cast<char *>(value);
        in->sqlvar[at].sqlind = &ind[at];
    };
    bindDouble(2, &income);
    bindDouble(3, &out);
    bindDouble(4, &balance);
    in->sqlvar[7].sqltype = SQL_LONG | 1;
    in->sqlvar[7].sqllen = 4;
    in->sqlvar[7].sqlscale = 0;
    in->sqlvar[7].sqldata = reinterpret_cast<char *>(&code);
    in->sqlvar[7].sqlind = &ind[7];
    for (const Line &line : lines) {
        income = line.income;
        out = line.expense;
        balance = line.balance;
        code = line.code;
        bindText(in->sqlvar[0], line.iday, &ind[0]);
        bindText(in->sqlvar[1], line.jkyu, &ind[1]);
        bindText(in->sqlvar[5], line.jpno, &ind[5]);
        bindText(in->sqlvar[6], line.etc, &ind[6]);
        n.execute(in);
    }
    n.commit();
    std::free(in);
}

// --- measuring

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

qint64 statusKb(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

struct Row {
    const char *figure;
    double ours;
    double baseline;
    double limit;
};

void printTable(const std::vector<Row> &rows, qint64 peakKb)
{
    std::printf("| %-58s | %9s | %9s | %6s | %5s |\n", "figure (median of 5, ms)", "ours", "baseline", "ratio", "limit");
    std::printf("|%s|%s|%s|%s|%s|\n", QByteArray(60, '-').constData(), QByteArray(11, '-').constData(),
                QByteArray(11, '-').constData(), QByteArray(8, '-').constData(), QByteArray(7, '-').constData());
    for (const Row &r : rows) {
        if (r.limit < 0)
            std::printf("| %-58s | %9s | %9s | %6s | %5s |\n", r.figure, "", "", "", "");
        else if (r.limit > 0)
            std::printf("| %-58s | %9.1f | %9.1f | %6.2f | %5.1f |\n", r.figure, r.ours, r.baseline, r.ours / r.baseline, r.limit);
        else
            std::printf("| %-58s | %9.1f | %9.1f | %6.2f | %5s |\n", r.figure, r.ours, r.baseline, r.ours / r.baseline, "");
    }
    std::printf("\npeak memory of the process (VmHWM): %.1f MB\n", peakKb / 1024.0);
}

int measure(const QString &zeroLedger)
{
    TdMf module;
    dMf = &module;
    const QDate today = QDate::currentDate();
    const QString from = today.addYears(-kYears).toString(QStringLiteral("yyyy.MM.dd"));
    const QString to = today.toString(QStringLiteral("yyyy.MM.dd"));
    const Ledger::Statement whole = Ledger::listStatement(Ledger::FilterAll, false, from, to);
    const Ledger::Statement empty = Ledger::listStatement(Ledger::FilterAll, false, QStringLiteral("1991.01.01"),
                                                          QStringLiteral("1991.01.02"));

    // The figures hold for the delivered settings only.
    if (databaseInfo(isc_info_forced_writes) != 1) {
        std::fprintf(stderr, "the database does not have forced writes on, as the delivered one does\n");
        return 1;
    }

    // Memory first, on a heap that nothing has used yet. The bare fetch
    // reads every page into the engine's cache, the empty load opens the
    // list connection, so that both sides hold the same engine state.
    bareFetch(whole);
    qint64 perLinePeak = 0;
    qint64 perLineResident = 0;
    int listed = 0;
    {
        RowModel none;
        Ledger::defineColumns(none);
        Ledger::loadLines(none, empty);
        const qint64 before = statusKb("VmRSS:");
        resetPeak();
        RowModel list;
        Ledger::defineColumns(list);
        Ledger::loadLines(list, whole);
        listed = list.rowCount();
        const qint64 peak = statusKb("VmHWM:");
        const qint64 resident = statusKb("VmRSS:");
        perLinePeak = (peak - before) * 1024 / std::max(listed, 1);
        perLineResident = (resident - before) * 1024 / std::max(listed, 1);
    }

    // The window the program shows, for the paths that go through it.
    TfSubunt window(nullptr);
    window.fAday->setMaskedText(from);
    window.eAday->setMaskedText(to);
    window.IndexB->setChecked(true);

    std::vector<double> fetchTimes, loadTimes, pageTimes;
    for (int i = 0; i < kRuns; ++i) {
        fetchTimes.push_back(timeMs([&] { bareFetch(whole); }));
        RowModel list;
        Ledger::defineColumns(list);
        loadTimes.push_back(timeMs([&] { Ledger::loadLines(list, whole); }));
        pageTimes.push_back(timeMs([&] { window.LoadLedgerList(); }));
    }

    // A new line dated today, saved as the entry dialog saves it.
    const QString insert = QStringLiteral(
        "insert into AcntBook (IDAY,JKYU,InMony, OtMony,smMony,JPNO,ETC,GCD2) Values "
        "(:IDAY,:JKYU, :InMony,:OtMony,:smMony,:JPNO,:ETC,:GCD2)");
    const auto newLine = [](const QString &date) {
        KeyB = dMf->newJpno(QDateTime::currentDateTime());
        return SqlValues{{QStringLiteral("IDAY"), date}, {QStringLiteral("JKYU"), QStringLiteral("편의점 간식")},
                         {QStringLiteral("InMony"), 0.0}, {QStringLiteral("OtMony"), 3500.0},
                         {QStringLiteral("smMony"), 0.0}, {QStringLiteral("JPNO"), KeyB},
                         {QStringLiteral("ETC"), QString()}, {QStringLiteral("GCD2"), 5}};
    };
    std::vector<double> saveTimes;
    for (int i = 0; i < kRuns; ++i) {
        saveTimes.push_back(timeMs([&] {
            window.writeAndRecalculate(WriteKind::Insert, insert, newLine(to), {from, to}, KeyB);
            LocateInClientData(*window.THAcunt, QStringLiteral("JPNO"), KeyB);
        }));
    }

    // What a user meets: the list on this month, a line dated ten years
    // back saved into it. Every balance after it moves. Measured before the
    // bare updates below churn the ledger's pages.
    const QString monthFrom = today.toString(QStringLiteral("yyyy.MM.01"));
    const QString monthTo = today.toString(QStringLiteral("yyyy.MM.")) + QString::number(today.daysInMonth());
    const QString backDate = today.addYears(-kYears).addDays(3).toString(QStringLiteral("yyyy.MM.dd"));
    const auto showMonth = [&] {
        window.fAday->setMaskedText(monthFrom);
        window.eAday->setMaskedText(monthTo);
        window.LoadLedgerList();
    };
    struct BackDated {
        std::vector<double> times;
        std::vector<long long> bytes; // reaching the device
        std::vector<long long> pages; // written by the engine
        BlockDevice device;
        long long pageSize = 0;
    };
    // The save as the entry dialog runs it: the line and the rewrite in one
    // write, the list widened to the line's date and shown again with its
    // balance and gauges, the cursor on the new line.
    const auto programSave = [&] {
        if (!window.writeAndRecalculate(WriteKind::Insert, insert, newLine(backDate), {backDate, monthTo}, KeyB).ok)
            std::exit(3);
        LocateInClientData(*window.THAcunt, QStringLiteral("JPNO"), KeyB);
    };
    // The same write with the list staying on its month: reloaded, not
    // widened (what the benchmark measured before).
    const auto monthSave = [&] {
        if (!Ledger::writeLines(WriteKind::Insert, insert, newLine(backDate), {backDate, monthTo}).ok)
            std::exit(3);
        window.LoadLedgerList();
        LocateInClientData(*window.THAcunt, QStringLiteral("JPNO"), KeyB);
    };
    const auto backDatedSaves = [&](const std::function<void()> &save) {
        BackDated runs;
        runs.device = blockDeviceOf(dMf->databasePath());
        runs.pageSize = databaseInfo(isc_info_page_size);
        for (int i = 0; i < kRuns; ++i) {
            showMonth();
            const long long bytesBefore = deviceWrittenBytes(runs.device);
            const long long pagesBefore = pageWrites();
            runs.times.push_back(timeMs(save));
            runs.bytes.push_back(deviceWrittenBytes(runs.device) - bytesBefore);
            runs.pages.push_back(pageWrites() - pagesBefore);
        }
        return runs;
    };
    const BackDated backSaved = backDatedSaves(programSave);
    const BackDated backMonth = backDatedSaves(monthSave);
    // Another line dated ten years back right after the first, the list on
    // ten years now: every line still carries the version the first one
    // left, which this save's read collects on its way. And the same after
    // a pause as a user makes while typing the next line, in which the
    // program has them collected.
    std::vector<double> backAgainTimes;
    std::vector<double> backLaterTimes;
    for (int i = 0; i < kRuns; ++i) {
        showMonth();
        programSave();
        backAgainTimes.push_back(timeMs(programSave));
        QThread::msleep(2000);
        backLaterTimes.push_back(timeMs(programSave));
    }
    // The worst case: the oldest line changes, so every balance does.
    std::vector<QByteArray> keys;
    QString oldest;
    {
        QSqlQuery q = dMf->openQTmp(QStringLiteral("select JPNO from ACNTBOOK order by IDAY, JPNO"));
        while (q.next())
            keys.push_back(q.value(0).toString().toUtf8());
        oldest = QString::fromUtf8(keys.front());
    }
    const QString update = QStringLiteral(
        "Update AcntBook Set IDAY =:IDAY, JKYU =:JKYU, InMony =:InMony, OtMony =:OtMony, smMony =:smMony, "
        "JPNO =:JPNO, ETC =:ETC, GCD2 =:GCD2 where JPNO=:KeyA");
    std::vector<double> updateTimes, editTimes;
    for (int i = 0; i < kRuns; ++i) {
        updateTimes.push_back(timeMs([&] { bareUpdates(keys); }));
        window.LoadLedgerList();
        window.THAcunt->locate(QStringLiteral("JPNO"), oldest);
        const int row = window.THAcunt->currentRow();
        editTimes.push_back(timeMs([&] {
            KeyA = KeyB = oldest;
            window.writeAndRecalculate(
                WriteKind::Update, update,
                {{QStringLiteral("IDAY"), window.THAcunt->text(row, QStringLiteral("IDAY"))},
                 {QStringLiteral("JKYU"), window.THAcunt->text(row, QStringLiteral("JKYU"))},
                 {QStringLiteral("InMony"), window.THAcunt->number(row, QStringLiteral("INMONY"))},
                 {QStringLiteral("OtMony"), window.THAcunt->number(row, QStringLiteral("OTMONY")) + 100 + i},
                 {QStringLiteral("smMony"), 0.0}, {QStringLiteral("JPNO"), KeyB},
                 {QStringLiteral("ETC"), window.THAcunt->text(row, QStringLiteral("ETC"))},
                 {QStringLiteral("GCD2"), window.THAcunt->integer(row, QStringLiteral("GCD2"))},
                 {QStringLiteral("KeyA"), KeyA}},
                {from, to}, KeyA);
            LocateInClientData(*window.THAcunt, QStringLiteral("JPNO"), KeyB);
        }));
    }

    int backLines = 0;
    double rowBytes = 0;
    {
        QSqlQuery q = dMf->openQTmp(QStringLiteral("select count(*) from ACNTBOOK where IDAY between :F and :T"),
                                    {{QStringLiteral("F"), backDate}, {QStringLiteral("T"), monthTo}});
        q.next();
        backLines = q.value(0).toInt();
        // The values of a line, as the grid shows them.
        QSqlQuery size = dMf->openQTmp(QStringLiteral(
            "select avg(octet_length(IDAY) + octet_length(JKYU) + octet_length(JPNO) + coalesce(octet_length(ETC), 0)"
            " + 3 * 8 + 4) from ACNTBOOK"));
        size.next();
        rowBytes = size.value(0).toDouble();
    }

    // The same save once more, on the ledger whose balances were all 0: its
    // first rewrite grows every record at once, and a quarter of them no
    // longer fit their page whole.
    dMf->closeAll();
    dMf->setDatabasePath(zeroLedger);
    if (databaseInfo(isc_info_forced_writes) != 1) {
        std::fprintf(stderr, "the second database does not have forced writes on\n");
        return 1;
    }
    const BackDated backZero = backDatedSaves(programSave);

    const double fetch = median(fetchTimes);
    std::printf("ledger: %d lines of %d years, %d listed over the whole range; forced writes on\n\n", kLines,
                kYears, listed);
    printTable({{"load the whole range into the list model", median(loadTimes), fetch, 1.5},
                {"save a new line today (insert, recalc, reload, locate)", median(saveTimes), fetch, 3.0},
                {"edit the oldest line: every balance rewritten", median(editTimes), median(updateTimes), 2.0},
                {"save a line dated ten years back as the program does", median(backSaved.times), fetch, 2.0},
                {"  (insert, rewrite, the month's list widened to ten", 0, 0, -1},
                {"  years and shown with balance and gauges, locate)", 0, 0, -1},
                {"(the same, right after another one)", median(backAgainTimes), fetch, 0},
                {"(the same, two seconds after another one)", median(backLaterTimes), fetch, 0},
                {"(the same write, the list reloaded on its month)", median(backMonth.times), fetch, 0},
                {"(the same back-dated save, every balance once 0)", median(backZero.times), fetch, 0},
                {"(LoadLedgerList: list, sums, balance, grid)", median(pageTimes), fetch, 0}},
               statusKb("VmHWM:"));
    std::printf("list memory above the empty list: %lld bytes a line at the peak, %lld resident (limit 200)\n",
                static_cast<long long>(perLinePeak), static_cast<long long>(perLineResident));
    const auto middle = [](std::vector<long long> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const auto megabytes = [](long long bytes) { return bytes / 1048576.0; };
    const auto runByRun = [&megabytes](const BackDated &runs) {
        QStringList each;
        for (size_t i = 0; i < runs.bytes.size(); ++i) {
            each << QStringLiteral("%1 (%2 pages)")
                        .arg(runs.bytes[i] < 0 ? QStringLiteral("?") : QString::number(megabytes(runs.bytes[i]), 'f', 0))
                        .arg(runs.pages[i]);
        }
        return each.join(QStringLiteral(", ")).toStdString();
    };
    const std::string device = backSaved.device.name.isEmpty()
        ? std::string("no block device found for the database")
        : backSaved.device.name.toStdString();
    std::printf("back-dated save, written to disk (median of %d): %.1f MB reaching %s, counted for every\n"
                "  process (limit 300 MB); the engine wrote %lld pages of %lld KB, %.1f MB,\n"
                "  for %d balances rewritten, in lines of about %.0f bytes: %.1f MB of line data;\n"
                "  run by run %s MB;\n"
                "  on the ledger whose balances were once 0: %s MB\n",
                kRuns, megabytes(middle(backSaved.bytes)), device.c_str(), middle(backSaved.pages),
                backSaved.pageSize / 1024, megabytes(middle(backSaved.pages) * backSaved.pageSize), backLines, rowBytes,
                megabytes(qint64(backLines * rowBytes)), runByRun(backSaved).c_str(), runByRun(backZero).c_str());
    std::printf("(baselines: bare isc_dsql_fetch of the list statement touching every value; "
                "100,000 prepared updates by JPNO in one transaction)\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--measure")) {
        qputenv("PELVARO_HOME", args[2].toLocal8Bit());
        return measure(args[3]);
    }

    // A program folder of its own, filled with the generated ledger.
    const auto makeFolder = [](const QString &path, Balances balances) {
        QDir(path).mkpath(QStringLiteral("DbData"));
        if (!QFile::copy(QStringLiteral(PELVARO_DELIVERED_DB), path + QStringLiteral("/DbData/hAcunt.gdb"))) {
            std::fprintf(stderr, "cannot copy the delivered database into %s\n", qPrintable(path));
            return false;
        }
        qputenv("PELVARO_HOME", path.toLocal8Bit());
        TdMf module;
        dMf = &module;
        QElapsedTimer clock;
        clock.start();
        fillLedger(QDate::currentDate(), balances);
        std::printf("filled %d lines in %.1f s\n", kLines, clock.elapsed() / 1000.0);
        module.closeAll();
        dMf = nullptr;
        return true;
    };
    // --make-folder DIR: only the program folder with the ledger measured
    // here, to try the program itself on it.
    if (args.size() == 3 && args[1] == QLatin1String("--make-folder"))
        return makeFolder(args[2], Balances::Stored) ? 0 : 1;

    QTemporaryDir generated;
    QTemporaryDir zero;
    if (!makeFolder(generated.path(), Balances::Stored) || !makeFolder(zero.path(), Balances::Zero))
        return 1;

    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--measure"), generated.path(), zero.filePath(QStringLiteral("DbData/hAcunt.gdb"))});
    run.waitForFinished(-1);
    return run.exitCode();
}
