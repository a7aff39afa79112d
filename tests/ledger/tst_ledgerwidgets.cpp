// The ledger page's own widgets: the gauge's share, the navigator, and the
// amount columns that follow the list however it changes.

#include "FontSubstitutions.h"
#include "ListGrid.h"
#include "RowModel.h"
#include "TGauge.h"
#include "TNavigator.h"

#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// Each private slot is a test run by QtTest; a slot ending in _data supplies the rows for the slot
// of the same name.
class TestLedgerWidgets : public QObject
{
    Q_OBJECT
private slots:
    void gaugePercent_data();
    void gaugePercent();
    void gaugeKeepsProgressWithinMaximum();
    void navigator();
    void amountColumnsFollowChangesInPlace();
};

void TestLedgerWidgets::gaugePercent_data()
{
    QTest::addColumn<qint64>("progress");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<int>("percent");

    QTest::newRow("no maximum") << 0LL << 0LL << 0;
    // 2 of 3 gives 66, not 67: the share is cut, not rounded.
    QTest::newRow("truncated") << 2LL << 3LL << 66;
    QTest::newRow("full") << 7LL << 7LL << 100;
    QTest::newRow("beyond 32 bits") << 3000000000000LL << 4000000000000LL << 75;
    // Progress times 100 is about 9e20, beyond the qint64 limit of about 9.22e18; the expected 99
    // is still the cut share.
    QTest::newRow("progress times 100 beyond 64 bits") << 9000000000000000000LL << 9000000000000000001LL << 99;
}

void TestLedgerWidgets::gaugePercent()
{
    QFETCH(qint64, progress);
    QFETCH(qint64, maximum);
    TGauge gauge;
    gauge.setMaxValue(maximum);
    gauge.setProgress(progress);
    QTEST(gauge.percentDone(), "percent");
    // A tall, narrow size; grab() paints the gauge into a pixmap, which must come back non-null
    // for every row.
    gauge.resize(19, 200);
    QVERIFY(!gauge.grab().isNull()); // paints at any value
}

void TestLedgerWidgets::gaugeKeepsProgressWithinMaximum()
{
    TGauge gauge;
    gauge.setMaxValue(100);
    // Progress above the maximum is held at it: 150 becomes 100.
    gauge.setProgress(150);
    QCOMPARE(gauge.progress(), 100);
    // Lowering the maximum pulls the progress down with it: 100 becomes 40.
    gauge.setMaxValue(40);
    QCOMPARE(gauge.progress(), 40);
    // A negative maximum is stored as 0, and a share of 0 of 0 is 0.
    gauge.setMaxValue(-5);
    QCOMPARE(gauge.maxValue(), 0);
    QCOMPARE(gauge.percentDone(), 0);
}

void TestLedgerWidgets::navigator()
{
    RowModel model;
    model.addStringColumn(QStringLiteral("K"), 5);
    TNavigator navigator;
    navigator.setModel(&model);
    // The loop from First to Last reaches every button; with no rows, none may be enabled.
    for (int b = TNavigator::First; b <= TNavigator::Last; ++b)
        QVERIFY(!navigator.button(TNavigator::Button(b))->isEnabled());
    navigator.click(TNavigator::Next); // nothing to move on an empty list
    QCOMPARE(model.currentRow(), -1);

    RowModel::Builder rows(model);
    for (const char *k : {"a", "b", "c"}) {
        rows.appendText(0, QString::fromLatin1(k));
        rows.endRow();
    }
    model.install(std::move(rows));
    // Installing rows puts the current row on the first one.
    QCOMPARE(model.currentRow(), 0);
    QVERIFY(!navigator.button(TNavigator::First)->isEnabled());
    QVERIFY(navigator.button(TNavigator::Last)->isEnabled());

    // Clicking the button itself and navigator.click() must move the list the same way.
    navigator.button(TNavigator::Next)->click();
    QCOMPARE(model.currentRow(), 1);
    QVERIFY(navigator.button(TNavigator::Prior)->isEnabled());
    navigator.click(TNavigator::Last);
    QCOMPARE(model.currentRow(), 2);
    QVERIFY(!navigator.button(TNavigator::Next)->isEnabled());
    navigator.click(TNavigator::Prior);
    navigator.click(TNavigator::First);
    QCOMPARE(model.currentRow(), 0);
}

void TestLedgerWidgets::amountColumnsFollowChangesInPlace()
{
    installFontSubstitutions();
    // A list brought up to date in place: rows inserted, changed and
    // removed, never reloaded.
    QStandardItemModel list(0, 2);
    QTableView grid;
    QFont font(QStringLiteral("굴림"));
    font.setPixelSize(12);
    grid.setFont(font);
    grid.setModel(&list);
    int changes = 0;
    // Columns 0 and 1 are fitted with 70 as their narrowest width; each call of the callback is
    // counted in changes.
    fitAmountColumns(&grid, {0, 1}, 70, [&] { ++changes; });
    const auto row = [](double amount, double balance) {
        QList<QStandardItem *> items;
        for (double value : {amount, balance}) {
            items.append(new QStandardItem);
            items.last()->setData(value, Qt::EditRole);
        }
        return items;
    };
    // Text, the view's margins on both sides and the grid line.
    const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 1;
    const auto whole = [&](int column, const char *text) {
        return grid.columnWidth(column) >= grid.fontMetrics().horizontalAdvance(QString::fromLatin1(text)) + margins;
    };

    list.appendRow(row(86500, 2763500));
    QCOMPARE(grid.columnWidth(0), 70);
    QCOMPARE(grid.columnWidth(1), 70);
    // Taken once the widths are settled, so the check at 137 counts only the widening that
    // follows.
    const int changesBefore = changes;

    // Wider at once where a row needs it, and only that column.
    list.appendRow(row(999999999999.0, 1000));
    QVERIFY(whole(0, "999,999,999,999"));
    // Only the column whose amount needs the room widens.
    QCOMPARE(grid.columnWidth(1), 70);
    list.item(1, 0)->setData(-999999999999.0, Qt::EditRole);
    QVERIFY(whole(0, "-999,999,999,999"));
    QVERIFY(grid.columnWidth(0) > grid.columnWidth(1));
    QVERIFY(changes > changesBefore);

    // Narrower once the widest amount changed or went.
    list.item(1, 0)->setData(12.0, Qt::EditRole);
    // The narrowing is waited for: QTRY_COMPARE polls the event loop until the width is back at
    // 70.
    QTRY_COMPARE(grid.columnWidth(0), 70);
    list.insertRow(0, row(0, -123456789012.0));
    QVERIFY(whole(1, "-123,456,789,012"));
    // Removing the widest row must also bring column 1 back to 70.
    list.removeRow(0);
    QTRY_COMPARE(grid.columnWidth(1), 70);
}

// Builds main() to run every slot; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TestLedgerWidgets)
#include "tst_ledgerwidgets.moc"
