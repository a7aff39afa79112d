// The entry dialog's frame and its ledger-line page, opened by the list
// window's commands over a fresh copy of the delivered database.

#include "EntryDialogDriver.h"
#include "InputFixture.h"

#include "ByteLimitedLineEdit.h"
#include "MaskEdit.h"
#include "RowModel.h"
#include "SharedKeys.h"
#include "uSubUnt.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

const QString kProbe = QStringLiteral(INPUT_PROBE);
const QString kInsertLine = QStringLiteral(
    "insert into AcntBook (IDAY,JKYU,InMony,OtMony,smMony,JPNO,ETC,GCD2) "
    "values (:IDAY,:JKYU,:InMony,:OtMony,0,:JPNO,'',:GCD2)");

} // namespace

class TestLedgerLineDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void frameOnShowAndClose();
    void helpPageByPageAndTab_data();
    void helpPageByPageAndTab();
    void specialCharacters_data();
    void specialCharacters();
    void amountTyping_data();
    void amountTyping();
    void dateCheckOnLeaving_data();
    void dateCheckOnLeaving();
    void emptyDescriptionIsRefused();
    void enterWalksAndSavesNewLine_data();
    void enterWalksAndSavesNewLine();
    void editKeepsKeyAndWidensEnd();
    void vanishedLineReportsUpdateFailure();
    void failedInsertReportsAndKeepsRange();
    void blankDateIsSavedWithoutWidening();
    void okWithFocusInDateSkipsTheCheck();

private:
    // Docks the ledger list over March 2009.
    void showList();
    // Runs a list command that opens the dialog modally; body drives the
    // dialog while it is shown, and the dialog is closed if body left it open.
    void whileOpen(const std::function<void()> &command, const std::function<void(TfInPut *)> &body);
    // A dialog of the test's own, shown on a page without a modal loop.
    TfInPut *showOnPage(int page);
    void insertLine(const QString &jpno, const QString &day, const QString &text, int code);
    qint64 lineCount();
    QString probeLog() const;

    std::unique_ptr<InputFixture> m_f;
    bool m_bodyRan = false;
};

void TestLedgerLineDialog::init()
{
    m_f = std::make_unique<InputFixture>();
    qputenv("MAKER_PROBE_LOG", QFile::encodeName(m_f->folder.file(QStringLiteral("probe.log"))));
}

void TestLedgerLineDialog::cleanup()
{
    qunsetenv("MAKER_PROBE_LOG");
    m_f.reset();
    QVERIFY(!fSubunt);
}

void TestLedgerLineDialog::showList()
{
    fmain->show();
    fmain->SprTimer->stop();
    QVERIFY(QTest::qWaitForWindowExposed(fmain));
    hAcuntBtnClick();
    QVERIFY(fSubunt);
    fSubunt->fAday->setMaskedText(QStringLiteral("2009.03.01"));
    fSubunt->eAday->setMaskedText(QStringLiteral("2009.03.31"));
    fSubunt->LoadLedgerList();
}

void TestLedgerLineDialog::whileOpen(const std::function<void()> &command, const std::function<void(TfInPut *)> &body)
{
    m_bodyRan = whileEntryDialogOpen(command, body);
}

TfInPut *TestLedgerLineDialog::showOnPage(int page)
{
    fInPut = new TfInPut(fmain);
    fInPut->resize(375, 200);
    fInPut->nPage->setCurrentIndex(page);
    fInPut->show();
    return QTest::qWaitForWindowActive(fInPut) ? fInPut : nullptr;
}

void TestLedgerLineDialog::insertLine(const QString &jpno, const QString &day, const QString &text, int code)
{
    QVERIFY(m_f->exec(kInsertLine, {{QStringLiteral("IDAY"), day},
                                    {QStringLiteral("JKYU"), text},
                                    {QStringLiteral("InMony"), 0.0},
                                    {QStringLiteral("OtMony"), 5000.0},
                                    {QStringLiteral("JPNO"), jpno},
                                    {QStringLiteral("GCD2"), code}}));
}

qint64 TestLedgerLineDialog::lineCount()
{
    return m_f->value(QStringLiteral("select count(*) from ACNTBOOK")).toLongLong();
}

QString TestLedgerLineDialog::probeLog() const
{
    QFile log(m_f->folder.file(QStringLiteral("probe.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

void TestLedgerLineDialog::frameOnShowAndClose()
{
    showList();
    QPointer<TfInPut> shown;
    whileOpen([] { fSubunt->AppBtn0Click(); }, [&](TfInPut *dialog) {
        shown = dialog;
        // The opener's 200 less the caption the dialog does not have.
        QCOMPARE(dialog->size(), QSize(375, 200 - 22));
        QCOMPARE(dialog->mExit0->geometry(), QRect(375 - 26, 2, 18, 18));
        QCOMPARE(dialog->TopTitle->height(), 22);
        QCOMPARE(dialog->nPage->currentWidget()->objectName(), QStringLiteral("sht0"));
        QCOMPARE(QApplication::focusWidget(), dialog->EdtIDAY);
        QTRY_COMPARE(dialog->EdtIDAY->cursorPosition(), 10);
        dialog->mExit0->click();
        QVERIFY(!fInPut);
    });
    QVERIFY(m_bodyRan);
    QVERIFY(!fInPut);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(shown.isNull());
    QCOMPARE(lineCount(), 0);
}

void TestLedgerLineDialog::helpPageByPageAndTab_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("helpPage");
    QTest::newRow("ledger line") << 0 << 0 << QStringLiteral("auntapp.htm");
    QTest::newRow("contact") << 1 << 0 << QStringLiteral("addrapp.htm");
    QTest::newRow("settings, account titles") << 2 << 0 << QStringLiteral("pelvacfg1.htm");
    QTest::newRow("settings, data reset") << 2 << 3 << QStringLiteral("pelvacfg4.htm");
}

void TestLedgerLineDialog::helpPageByPageAndTab()
{
    QFETCH(int, page);
    QFETCH(int, tab);
    QFETCH(QString, helpPage);
    QVERIFY(QFile::copy(kProbe, m_f->folder.file(QStringLiteral("Newsflap.so"))));
    TfInPut *dialog = showOnPage(page);
    QVERIFY(dialog);
    dialog->pControl->setCurrentIndex(tab);
    QTest::keyClick(dialog, Qt::Key_F1);
    QCOMPARE(probeLog(), QStringLiteral("webnote http://www.trundelby.co.kr/help/pelvaro/") + helpPage + u'\n');
}

void TestLedgerLineDialog::specialCharacters_data()
{
    QTest::addColumn<bool>("withLibrary");
    QTest::addColumn<bool>("inRemark"); // else the description
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing picked") << true << false << QStringLiteral("점심") << 2 << 0 << QStringLiteral("Non")
                                    << QStringLiteral("점심");
    QTest::newRow("pick at the caret") << true << false << QStringLiteral("점심값") << 2 << 0 << QStringLiteral("★")
                                       << QStringLiteral("점심★값");
    QTest::newRow("pick over the selection") << true << false << QStringLiteral("abcdef") << 1 << 3
                                             << QStringLiteral("※") << QStringLiteral("a※ef");
    QTest::newRow("pick cut to the remark's 15 bytes")
        << true << true << QStringLiteral("12345678901234") << 14 << 0 << QStringLiteral("AB★")
        << QStringLiteral("12345678901234A");
    QTest::newRow("library missing") << false << false << QStringLiteral("점심") << 2 << 0 << QStringLiteral("★")
                                     << QStringLiteral("점심");
}

void TestLedgerLineDialog::specialCharacters()
{
    QFETCH(bool, withLibrary);
    QFETCH(bool, inRemark);
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    if (withLibrary)
        QVERIFY(QFile::copy(kProbe, m_f->folder.file(QStringLiteral("Glyphbin.so"))));
    TfInPut *dialog = showOnPage(0);
    QVERIFY(dialog);
    QLineEdit *edit = inRemark ? static_cast<QLineEdit *>(dialog->EdtETC) : dialog->EdtJKYU;
    edit->setText(text);
    edit->setFocus();
    edit->setSelection(selectionStart, selectionLength);
    QGuiApplication::clipboard()->setText(clipboard);

    QTest::keyClick(edit, Qt::Key_F11);
    QCOMPARE(edit->text(), expected);
    if (withLibrary) {
        QCOMPARE(probeLog(), QStringLiteral("SpecialChr\n"));
        QVERIFY(m_f->boxes.shown.isEmpty());
    } else {
        QCOMPARE(m_f->boxes.texts(), QStringList{QStringLiteral("Glyphbin.so 파일에 문제가 있거나 Dll 파일을 찾을 수 없습니다")});
    }
}

void TestLedgerLineDialog::amountTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("digits grouped") << QStringLiteral("1234567") << QStringLiteral("1,234,567");
    QTest::newRow("letters, point and sign dropped") << QStringLiteral("12a.3-4") << QStringLiteral("1,234");
    QTest::newRow("leading zeros dropped") << QStringLiteral("0012") << QStringLiteral("12");
    QTest::newRow("every digit deleted") << QStringLiteral("12\b\b") << QString();
    QTest::newRow("twelve digits fill the edit") << QStringLiteral("1234567890123")
                                                 << QStringLiteral("123,456,789,012");
}

void TestLedgerLineDialog::amountTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TfInPut *dialog = showOnPage(0);
    QVERIFY(dialog);
    for (QLineEdit *amount : {dialog->EdtOTMONY, dialog->EdtINMONY}) {
        amount->setFocus();
        QTest::keyClicks(amount, typed);
        QCOMPARE(amount->text(), shown);
        QCOMPARE(amount->cursorPosition(), int(shown.size()));
    }
    // An opener's text is formatted the same way.
    dialog->EdtINMONY->setText(QStringLiteral("15000"));
    QCOMPARE(dialog->EdtINMONY->text(), QStringLiteral("15,000"));
    QCOMPARE(dialog->EdtINMONY->cursorPosition(), 6);
}

void TestLedgerLineDialog::dateCheckOnLeaving_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("refused");
    QTest::newRow("complete date") << QStringLiteral("2009.03.07") << false;
    QTest::newRow("wholly blank") << QString() << false;
    QTest::newRow("day unfinished") << QStringLiteral("2009.03.0") << true;
}

void TestLedgerLineDialog::dateCheckOnLeaving()
{
    QFETCH(QString, date);
    QFETCH(bool, refused);
    TfInPut *dialog = showOnPage(0);
    QVERIFY(dialog);
    QCOMPARE(QApplication::focusWidget(), dialog->EdtIDAY);
    dialog->EdtIDAY->setMaskedText(date);

    // Enter leaves the date for the description.
    QTest::keyClick(dialog->EdtIDAY, Qt::Key_Return);
    if (refused) {
        QTRY_COMPARE(m_f->boxes.texts(), QStringList{QStringLiteral("날짜입력 형식이 틀렸습니다. 예)2006.05.27")});
        QCOMPARE(QApplication::focusWidget(), dialog->EdtIDAY);
    } else {
        QCOMPARE(QApplication::focusWidget(), dialog->EdtJKYU);
        QCoreApplication::processEvents();
        QVERIFY(m_f->boxes.shown.isEmpty());
        QCOMPARE(QApplication::focusWidget(), dialog->EdtJKYU);
    }
}

void TestLedgerLineDialog::emptyDescriptionIsRefused()
{
    showList();
    whileOpen([] { fSubunt->AppBtn0Click(); }, [&](TfInPut *dialog) {
        dialog->EdtJKYU->setText(QStringLiteral("   "));
        dialog->EdtINMONY->setText(QStringLiteral("1000"));
        dialog->EdtINMONY->setFocus();
        dialog->OkBtn0->click();
        QCOMPARE(m_f->boxes.texts(), QStringList{QStringLiteral("가계부 내용이 입력되지 않았습니다.")});
        QVERIFY(dialog->isVisible());
        QCOMPARE(fInPut, dialog);
        QCOMPARE(QApplication::focusWidget(), dialog->EdtJKYU);
    });
    QVERIFY(m_bodyRan);
    QCOMPARE(lineCount(), 0);
}

void TestLedgerLineDialog::enterWalksAndSavesNewLine_data()
{
    // The account title shown in the dialog decides the line's account code.
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("known");
    QTest::newRow("a delivered title") << QStringLiteral("급여") << true;
    QTest::newRow("a title with an apostrophe") << QStringLiteral("Tom's 용돈") << true;
    QTest::newRow("no such title") << QStringLiteral("없는계정") << false;
}

void TestLedgerLineDialog::enterWalksAndSavesNewLine()
{
    QFETCH(QString, title);
    QFETCH(bool, known);
    QVERIFY(m_f->exec(QStringLiteral("insert into ACCOUNT (CD1,CD2,GNAME,ODER) values (1,500,'Tom''s 용돈',500)")));
    const int code = known ? m_f->value(QStringLiteral("select CD2 from ACCOUNT where GNAME=:G"),
                                        {{QStringLiteral("G"), title}}).toInt()
                           : 0;
    QVERIFY(!known || code > 0);
    showList();

    whileOpen([] { fSubunt->AppBtn0Click(); }, [&](TfInPut *dialog) {
        dialog->EdtAunt->setText(title);
        dialog->EdtIDAY->setMaskedText(QStringLiteral("2009.02.15"));
        const std::vector<std::pair<QWidget *, QString>> walk = {
            {dialog->EdtIDAY, QString()},
            {dialog->EdtJKYU, QStringLiteral("점심 식사")},
            {dialog->EdtOTMONY, QStringLiteral("12000")},
            {dialog->EdtINMONY, QString()},
        };
        QWidget *next[] = {dialog->EdtJKYU, dialog->EdtOTMONY, dialog->EdtINMONY, dialog->EdtETC};
        for (size_t i = 0; i < walk.size(); ++i) {
            QCOMPARE(QApplication::focusWidget(), walk[i].first);
            typeText(walk[i].first, walk[i].second);
            QTest::keyClick(walk[i].first, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), next[i]);
        }
        typeText(dialog->EdtETC, QStringLiteral("카드"));
        QTest::keyClick(dialog->EdtETC, Qt::Key_Return);
        QVERIFY(!fInPut);
    });
    QVERIFY(m_bodyRan);
    QVERIFY(m_f->boxes.shown.isEmpty());

    QSqlQuery saved = dMf->openQTmp(QStringLiteral("select IDAY, JKYU, INMONY, OTMONY, ETC, GCD2, JPNO from ACNTBOOK"));
    QVERIFY(saved.next());
    QCOMPARE(saved.value(0).toString(), QStringLiteral("2009.02.15"));
    QCOMPARE(saved.value(1).toString(), QStringLiteral("점심 식사"));
    QCOMPARE(saved.value(2).toDouble(), 0.0);
    QCOMPARE(saved.value(3).toDouble(), 12000.0);
    QCOMPARE(saved.value(4).toString(), QStringLiteral("카드"));
    QCOMPARE(saved.value(5).toInt(), code);
    QCOMPARE(saved.value(6).toString(), KeyB);
    QCOMPARE(KeyB.size(), 13);
    QVERIFY(!saved.next());

    // The range took in the earlier date; the list stands on the new line.
    QCOMPARE(fSubunt->fAday->maskedText(), QStringLiteral("2009.02.15"));
    QCOMPARE(fSubunt->eAday->maskedText(), QStringLiteral("2009.03.31"));
    const RowModel &list = *fSubunt->THAcunt;
    QCOMPARE(list.text(list.currentRow(), QStringLiteral("JPNO")), KeyB);
}

void TestLedgerLineDialog::editKeepsKeyAndWidensEnd()
{
    insertLine(QStringLiteral("090305101010A"), QStringLiteral("2009.03.05"), QStringLiteral("older"), 3);
    insertLine(QStringLiteral("090310101010A"), QStringLiteral("2009.03.10"), QStringLiteral("newer"), 3);
    showList();
    RowModel &list = *fSubunt->THAcunt;
    QVERIFY(list.locate(QStringLiteral("JPNO"), QStringLiteral("090305101010A")));

    whileOpen([] { fSubunt->EditBtn0Click(); }, [&](TfInPut *dialog) {
        QCOMPARE(dialog->EdtJKYU->text(), QStringLiteral("older"));
        QCOMPARE(dialog->EdtOTMONY->text(), QStringLiteral("5,000"));
        dialog->EdtIDAY->setMaskedText(QStringLiteral("2009.04.02"));
        dialog->EdtJKYU->setText(QStringLiteral("changed"));
        dialog->EdtINMONY->setText(QStringLiteral("700"));
        dialog->OkBtn0->click();
    });
    QVERIFY(m_bodyRan);
    QVERIFY(m_f->boxes.shown.isEmpty());

    QSqlQuery saved = dMf->openQTmp(QStringLiteral("select IDAY, JKYU, INMONY, OTMONY, GCD2 from ACNTBOOK where JPNO=:K"),
                                    {{QStringLiteral("K"), QStringLiteral("090305101010A")}});
    QVERIFY(saved.next());
    QCOMPARE(saved.value(0).toString(), QStringLiteral("2009.04.02"));
    QCOMPARE(saved.value(1).toString(), QStringLiteral("changed"));
    QCOMPARE(saved.value(2).toDouble(), 700.0);
    QCOMPARE(saved.value(3).toDouble(), 5000.0);
    QCOMPARE(saved.value(4).toInt(), 3);
    QCOMPARE(lineCount(), 2);
    QCOMPARE(KeyA, QStringLiteral("090305101010A"));
    QCOMPARE(KeyB, KeyA);

    QCOMPARE(fSubunt->fAday->maskedText(), QStringLiteral("2009.03.01"));
    QCOMPARE(fSubunt->eAday->maskedText(), QStringLiteral("2009.04.02"));
    QCOMPARE(list.text(list.currentRow(), QStringLiteral("JPNO")), KeyB);
}

void TestLedgerLineDialog::vanishedLineReportsUpdateFailure()
{
    insertLine(QStringLiteral("090305101010A"), QStringLiteral("2009.03.05"), QStringLiteral("gone"), 3);
    showList();
    whileOpen([] { fSubunt->EditBtn0Click(); }, [&](TfInPut *dialog) {
        // The line goes while the dialog is open.
        QVERIFY(m_f->exec(QStringLiteral("delete from ACNTBOOK")));
        dialog->EdtIDAY->setMaskedText(QStringLiteral("2009.04.30"));
        dialog->OkBtn0->click();
        QVERIFY(!fInPut);
    });
    QVERIFY(m_bodyRan);
    QCOMPARE(m_f->boxes.shown.size(), 1);
    QCOMPARE(m_f->boxes.shown[0].text, QStringLiteral("수정에 실패했습니다. 다시 시도해 주세요."));
    QCOMPARE(m_f->boxes.shown[0].caption, QStringLiteral("수정실패"));
    QCOMPARE(fSubunt->eAday->maskedText(), QStringLiteral("2009.03.31"));
    QCOMPARE(lineCount(), 0);
    QVERIFY(fSubunt->THAcunt->isEmpty());
}

void TestLedgerLineDialog::failedInsertReportsAndKeepsRange()
{
    QVERIFY(m_f->exec(QStringLiteral("alter table ACNTBOOK add constraint NO_BOOM check (JKYU <> 'boom')")));
    showList();
    whileOpen([] { fSubunt->AppBtn0Click(); }, [&](TfInPut *dialog) {
        dialog->EdtIDAY->setMaskedText(QStringLiteral("2009.02.01"));
        dialog->EdtJKYU->setText(QStringLiteral("boom"));
        dialog->OkBtn0->click();
        QVERIFY(!fInPut);
    });
    QVERIFY(m_bodyRan);
    QCOMPARE(m_f->boxes.shown.size(), 1);
    QCOMPARE(m_f->boxes.shown[0].text, QStringLiteral("저장에 실패했습니다. 다시 시도해 주세요."));
    QCOMPARE(m_f->boxes.shown[0].caption, QStringLiteral("저장실패"));
    QCOMPARE(fSubunt->fAday->maskedText(), QStringLiteral("2009.03.01"));
    QCOMPARE(lineCount(), 0);
}

void TestLedgerLineDialog::blankDateIsSavedWithoutWidening()
{
    showList();
    whileOpen([] { fSubunt->AppBtn0Click(); }, [&](TfInPut *dialog) {
        dialog->EdtIDAY->setMaskedText(QString());
        dialog->EdtJKYU->setText(QStringLiteral("no date"));
        dialog->OkBtn0->click();
        QVERIFY(!fInPut);
    });
    QVERIFY(m_bodyRan);
    // Saved once, and not reported as failed.
    QVERIFY(m_f->boxes.shown.isEmpty());
    QCOMPARE(m_f->value(QStringLiteral("select IDAY from ACNTBOOK")).toString(), QStringLiteral("    .  .  "));
    QCOMPARE(lineCount(), 1);
    QCOMPARE(fSubunt->fAday->maskedText(), QStringLiteral("2009.03.01"));
    QCOMPARE(fSubunt->eAday->maskedText(), QStringLiteral("2009.03.31"));
}

void TestLedgerLineDialog::okWithFocusInDateSkipsTheCheck()
{
    showList();
    QPointer<TfInPut> shown;
    whileOpen([] { fSubunt->AppBtn0Click(); }, [&](TfInPut *dialog) {
        shown = dialog;
        QCOMPARE(QApplication::focusWidget(), dialog->EdtIDAY);
        dialog->EdtIDAY->setMaskedText(QStringLiteral("2009.03.0"));
        dialog->EdtJKYU->setText(QStringLiteral("half a date"));
        // The OK button takes no focus: the date is never left.
        QTest::mouseClick(dialog->OkBtn0, Qt::LeftButton);
        QVERIFY(!fInPut);
    });
    QVERIFY(m_bodyRan);
    // Nothing comes late either, once the dialog has gone.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(shown.isNull());
    QVERIFY(m_f->boxes.shown.isEmpty());
    QCOMPARE(m_f->value(QStringLiteral("select IDAY from ACNTBOOK")).toString(), QStringLiteral("2009.03.0 "));
    QCOMPARE(lineCount(), 1);
}

QTEST_MAIN(TestLedgerLineDialog)
#include "tst_ledgerlinedialog.moc"
