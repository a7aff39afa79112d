/*
 * Unit tests of the ledger's logic that runs without any data module: the list query text and its
 * bindings for each filter and date range, the default range from the earliest and latest stored
 * dates, gauge bar values, running balances, the key to select after a delete, money input
 * formatting and conversion, line marks, and the date offered for a new line. Each data-driven
 * slot reads its rows from the matching _data slot through QFETCH and checks with QTEST or
 * QCOMPARE, so each row name states the case it guards.
 */
#include "LedgerLogic.h"
#include "PlatformError.h"

#include <QTest>


using namespace Ledger;

class TestLedgerLogic : public QObject
{
    Q_OBJECT

private slots:
    void listStatement_data();
    void listStatement();
    void listStatementBlankDateRaises();
    void defaultRange_data();
    void defaultRange();
    void gauges_data();
    void gauges();
    void runningBalances();
    void keyAfterDelete_data();
    void keyAfterDelete();
    void moneyInput_data();
    void moneyInput();
    void amountsInAndOut();
    void newLineDate();
};

void TestLedgerLogic::listStatement_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("tail"); // the lines after the three select lines
    QTest::addColumn<QVariantList>("bindings");

    // Both orders break ties within a day on JPNO, so the lines of one date always come out in the
    // same order.
    const QString asc = QStringLiteral("Order By a.iDay,a.JPNO");
    const QString desc = QStringLiteral("Order By a.iDay desc,a.JPNO desc");
    const QString between = QStringLiteral("a.IDAY Between ? and ? and");
    const QVariantList range = {QStringLiteral("2010.01.01"), QStringLiteral("2010.01.31")};

    QTest::newRow("all, descending") << 0 << false << "2010.01.01" << "2010.01.31"
                                     << QStringList{between, QStringLiteral("a.GCD2<>999"), desc} << range;
    QTest::newRow("income, ascending") << 1 << true << "2010.01.01" << "2010.01.31"
                                       << QStringList{between, QStringLiteral("a.INMONY<>0"), asc} << range;
    QTest::newRow("expense") << 2 << false << "2010.01.01" << "2010.01.31"
                             << QStringList{between, QStringLiteral("a.OTMONY<>0"), desc} << range;
    QTest::newRow("typed filter counts as all") << -1 << false << "2010.01.01" << "2010.01.31"
                                                << QStringList{between, QStringLiteral("a.GCD2<>999"), desc} << range;
    // With an unusable range (end before start, or a start before 1990) the Between clause and its
    // bindings are dropped and only the 999 exclusion remains, even when the filter asked for
    // income or expense only.
    QTest::newRow("end before start: every line but 999") << 1 << true << "2010.02.01" << "2010.01.31"
                                                           << QStringList{QStringLiteral("a.GCD2<>999"), asc} << QVariantList{};
    QTest::newRow("start before 1990") << 2 << false << "1985.01.01" << "2010.01.31"
                                       << QStringList{QStringLiteral("a.GCD2<>999"), desc} << QVariantList{};
    // A one-day range still binds the date twice, once for each side of Between.
    QTest::newRow("equal dates form a range") << 0 << true << "2010.01.08" << "2010.01.08"
                                              << QStringList{between, QStringLiteral("a.GCD2<>999"), asc}
                                              << QVariantList{QStringLiteral("2010.01.08"), QStringLiteral("2010.01.08")};
}

void TestLedgerLogic::listStatement()
{
    QFETCH(int, filter);
    QFETCH(bool, ascending);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, tail);
    QFETCH(QVariantList, bindings);

    const Statement s = Ledger::listStatement(filter, ascending, from, to);
    // The statement is checked line by line: the first three lines are the same for every row, and
    // the rest must equal the row's tail exactly.
    const QStringList lines = s.sql.split(u'\n');
    QCOMPARE(lines.mid(0, 3), (QStringList{
        QStringLiteral("select a.ETC, a.GCD2, a.IDAY, a.INMONY, a.JKYU,"),
        QStringLiteral("a.JPNO, a.OTMONY, a.SMMONY, b.GNAME from ACNTBOOK"),
        QStringLiteral("a Left Outer Join ACCOUNT b on a.GCD2=b.CD2 where")}));
    QCOMPARE(lines.mid(3), tail);
    QCOMPARE(s.bindings, bindings);
}

void TestLedgerLogic::listStatementBlankDateRaises()
{
    // A date with every digit a space, in the yyyy.mm.dd shape, which an ordinary filter cannot
    // turn into a range.
    const QString blank = QStringLiteral("    .  .  ");
    QVERIFY_THROWS_EXCEPTION(PlatformError, Ledger::listStatement(0, false, blank, QStringLiteral("2010.01.31")));
    // The bad-date view needs no range, so a blank edit does not matter there.
    const Statement bad = Ledger::listStatement(FilterBadDates, false, blank, blank);
    QVERIFY(bad.bindings.isEmpty());
    // The tenth character is the last digit of the day, so this view picks the lines whose date
    // was left unfinished.
    QVERIFY(bad.sql.endsWith(QStringLiteral("substring(a.IDAY from 10 for 1)=' '")));
    QVERIFY(!bad.sql.contains(QStringLiteral("Order By")));
}

void TestLedgerLogic::defaultRange_data()
{
    QTest::addColumn<QString>("earliest");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    // Today is 2010.05.20 in every row.
    QTest::newRow("empty ledger") << "" << "" << "2010.05.01" << "2010.05.31";
    // A valid latest date in an earlier month moves only the start back, to the first of that
    // month; the end stays at the end of today's month.
    QTest::newRow("latest in an earlier month") << "2009.01.02" << "2010.03.15" << "2010.03.01" << "2010.05.31";
    QTest::newRow("month 13") << "2009.01.02" << "2010.13.15" << "2010.05.01" << "2010.05.31";
    QTest::newRow("month not a number") << "2009.01.02" << "2010.1 .15" << "2010.05.01" << "2010.05.31";
    QTest::newRow("blank dates only") << "    .  .  " << "    .  .  " << "2010.05.01" << "2010.05.31";
}

void TestLedgerLogic::defaultRange()
{
    QFETCH(QString, earliest);
    QFETCH(QString, latest);
    // Today is passed in, so the expected ranges do not depend on the clock.
    const DateRange r = Ledger::defaultRange(earliest, latest, QDate(2010, 5, 20));
    QTEST(r.from, "from");
    QTEST(r.to, "to");
}

void TestLedgerLogic::gauges_data()
{
    QTest::addColumn<double>("income"); // the range's sums, in won
    QTest::addColumn<double>("expense");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<qint64>("incomeBar");
    QTest::addColumn<qint64>("expenseBar");

    QTest::newRow("empty range") << 0.0 << 0.0 << 0LL << 0LL << 0LL;
    QTest::newRow("just below a billion") << 600000000.0 << 399999999.0 << 999999999LL << 600000000LL << 399999999LL;
    // From a total of one billion, the maximum and both bars are divided by 1,000: 600,000,000
    // plus 400,000,000 gives a maximum of 1,000,000 with bars of 600,000 and 400,000.
    QTest::newRow("a billion is scaled") << 600000000.0 << 400000000.0 << 1000000LL << 600000LL << 400000LL;
    // The bar values are 64-bit, so 3,000,000,000 after scaling is kept whole.
    QTest::newRow("beyond 32 bits") << 3e12 << 1e12 << 4000000000LL << 3000000000LL << 1000000000LL;
    // The maximum is the truncated total, not the sum of the truncated bars: 1999.9999 plus 0.5 is
    // 2000.4999, giving 2000, while the bars truncate to 1999 and 0.
    QTest::newRow("parts truncated") << 1999.9999 << 0.5 << 2000LL << 1999LL << 0LL;
    // Each sum fits a balance, their total does not.
    QTest::newRow("total beyond a balance") << 6e14 << 4e14 << 1000000000000LL << 600000000000LL << 400000000000LL;
    // The sums themselves do not fit: the bars keep their proportion.
    QTest::newRow("sums beyond a balance") << 3e16 << 1e16 << 40000000000000LL << 30000000000000LL << 10000000000000LL;
}

void TestLedgerLogic::gauges()
{
    QFETCH(double, income);
    QFETCH(double, expense);
    const GaugeValues g = gaugeValues(income, expense);
    QTEST(g.maximum, "maximum");
    QTEST(g.income, "incomeBar");
    QTEST(g.expense, "expenseBar");
}

void TestLedgerLogic::runningBalances()
{
    // Opening balance 1,000; amounts with fractions enter as rounded
    // ten-thousandths, so 0.1 three times is exactly 0.3.
    const std::vector<double> b = Ledger::runningBalances(
        ToCurrency(1000), {{500, 0}, {0, 200}, {0.1, 0}, {0.1, 0}, {0.1, 0}, {0, 0}});
    // Each balance is the one before plus income minus expense, so the line of zeros repeats
    // 1300.3; the opening balance itself is not part of the output.
    const std::vector<double> expected = {1500, 1300, 1300.1, 1300.2, 1300.3, 1300.3};
    QCOMPARE(b.size(), expected.size());
    for (size_t i = 0; i < b.size(); ++i)
        QCOMPARE(b[i], expected[i]);
    // No lines give no balances, whatever the opening balance.
    QVERIFY(Ledger::runningBalances(0, {}).empty());
}

void TestLedgerLogic::keyAfterDelete_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("expected");

    // As the rows show, when a line follows, the search goes forward past lines that share the
    // current key; only from the last line does it go backward; if it finds no other key, the
    // current key is returned.
    QTest::newRow("next line") << QStringList{"a", "b", "c"} << 0 << "b";
    QTest::newRow("last line takes the one before") << QStringList{"a", "b", "c"} << 2 << "b";
    QTest::newRow("only line") << QStringList{"a"} << 0 << "a";
    QTest::newRow("next shares the key") << QStringList{"a", "a", "c"} << 0 << "c";
    QTest::newRow("next shares the key, nothing after") << QStringList{"b", "a", "a"} << 1 << "a";
    QTest::newRow("previous shares the key") << QStringList{"c", "a", "a"} << 2 << "c";
    QTest::newRow("previous shares the key, nothing before") << QStringList{"a", "a"} << 1 << "a";
}

void TestLedgerLogic::keyAfterDelete()
{
    QFETCH(QStringList, keys);
    QFETCH(int, current);
    QTEST(Ledger::keyAfterDelete(keys, current), "expected");
}

void TestLedgerLogic::moneyInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // Only digits are kept, leading zeros are dropped, and the rest is grouped by threes from the
    // right.
    QTest::newRow("digits") << "1234567" << "1,234,567";
    QTest::newRow("regrouped") << "1,2345" << "12,345";
    // The point does not start a fraction; it is dropped, and the digit after it is kept, so
    // 12a3.4- becomes 1234.
    QTest::newRow("letters and points dropped") << "12a3.4-" << "1,234";
    QTest::newRow("no digit left") << "abc" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("leading zeros") << "000120" << "120";
    // A lone zero survives, unlike the leading zeros of 000120.
    QTest::newRow("zero") << "0" << "0";
    QTest::newRow("fifteen digits") << "123456789012345" << "123,456,789,012,345";
}

void TestLedgerLogic::moneyInput()
{
    QFETCH(QString, typed);
    QTEST(FormatMoneyInput(typed), "shown");
}

void TestLedgerLogic::amountsInAndOut()
{
    // Empty input counts as zero.
    QCOMPARE(amountOfInput(QString()), 0.0);
    QCOMPARE(amountOfInput(QStringLiteral("1,234,567")), 1234567.0);
    // A stored fraction is offered as its rounded whole amount, so that a
    // save without changes keeps the amount's size.
    QCOMPARE(inputOfAmount(1234.5), QStringLiteral("1235"));
    QCOMPARE(FormatMoneyInput(inputOfAmount(1234.5)), QStringLiteral("1,235"));
    QCOMPARE(inputOfAmount(15000), QStringLiteral("15000"));
    // A zero amount is offered as empty input, not as "0".
    QCOMPARE(inputOfAmount(0), QString());
    // The up mark appears only when the first amount is larger; equal amounts, zeros included, get
    // the down mark.
    QCOMPARE(lineMark(10, 0), QStringLiteral("△"));
    QCOMPARE(lineMark(0, 0), QStringLiteral("▼"));
    QCOMPARE(lineMark(5, 5), QStringLiteral("▼"));
}

void TestLedgerLogic::newLineDate()
{
    // The new date keeps the year and month of the given date and takes the day from today, even
    // where that month has no such day: February with day 31 gives 2010.02.31.
    QCOMPARE(Ledger::newLineDate(QStringLiteral("2010.02.28"), QDate(2010, 3, 31)), QStringLiteral("2010.02.31"));
    QCOMPARE(Ledger::newLineDate(QStringLiteral("2010.02.28"), QDate(2010, 3, 8)), QStringLiteral("2010.02.08"));
}

// Runs the slots under a QCoreApplication, since none of them needs widgets.
QTEST_GUILESS_MAIN(TestLedgerLogic)
#include "tst_ledgerlogic.moc"
