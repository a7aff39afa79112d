// The ledger-line commands with the real entry dialog: where the dialog
// stands, what it starts with, saves of new and edited lines ending on the
// saved line, and a save, an edit or a delete whose balances cannot be
// written keeping nothing of the change.

#include "WindowSettle.h"
#include "LedgerFixture.h"

#include "ByteLimitedLineEdit.h"
#include "LedgerLogic.h"
#include "MaskEdit.h"
#include "PlatformInfo.h"
#include "SharedKeys.h"
#include "TrundLib.h"
#include "uInPut.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>

namespace {

// What the dialog showed when it came up.
struct Opened {
    bool seen = false;
    QString title;
    QString date;
    QString account;
    QString text;
    QString expense;
    QString income;
    QString etc;
    QRect geometry;
    int page = -1;
    int editMode = -1;
};

// Records the dialog as opened, then lets fill run on it (fill saves or
// cancels; without it the dialog is cancelled).
void answerDialog(Opened &opened, std::function<void(TfInPut *)> fill = {})
{
    LedgerFixture::whenModal([&opened, fill](QWidget *modal) {
        auto *dialog = qobject_cast<TfInPut *>(modal);
        if (!dialog || dialog != fInPut) {
            modal->close();
            return;
        }
        opened.seen = true;
        opened.title = dialog->TopTitle->text();
        opened.date = dialog->EdtIDAY->maskedText();
        opened.account = dialog->EdtAunt->text();
        opened.text = dialog->EdtJKYU->text();
        opened.expense = dialog->EdtOTMONY->text();
        opened.income = dialog->EdtINMONY->text();
        opened.etc = dialog->EdtETC->text();
        opened.geometry = dialog->geometry();
        opened.page = dialog->nPage->currentIndex();
        opened.editMode = EditMode;
        if (fill)
            fill(dialog);
        else
            dialog->mExit0Click();
    });
}

} // namespace

class TestLedgerCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newLineSavedAndStoodOn();
    void editPrefillsAndKeepsKey();
    void placement();
    void openersByKeyAndClick_data();
    void openersByKeyAndClick();
    void changeWithoutItsBalancesIsNotKept_data();
    void changeWithoutItsBalancesIsNotKept();
    void balanceBeyondItsRangeKeepsNothing_data();
    void balanceBeyondItsRangeKeepsNothing();

private:
    TfSubunt *openWithRange(const QString &from, const QString &to);
    std::unique_ptr<LedgerFixture> m_fx;
};

void TestLedgerCommands::init()
{
    m_fx = std::make_unique<LedgerFixture>();
    QVERIFY(m_fx->ready());
}

void TestLedgerCommands::cleanup()
{
    m_fx.reset();
    QVERIFY(!fInPut);
}

TfSubunt *TestLedgerCommands::openWithRange(const QString &from, const QString &to)
{
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(from);
    w->eAday->setMaskedText(to);
    w->IndexA->click();
    return w;
}

void TestLedgerCommands::newLineSavedAndStoodOn()
{
    QVERIFY(m_fx->insert({{"2010.01.02", "A", 1000, 0}, {"2010.01.20", "B", 0, 100}}));
    TfSubunt *w = openWithRange(QStringLiteral("2010.01.01"), QStringLiteral("2010.01.31"));
    w->AuntList->setCurrentRow(4);
    w->THAcunt->setCurrentRow(0);

    Opened opened;
    answerDialog(opened, [](TfInPut *d) {
        d->EdtIDAY->setMaskedText(QStringLiteral("2010.01.10"));
        d->EdtJKYU->setText(QStringLiteral("장보기"));
        d->EdtOTMONY->setText(QStringLiteral("12000"));
        d->OkBtn0Click();
    });
    w->AppBtn0Click();

    QVERIFY(opened.seen);
    QCOMPARE(opened.editMode, 1);
    QCOMPARE(opened.page, 0);
    QCOMPARE(opened.title, CenterText(QStringLiteral("가계부내용기록"), 35));
    QCOMPARE(opened.date, Ledger::newLineDate(QStringLiteral("2010.01.31"), QDate::currentDate()));
    QCOMPARE(opened.account, QStringLiteral("식비"));
    QVERIFY(opened.text.isEmpty() && opened.expense.isEmpty() && opened.income.isEmpty() && opened.etc.isEmpty());

    // Saved under the shown title, recalculated, and the list on it.
    QCOMPARE(LedgerFixture::listedKeys(*w->THAcunt).size(), 3);
    QCOMPARE(LedgerFixture::currentKey(*w->THAcunt), KeyB);
    QCOMPARE(w->THAcunt->currentRow(), 1);
    QCOMPARE(w->THAcunt->text(1, QStringLiteral("GNAME")), QStringLiteral("식비"));
    QCOMPARE(m_fx->storedBalance(KeyB), 1000.0 - 12000.0);
    QCOMPARE(m_fx->storedBalance(QStringLiteral("B")), 1000.0 - 12000.0 - 100.0);
    QVERIFY(m_fx->boxes().shown.isEmpty());
}

void TestLedgerCommands::editPrefillsAndKeepsKey()
{
    QVERIFY(m_fx->insert({{"2010.01.02", "A", 1234.5, 0, 1, QStringLiteral("월급"), QStringLiteral("메모")},
                          {"2010.01.05", "B", 0, 300, 5}}));
    TfSubunt *w = openWithRange(QStringLiteral("2010.01.01"), QStringLiteral("2010.01.31"));
    w->THAcunt->setCurrentRow(0);

    Opened opened;
    answerDialog(opened, [](TfInPut *d) {
        d->EdtJKYU->setText(QStringLiteral("월급 정정"));
        d->OkBtn0Click();
    });
    w->EditBtn0Click();

    QVERIFY(opened.seen);
    QCOMPARE(opened.editMode, 2);
    QCOMPARE(opened.title, CenterText(QStringLiteral("가계부내용수정"), 35));
    QCOMPARE(opened.date, QStringLiteral("2010.01.02"));
    QCOMPARE(opened.account, QStringLiteral("급여"));
    QCOMPARE(opened.text, QStringLiteral("월급"));
    QCOMPARE(opened.etc, QStringLiteral("메모"));
    // The whole amount, so that a save keeps its size; an expense of 0 empty.
    QCOMPARE(opened.income, QStringLiteral("1,235"));
    QCOMPARE(opened.expense, QString());

    QCOMPARE(LedgerFixture::listedKeys(*w->THAcunt), (QStringList{"A", "B"}));
    QCOMPARE(LedgerFixture::currentKey(*w->THAcunt), QStringLiteral("A"));
    QCOMPARE(w->THAcunt->text(0, QStringLiteral("JKYU")), QStringLiteral("월급 정정"));
    QCOMPARE(w->THAcunt->number(0, QStringLiteral("INMONY")), 1235.0);
    QCOMPARE(m_fx->storedBalance(QStringLiteral("B")), 935.0);
}

void TestLedgerCommands::placement()
{
    TfSubunt *w = m_fx->openLedger();
    fmain->setGeometry(100, 50, 970, 700);
    Opened opened;
    answerDialog(opened);
    w->AppBtn0Click();
    QVERIFY(opened.seen);
    // Centred by 475 x 350, not by the dialog's own size; the caption
    // height taken off the designed 200.
    QCOMPARE(opened.geometry.topLeft(), QPoint(100 + 247, 50 + 175));
    QCOMPARE(opened.geometry.size(), QSize(375, 200 - PlatformInfo::captionHeight()));

    QVERIFY(maximiseAndSettle(fmain));
    const QPoint corner = fmain->geometry().topLeft();
    Opened maximised;
    answerDialog(maximised);
    w->AppBtn0Click();
    QVERIFY(maximised.seen);
    QCOMPARE(maximised.geometry.topLeft(), corner + QPoint(245, 157));
}

void TestLedgerCommands::openersByKeyAndClick_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("editMode");

    QTest::newRow("Enter in the grid edits") << "grid Enter" << 2;
    QTest::newRow("F3 in the grid edits") << "grid F3" << 2;
    QTest::newRow("F2 in the grid adds") << "grid F2" << 1;
    QTest::newRow("double-click in the grid edits") << "grid double-click" << 2;
    QTest::newRow("Enter in the account list adds") << "list Enter" << 1;
    QTest::newRow("double-click on an account adds") << "list double-click" << 1;
}

void TestLedgerCommands::openersByKeyAndClick()
{
    QFETCH(QString, how);
    QVERIFY(m_fx->insert({{"2010.01.02", "A", 100, 0}}));
    TfSubunt *w = openWithRange(QStringLiteral("2010.01.01"), QStringLiteral("2010.01.31"));
    w->AuntList->setCurrentRow(2);

    Opened opened;
    answerDialog(opened);
    QTableView *grid = w->GrdhAunt;
    QListWidget *list = w->AuntList;
    if (how == QLatin1String("grid Enter"))
        QTest::keyClick(grid, Qt::Key_Return);
    else if (how == QLatin1String("grid F3"))
        QTest::keyClick(grid, Qt::Key_F3);
    else if (how == QLatin1String("grid F2"))
        QTest::keyClick(grid, Qt::Key_F2);
    else if (how == QLatin1String("list Enter"))
        QTest::keyClick(list, Qt::Key_Return);
    else {
        QAbstractItemView *view = how.startsWith(u'g') ? static_cast<QAbstractItemView *>(grid) : list;
        const QRect cell = view->visualRect(view->model()->index(how.startsWith(u'g') ? 0 : 2, 0));
        // A double-click comes after the press of its first click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QVERIFY(opened.seen);
    QTEST(opened.editMode, "editMode");
    QCOMPARE(opened.account, opened.editMode == 1 ? QStringLiteral("이자수입") : QStringLiteral("식비"));
    // Cancelled: nothing written.
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from ACNTBOOK")).toInt(), 1);
}

void TestLedgerCommands::changeWithoutItsBalancesIsNotKept_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");

    QTest::newRow("new line") << "new" << "저장에 실패했습니다. 다시 시도해 주세요." << "저장실패";
    QTest::newRow("edit") << "edit" << "수정에 실패했습니다. 다시 시도해 주세요." << "수정실패";
    QTest::newRow("delete") << "delete" << "삭제에 실패했습니다. 다시 시도해 주세요." << "삭제실패";
}

void TestLedgerCommands::changeWithoutItsBalancesIsNotKept()
{
    QFETCH(QString, command);
    QVERIFY(m_fx->insert({{"2010.01.02", "A", 1000, 0}, {"2010.01.20", "B", 0, 100}}));
    TfSubunt *w = openWithRange(QStringLiteral("2010.01.01"), QStringLiteral("2010.01.31"));
    w->rCalBtnClick();
    // Every change below moves B's balance, which cannot be written.
    QVERIFY(m_fx->exec(QStringLiteral(
        "create trigger ACNTBOOK_NO_B for ACNTBOOK before update as begin "
        "if (new.JPNO = 'B' and new.SMMONY is distinct from old.SMMONY) then new.SMMONY = 1 / 0; end")));
    w->THAcunt->setCurrentRow(0);

    Opened opened;
    if (command == QLatin1String("new")) {
        answerDialog(opened, [](TfInPut *d) {
            d->EdtIDAY->setMaskedText(QStringLiteral("2009.12.10"));
            d->EdtJKYU->setText(QStringLiteral("장보기"));
            d->EdtOTMONY->setText(QStringLiteral("12000"));
            d->OkBtn0Click();
        });
        w->AppBtn0Click();
    } else if (command == QLatin1String("edit")) {
        answerDialog(opened, [](TfInPut *d) {
            d->EdtINMONY->setText(QStringLiteral("2000"));
            d->OkBtn0Click();
        });
        w->EditBtn0Click();
    } else {
        m_fx->boxes().answers = {MessageAnswer::Yes};
        w->DelBtn0Click();
    }

    // The change's own message, and the ledger as it was.
    QStringList boxes = m_fx->boxes().texts();
    boxes.removeAll(QStringLiteral("자료를 정말 삭제하시겠습니까??"));
    QFETCH(QString, message);
    QFETCH(QString, caption);
    QCOMPARE(boxes, QStringList{message});
    QCOMPARE(m_fx->boxes().shown.last().caption, caption);
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from ACNTBOOK")).toInt(), 2);
    QCOMPARE(m_fx->scalar(QStringLiteral("select INMONY from ACNTBOOK where JPNO='A'")).toDouble(), 1000.0);
    QCOMPARE(m_fx->storedBalance(QStringLiteral("A")), 1000.0);
    QCOMPARE(m_fx->storedBalance(QStringLiteral("B")), 900.0);
    // The range was not widened; the list shows the ledger as it is.
    QCOMPARE(w->fAday->maskedText(), QStringLiteral("2010.01.01"));
    QCOMPARE(LedgerFixture::listedKeys(*w->THAcunt), (QStringList{"A", "B"}));
}

// A balance holds up to 922,337,203,685,477.5807 either way. The ledger
// starts 921,337,203,685,479 in debt before the range, and the range's
// lines leave it so: a change that takes it one won further than the
// limit keeps nothing and says so as its write's failure.
void TestLedgerCommands::balanceBeyondItsRangeKeepsNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expense"); // typed into the dialog
    QTest::addColumn<QString>("message"); // empty: kept
    QTest::addColumn<QString>("caption");

    QTest::newRow("new line up to the limit") << "new" << "999999999998" << "" << "";
    QTest::newRow("new line beyond it") << "new" << "999999999999" << "저장에 실패했습니다. 다시 시도해 주세요."
                                        << "저장실패";
    QTest::newRow("edit beyond it") << "edit" << "999999999999" << "수정에 실패했습니다. 다시 시도해 주세요."
                                    << "수정실패";
    QTest::newRow("delete beyond it") << "delete" << "" << "삭제에 실패했습니다. 다시 시도해 주세요." << "삭제실패";
    QTest::newRow("recalculation beyond it") << "recalculate" << "" << "재계산에 실패했습니다." << "재계산실패";
}

void TestLedgerCommands::balanceBeyondItsRangeKeepsNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, expense);
    QFETCH(QString, message);
    // (L, after the range, keeps the whole ledger within what its label
    // shows.)
    QVERIFY(m_fx->insert({{"2009.12.31", "P", 0, 921337203685479.0},
                          {"2010.01.02", "D", 999999999999.0, 0},
                          {"2010.01.20", "E", 0, 999999999999.0},
                          {"2010.02.10", "L", 5, 0}}));
    TfSubunt *w = openWithRange(QStringLiteral("2010.01.01"), QStringLiteral("2010.01.31"));
    w->rCalBtnClick();
    QVERIFY(m_fx->boxes().shown.isEmpty());
    const double before = m_fx->storedBalance(QStringLiteral("E"));
    QCOMPARE(before, -921337203685479.0);

    Opened opened;
    if (command == QLatin1String("new")) {
        answerDialog(opened, [expense](TfInPut *d) {
            d->EdtIDAY->setMaskedText(QStringLiteral("2010.01.25"));
            d->EdtJKYU->setText(QStringLiteral("대출 상환"));
            d->EdtOTMONY->setText(expense);
            d->OkBtn0Click();
        });
        w->AppBtn0Click();
    } else if (command == QLatin1String("edit")) {
        // The income line turned into an expense as large.
        answerDialog(opened, [expense](TfInPut *d) {
            d->EdtINMONY->clear();
            d->EdtOTMONY->setText(expense);
            d->OkBtn0Click();
        });
        w->THAcunt->setCurrentRow(0);
        w->EditBtn0Click();
    } else if (command == QLatin1String("delete")) {
        // Without the income line the expense after it goes beyond.
        w->THAcunt->setCurrentRow(0);
        m_fx->boxes().answers = {MessageAnswer::Yes};
        w->DelBtn0Click();
    } else {
        QVERIFY(m_fx->insert({{"2010.01.25", "X", 0, 999999999999.0}}));
        w->rCalBtnClick();
    }

    QStringList boxes = m_fx->boxes().texts();
    boxes.removeAll(QStringLiteral("자료를 정말 삭제하시겠습니까??"));
    if (message.isEmpty()) {
        QVERIFY(boxes.isEmpty());
        QCOMPARE(m_fx->storedBalance(LedgerFixture::currentKey(*w->THAcunt)), -922337203685477.0);
        return;
    }
    QCOMPARE(boxes, QStringList{message});
    QTEST(m_fx->boxes().shown.last().caption, "caption");
    // Nothing of the change, every balance as it was.
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from ACNTBOOK")).toInt(),
             command == QLatin1String("recalculate") ? 5 : 4);
    QCOMPARE(m_fx->scalar(QStringLiteral("select INMONY from ACNTBOOK where JPNO='D'")).toDouble(), 999999999999.0);
    QCOMPARE(m_fx->storedBalance(QStringLiteral("D")), -920337203685480.0);
    QCOMPARE(m_fx->storedBalance(QStringLiteral("E")), before);
}

QTEST_MAIN(TestLedgerCommands)
#include "tst_ledgercommands.moc"
