// The in-memory row model, its amount format, the locate routines and the
// ledger-line key text; no database involved.

#include "RowModel.h"
#include "SharedKeys.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Line {
    const char *day;
    const char *text;
    double income;
    double expense;
    qint64 code;
};

// A ledger-like list: day, description, income, expense, account code and
// the calculated income/expense mark.
void defineLedger(RowModel &model)
{
    model.addStringColumn(QStringLiteral("IDAY"), 10);
    model.addStringColumn(QStringLiteral("JKYU"), 45);
    model.addDoubleColumn(QStringLiteral("INMONY"), RowModel::DisplayFormat::Amount);
    model.addDoubleColumn(QStringLiteral("OTMONY"), RowModel::DisplayFormat::Amount);
    model.addIntegerColumn(QStringLiteral("GCD2"));
    model.addCalculatedColumn(QStringLiteral("mTg"), 2, [](const RowModel &m, int row) -> QVariant {
        const bool income = m.number(row, QStringLiteral("INMONY")) - m.number(row, QStringLiteral("OTMONY")) > 0;
        return income ? QStringLiteral("△") : QStringLiteral("▼");
    });
}

void fill(RowModel &model, const QList<Line> &lines)
{
    RowModel::Builder builder(model);
    for (const Line &line : lines) {
        // Columns in an order of their own, as a result set may give them.
        builder.appendInteger(4, line.code);
        builder.appendText(0, QString::fromUtf8(line.day));
        builder.appendText(1, QString::fromUtf8(line.text));
        builder.appendDouble(2, line.income);
        builder.appendDouble(3, line.expense);
        builder.endRow();
    }
    model.install(std::move(builder));
}

const QList<Line> kLines = {
    {"2009.03.07", "월급", 2500000, 0, 1},
    {"2009.03.07", "점심 'A' 식당", 0, 8500, 5},
    {"2009.03.08", "abc", 0, 0, 7},
    {"2009.03.09", "ABC", 1234567, 0, 17},
};

} // namespace

class TestRowModel : public QObject
{
    Q_OBJECT
private slots:
    void amountFormat_data();
    void amountFormat();
    void valuesAndDisplay();
    void calculatedColumn();
    void currentRowSignal();
    void locate_data();
    void locate();
    void locateNeedsOpenListAndField();
    void rowWithoutAllValuesIsRefused();
    void columnsTakenFromSource();
    void manyTextsReadBackWhole();
    void jpnoText_data();
    void jpnoText();
};

void TestRowModel::amountFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero shows nothing") << 0.0 << QString();
    QTest::newRow("below one rounds to nothing") << 0.4 << QString();
    QTest::newRow("no separator below a thousand") << 999.0 << QStringLiteral("999");
    QTest::newRow("thousand") << 1000.0 << QStringLiteral("1,000");
    QTest::newRow("millions") << 1234567.0 << QStringLiteral("1,234,567");
    QTest::newRow("half rounds away from zero") << 1234.5 << QStringLiteral("1,235");
    QTest::newRow("negative") << -1234567.0 << QStringLiteral("-1,234,567");
    QTest::newRow("beyond the mask's digits") << 12345678901.0 << QStringLiteral("12,345,678,901");
}

void TestRowModel::amountFormat()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(formatAmount(value), expected);
}

void TestRowModel::valuesAndDisplay()
{
    RowModel model;
    defineLedger(model);
    fill(model, kLines);

    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.columnCount(), 6);
    QCOMPARE(model.text(1, QStringLiteral("JKYU")), QStringLiteral("점심 'A' 식당"));
    QCOMPARE(model.text(3, QStringLiteral("INMONY")), QStringLiteral("1234567"));
    QCOMPARE(model.displayText(3, 2), QStringLiteral("1,234,567"));
    QCOMPARE(model.displayText(3, 3), QString()); // zero expense shows nothing
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("2,500,000"));
    QCOMPARE(model.data(model.index(0, 2), Qt::EditRole).toDouble(), 2500000.0);
    QCOMPARE(model.integer(2, QStringLiteral("gcd2")), 7); // names ignore case

    // Out of range (the cursor of an empty list) answers empty values.
    QCOMPARE(model.text(-1, 0), QString());
    QCOMPARE(model.number(99, 2), 0.0);
}

void TestRowModel::calculatedColumn()
{
    RowModel model;
    defineLedger(model);
    fill(model, kLines);

    const int mark = model.columnIndex(QStringLiteral("mTg"));
    QCOMPARE(model.text(0, mark), QStringLiteral("△"));
    QCOMPARE(model.text(1, mark), QStringLiteral("▼"));
    QCOMPARE(model.text(2, mark), QStringLiteral("▼")); // both amounts 0
    QCOMPARE(model.data(model.index(3, mark)).toString(), QStringLiteral("△"));
}

void TestRowModel::currentRowSignal()
{
    RowModel model;
    defineLedger(model);
    QSignalSpy moved(&model, &RowModel::currentRowChanged);

    fill(model, kLines);
    QCOMPARE(model.currentRow(), 0);
    QCOMPARE(moved.count(), 1);

    model.setCurrentRow(2);
    model.setCurrentRow(2);  // no move, no signal
    model.setCurrentRow(10); // out of range: ignored
    QCOMPARE(model.currentRow(), 2);
    QCOMPARE(moved.count(), 2);
    QCOMPARE(moved.last().at(0).toInt(), 2);

    // A reload announces the cursor again, on the first row.
    fill(model, kLines);
    QCOMPARE(model.currentRow(), 0);
    QCOMPARE(moved.count(), 3);

    fill(model, {});
    QVERIFY(model.isOpen());
    QVERIFY(model.isEmpty());
    QCOMPARE(model.currentRow(), -1);
    QCOMPARE(moved.last().at(0).toInt(), -1);
}

void TestRowModel::locate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("row");
    QTest::newRow("text") << "JKYU" << QStringLiteral("점심 'A' 식당") << true << 1;
    QTest::newRow("first of equal days") << "IDAY" << "2009.03.07" << true << 0;
    QTest::newRow("case-sensitive") << "JKYU" << "ABC" << true << 3;
    QTest::newRow("integer by decimal text") << "GCD2" << "17" << true << 3;
    QTest::newRow("no leading zeros") << "GCD2" << "017" << false << 2;
    QTest::newRow("missing key keeps the cursor") << "JKYU" << "nothing" << false << 2;
    QTest::newRow("missing field keeps the cursor") << "NOPE" << "abc" << false << 2;
}

void TestRowModel::locate()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, found);
    QFETCH(int, row);

    RowModel model;
    defineLedger(model);
    fill(model, kLines);
    model.setCurrentRow(2);
    QSignalSpy moved(&model, &RowModel::currentRowChanged);

    QCOMPARE(LocateInClientData(model, field, value), found);
    QCOMPARE(model.currentRow(), row);
    QCOMPARE(moved.isEmpty(), !found);
}

void TestRowModel::locateNeedsOpenListAndField()
{
    RowModel model;
    defineLedger(model);
    QVERIFY(!LocateInQuery(model, QStringLiteral("IDAY"), QString())); // never loaded

    fill(model, kLines);
    QVERIFY(LocateInQuery(model, QStringLiteral("IDAY"), QStringLiteral("2009.03.08")));
    model.close();
    QVERIFY(!model.isOpen());
    QVERIFY(!LocateInQuery(model, QStringLiteral("IDAY"), QStringLiteral("2009.03.08")));
    QCOMPARE(model.currentRow(), -1);
}

void TestRowModel::rowWithoutAllValuesIsRefused()
{
    RowModel model;
    defineLedger(model);
    RowModel::Builder builder(model);
    builder.appendText(0, u"2009.03.07");
    QVERIFY_THROWS_EXCEPTION(std::exception, builder.endRow());
}

void TestRowModel::columnsTakenFromSource()
{
    // A model without columns of its own takes the source's, anew each time.
    RowModel model;
    RowModel::Builder first(model);
    QVERIFY(first.definesColumns());
    const int name = first.addStringColumn(QStringLiteral("GNAME"), 20);
    first.appendText(name, u"식비");
    first.endRow();
    first.appendNull(name);
    first.endRow();
    model.install(std::move(first));
    QCOMPARE(model.columnName(0), QStringLiteral("GNAME"));
    QVERIFY(!model.isNull(0, 0));
    QVERIFY(model.isNull(1, 0));
    QCOMPARE(model.text(0, 0), QStringLiteral("식비"));

    RowModel::Builder second(model);
    QVERIFY(second.definesColumns());
    second.addIntegerColumn(QStringLiteral("CD2"));
    second.appendInteger(0, 5);
    second.endRow();
    model.install(std::move(second));
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.columnName(0), QStringLiteral("CD2"));
    QCOMPARE(model.text(0, 0), QStringLiteral("5"));
}

void TestRowModel::manyTextsReadBackWhole()
{
    // Enough text of uneven lengths to fill many storage chunks, with empty
    // texts, NULLs and texts longer than a chunk in between.
    RowModel model;
    model.addMemoColumn(QStringLiteral("MMEMO"));
    QStringList expected;
    RowModel::Builder builder(model);
    for (int row = 0; row < 3000; ++row) {
        QString text;
        if (row % 997 == 5)
            text = QString(70000 + row, u'가'); // beyond one chunk
        else if (row % 7 != 0)
            text = QStringLiteral("%1:").arg(row) + QString(row % 300, u'한');
        if (row % 11 == 0)
            builder.appendNull(0);
        else
            builder.appendText(0, text);
        builder.endRow();
        expected << (row % 11 == 0 ? QString() : text);
    }
    model.install(std::move(builder));

    QCOMPARE(model.rowCount(), int(expected.size()));
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.text(row, 0) != expected[row])
            QFAIL(qPrintable(QStringLiteral("row %1 reads back wrong").arg(row)));
        QCOMPARE(model.isNull(row, 0), row % 11 == 0);
    }
}

void TestRowModel::jpnoText_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("just after midnight") << QTime(0, 30, 15) << "090307123015A";
    QTest::newRow("just after noon") << QTime(12, 30, 15) << "090307123015P";
    QTest::newRow("afternoon") << QTime(14, 5, 9) << "090307020509P";
    QTest::newRow("last second before noon") << QTime(11, 59, 59) << "090307115959A";
    QTest::newRow("late evening") << QTime(23, 0, 0) << "090307110000P";
}

void TestRowModel::jpnoText()
{
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    const QString key = ::jpnoText(QDateTime(QDate(2009, 3, 7), time));
    QCOMPARE(key, expected);
    QCOMPARE(key.size(), 13);
}

QTEST_MAIN(TestRowModel)
#include "tst_rowmodel.moc"
