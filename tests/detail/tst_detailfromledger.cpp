// The account analysis opened from the ledger page of the list window, in
// the program as the start-up makes it: nothing for an empty list; else
// over the main window's centre panel, for the range the edits hold and in
// the order the list uses, whatever the list's filter.

#include "WindowSettle.h"
#include "LedgerFixture.h"
#include "MaskEdit.h"
#include "PlatformInfo.h"
#include "uDetail.h"

#include <QBarSet>
#include <QBarSeries>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Answers the modal window that a command opens, as soon as it is up; the
// answer must close it. Unlike a free-running timer it ends with its scope,
// so it never reaches into the next test.
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(QWidget *)> answer)
    {
        m_timer.setInterval(5);
        m_timer.callOnTimeout([this, answer] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                m_timer.stop();
                answer(modal);
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

} // namespace

class TestDetailFromLedger : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyLedgerOpensNothing();
    void opensForTheListsRangeAndOrder_data();
    void opensForTheListsRangeAndOrder();

private:
    std::unique_ptr<LedgerFixture> m_fx;
};

void TestDetailFromLedger::init()
{
    m_fx = std::make_unique<LedgerFixture>();
    QVERIFY(m_fx->ready());
}

void TestDetailFromLedger::cleanup()
{
    fDetail = nullptr;
    m_fx.reset();
}

void TestDetailFromLedger::emptyLedgerOpensNothing()
{
    TfSubunt *list = m_fx->openLedger();
    QVERIFY(list);
    QVERIFY(list->THAcunt->isEmpty());

    bool opened = false;
    const ModalAnswer answer([&opened](QWidget *modal) {
        opened = true;
        modal->close();
    });
    list->BnSukBtnClick();

    QVERIFY(!opened);
    QCOMPARE(fDetail, nullptr);
    QVERIFY(m_fx->boxes().shown.isEmpty());
}

void TestDetailFromLedger::opensForTheListsRangeAndOrder_data()
{
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("ascending") << true << false << QStringList{"반찬", "장보기", "환불"};
    QTest::newRow("descending, maximised") << false << true << QStringList{"환불", "장보기", "반찬"};
}

void TestDetailFromLedger::opensForTheListsRangeAndOrder()
{
    QFETCH(bool, ascending);
    QFETCH(bool, maximised);
    QFETCH(QStringList, lines);

    QVERIFY(m_fx->insert({
        {"2009.03.02", "090302090000A", 0, 30000, 5, "장보기"},
        {"2009.03.02", "090302010000P", 0, 12000, 5, "반찬"},
        {"2009.03.15", "090315090000A", 5000, 0, 5, "환불"},
        {"2009.03.25", "090325090000A", 2000000, 0, 1, "월급"},
        {"2009.02.27", "090227090000A", 0, 8000, 6, "지난 달 외식"},
    }));
    TfSubunt *list = m_fx->openLedger();
    QVERIFY(list);
    if (maximised)
        QVERIFY(maximiseAndSettle(fmain));
    list->fAday->setMaskedText(QStringLiteral("2009.03.01"));
    list->eAday->setMaskedText(QStringLiteral("2009.03.31"));
    (ascending ? list->IndexA : list->IndexB)->setChecked(true);
    // The income filter hides the expense lines; the analysis still counts them.
    list->AntGbn->setCurrentIndex(1);
    list->AntGbnChange();
    QCOMPARE(list->THAcunt->rowCount(), 2);

    struct Seen {
        bool shown = false;
        QRect geometry;
        QRect expected; // from the main window as it stands at the opening
        QStringList codes;
        QList<double> bars;
        QStringList lines;
        int page = -1;
    } seen;
    QPointer<TfDetail> window;
    const ModalAnswer answer([&](QWidget *modal) {
        window = qobject_cast<TfDetail *>(modal);
        if (window && window == fDetail) {
            seen.shown = true;
            seen.geometry = window->geometry();
            const QPoint panel = fmain->PnlCenter->pos();
            const int height = (fmain->isMaximized() ? 664 : 631) - PlatformInfo::captionHeight();
            seen.expected = QRect(fmain->x() + panel.x() + 3, fmain->y() + panel.y() + 1, 966, height);
            for (int row = 0; row < window->qHAntSum->rowCount(); ++row)
                seen.codes << window->qHAntSum->text(row, QStringLiteral("GCD2"));
            const QBarSet *set = window->gChart->series()->barSets().value(0);
            for (int i = 0; set && i < set->count(); ++i)
                seen.bars << set->at(i);

            // Step into the food account (code 5, the second row) and read its lines.
            window->AuntGrd->setCurrentIndex(window->qHAntSum->index(1, 0));
            QTest::keyClick(window->AuntGrd, Qt::Key_Return);
            seen.page = window->nPage->currentIndex();
            for (int row = 0; row < window->qDetail->rowCount(); ++row)
                seen.lines << window->qDetail->text(row, QStringLiteral("JKYU"));
        }
        if (window)
            window->mExit0->click();
        if (modal->isVisible())
            modal->close();
    });
    list->BnSukBtnClick();

    QVERIFY2(seen.shown, qPrintable(m_fx->boxes().texts().join(u'\n')));
    QCOMPARE(fmain->isMaximized(), maximised);
    QCOMPARE(seen.geometry, seen.expected);
    QCOMPARE(seen.geometry.height(), (maximised ? 664 : 631) - PlatformInfo::captionHeight());
    QCOMPARE(seen.codes, (QStringList{"1", "5"}));
    QCOMPARE(seen.bars, (QList<double>{2000000, 37000}));
    QCOMPARE(seen.page, 1);
    QCOMPARE(seen.lines, lines);

    // Closed and released; the list window is still docked.
    QCOMPARE(fDetail, nullptr);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(fSubunt, list);
    QVERIFY(m_fx->boxes().shown.isEmpty());
}

QTEST_MAIN(TestDetailFromLedger)
#include "tst_detailfromledger.moc"
