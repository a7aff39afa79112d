// The data-reset tab of the settings dialog: its boxes and date, its two
// questions, and the deletes of ledger lines up to a day and of all
// contacts, over a fresh copy of the delivered database.

#include "DataTabs.h"

#include "FileModes.h"
#include "MaskEdit.h"
#include "ProgramFolder.h"
#include "SafeSave.h"
#include "SmallFileSystem.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFrame>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>

namespace {

const QString kAskReset = QStringLiteral("확인하시기바랍니다. 삭제한 자료는 복구할 수 없습니다.\n\n"
                                         "하시고자하는 작업이 맞습니까??");
const QString kAskResetAgain = QStringLiteral(" 한 번 더 확인 하시기 바랍니다. 선택하신 모든 자료를 삭제합니다.\n\n"
                                              " 하시고자 하는 작업이 정확하게 맞습니까??");
const QString kDateMessage = QStringLiteral("날짜입력 형식이 틀렸습니다. 예)2006.05.27");

// Formats the current date on each call in the dotted form that Pakday's masked text uses, such as
// 2009.03.15, so it can be compared with maskedText() directly.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
}

} // namespace

// init() builds a new DataTabsFixture before each slot and cleanup() destroys it after, so each
// slot starts over a fresh fixture with its own queued answers and recorded message boxes.
class TestDataReset : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void boxesShowDateAndEnableOk();
    void leavingTheDate_data();
    void leavingTheDate();
    void cancelClearsOrCloses();
    void questionsAnsweredNo_data();
    void questionsAnsweredNo();
    void ledgerUpToTheDayItself();
    void contactsOnly();
    void failingDeleteIsRolledBackAndTheOtherRuns_data();
    void failingDeleteIsRolledBackAndTheOtherRuns();
    void resetFailingHalfWayPutsTheCopyBack();
    void resetDate_data();
    void resetDate();
    void safetyCopyThatCannotBeWrittenStopsTheReset();
    void resetThatCannotReachTheDatabaseLeavesItAsItWas();

private:
    // Ledger lines on 14, 15 and 16 March 2009 (two on the 15th) and three
    // contacts, in place of the delivered rows.
    void fillData();
    // Both counts read the fixture's open database; right after fillData() they are 4 and 3, the
    // numbers most slots compare against.
    qint64 lines() { return m_f->count(QStringLiteral("select count(*) from ACNTBOOK")); }
    qint64 contacts() { return m_f->count(QStringLiteral("select count(*) from CUSTOMER")); }
    // Ticks the boxes, sets the date and presses OK with the given answers.
    void reset(TfInPut *dialog, bool ledger, bool addresses, const QString &day, QList<MessageAnswer> answers);
    // The state the reset tab must be in after it opens, after a cancel and after a finished
    // reset: still shown, on page 3 (the page whileOpen(3, ...) opens), both boxes clear, the date
    // panel hidden and OK disabled.
    static void expectCleared(TfInPut *dialog);

    std::unique_ptr<DataTabsFixture> m_f;
};

void TestDataReset::init()
{
    m_f = std::make_unique<DataTabsFixture>();
}

void TestDataReset::cleanup()
{
    m_f.reset();
}

void TestDataReset::fillData()
{
    // The delivered rows go first so that the counts below are exact: four ledger lines and three
    // contacts.
    QVERIFY(m_f->exec(QStringLiteral("delete from ACNTBOOK")));
    QVERIFY(m_f->exec(QStringLiteral("delete from CUSTOMER")));
    QVERIFY(m_f->addLine(QStringLiteral("090314010101A"), QStringLiteral("2009.03.14")));
    // Two lines share 2009.03.15, so a reset up to that day must remove three lines and keep only
    // 090316010101A.
    QVERIFY(m_f->addLine(QStringLiteral("090315010101A"), QStringLiteral("2009.03.15")));
    QVERIFY(m_f->addLine(QStringLiteral("090315020202P"), QStringLiteral("2009.03.15")));
    QVERIFY(m_f->addLine(QStringLiteral("090316010101A"), QStringLiteral("2009.03.16")));
    for (int mcd = 1; mcd <= 3; ++mcd)
        QVERIFY(m_f->addContact(mcd, QStringLiteral("가족")));
}

// The boxes are set before the date because ticking a box sets the date back to today, and the
// date is set only with the ledger ticked, when its panel shows. Answers are queued before the
// click, so the message boxes OK raises take them in order.
void TestDataReset::reset(TfInPut *dialog, bool ledger, bool addresses, const QString &day,
                          QList<MessageAnswer> answers)
{
    dialog->Check1->setChecked(ledger);
    dialog->Check2->setChecked(addresses);
    if (ledger)
        dialog->Pakday->setMaskedText(day);
    m_f->boxes.answers = answers;
    dialog->OkBtn2_3->click();
}

void TestDataReset::expectCleared(TfInPut *dialog)
{
    QVERIFY(dialog->isVisible());
    // Page 3 is the one each slot opens with whileOpen(3, ...).
    QCOMPARE(dialog->pControl->currentIndex(), 3);
    QVERIFY(!dialog->Check1->isChecked());
    QVERIFY(!dialog->Check2->isChecked());
    QVERIFY(dialog->Pakpanl->isHidden());
    QVERIFY(!dialog->OkBtn2_3->isEnabled());
}

void TestDataReset::boxesShowDateAndEnableOk()
{
    QVERIFY(m_f->whileOpen(3, [&](TfInPut *dialog) {
        expectCleared(dialog);

        // A real mouse click, so the box's click handling runs and not only its checked state.
        QTest::mouseClick(dialog->Check1, Qt::LeftButton);
        QVERIFY(!dialog->Pakpanl->isHidden());
        QCOMPARE(dialog->Pakday->maskedText(), today());
        QVERIFY(dialog->OkBtn2_3->isEnabled());

        // While the ledger box is ticked, a click on either box sets the date back to today.
        dialog->Pakday->setMaskedText(QStringLiteral("2001.01.01"));
        QTest::mouseClick(dialog->Check2, Qt::LeftButton);
        QCOMPARE(dialog->Pakday->maskedText(), today());

        // Unticking the ledger box hides the date, but OK stays enabled while the contacts box is
        // still ticked; it is disabled only once both boxes are clear.
        QTest::mouseClick(dialog->Check1, Qt::LeftButton);
        QVERIFY(dialog->Pakpanl->isHidden());
        QVERIFY(dialog->OkBtn2_3->isEnabled());
        QTest::mouseClick(dialog->Check2, Qt::LeftButton);
        QVERIFY(!dialog->OkBtn2_3->isEnabled());
    }));
}

void TestDataReset::leavingTheDate_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("refused");
    QTest::newRow("whole date") << QStringLiteral("2009.03.15") << false;
    // An all-blank mask is let through like a whole date; a date typed only in part, or one with
    // month 21, is refused.
    QTest::newRow("emptied") << QStringLiteral("    .  .  ") << false;
    QTest::newRow("half typed") << QStringLiteral("2009.03.1 ") << true;
    QTest::newRow("no calendar date") << QStringLiteral("2026.21.05") << true;
}

void TestDataReset::leavingTheDate()
{
    QFETCH(QString, date);
    QFETCH(bool, refused);
    QVERIFY(m_f->whileOpen(3, [&](TfInPut *dialog) {
        dialog->Check1->setChecked(true);
        dialog->Pakday->setFocus();
        // Focus arrives after window activation, so this waits for it before typing.
        QTRY_COMPARE(QApplication::focusWidget(), dialog->Pakday);
        dialog->Pakday->setMaskedText(date);
        // Tab leaves the field, and leaving it is what runs the date check.
        QTest::keyClick(dialog->Pakday, Qt::Key_Tab);
        // A refused date shows the date message once and keeps the focus in Pakday; an accepted
        // one shows nothing and lets the focus move on.
        QTRY_COMPARE(m_f->boxes.texts(), refused ? QStringList{kDateMessage} : QStringList{});
        QCOMPARE(QApplication::focusWidget() == dialog->Pakday, refused);
    }));
}

void TestDataReset::cancelClearsOrCloses()
{
    // The first cancel, with a box ticked, only clears the tab. The second, with nothing ticked,
    // closes the dialog and ends whileOpen. The flag carries the first result out so it can be
    // checked after the dialog is gone.
    bool openAfterFirstCancel = false;
    QVERIFY(m_f->whileOpen(3, [&](TfInPut *dialog) {
        dialog->Check2->setChecked(true);
        dialog->VodeBtn2_3->click();
        expectCleared(dialog);
        openAfterFirstCancel = dialog->isVisible();
        dialog->VodeBtn2_3->click();
    }));
    QVERIFY(openAfterFirstCancel);
}

void TestDataReset::questionsAnsweredNo_data()
{
    QTest::addColumn<QList<MessageAnswer>>("answers");
    QTest::addColumn<bool>("boxesStay");
    // No to the first question also clears both boxes; No to the second leaves them ticked.
    // Neither deletes anything.
    QTest::newRow("first question") << QList<MessageAnswer>{MessageAnswer::No} << false;
    QTest::newRow("second question") << QList<MessageAnswer>{MessageAnswer::Yes, MessageAnswer::No} << true;
}

void TestDataReset::questionsAnsweredNo()
{
    QFETCH(QList<MessageAnswer>, answers);
    QFETCH(bool, boxesStay);
    fillData();
    QVERIFY(m_f->whileOpen(3, [&](TfInPut *dialog) {
        reset(dialog, true, true, QStringLiteral("2009.03.31"), answers);
        // mid(0, answers.size()) expects exactly as many questions as answers: one question for
        // the first row and both for the second.
        QCOMPARE(m_f->boxes.texts(), (QStringList{kAskReset, kAskResetAgain}.mid(0, answers.size())));
        QCOMPARE(dialog->Check1->isChecked(), boxesStay);
        QCOMPARE(dialog->Check2->isChecked(), boxesStay);
        QVERIFY(dialog->isVisible());
    }));
    QCOMPARE(lines(), 4);
    QCOMPARE(contacts(), 3);
}

void TestDataReset::ledgerUpToTheDayItself()
{
    fillData();
    // The account titles are counted beforehand to show that a ledger reset leaves ACCOUNT as it
    // was.
    const qint64 titles = m_f->count(QStringLiteral("select count(*) from ACCOUNT"));
    QVERIFY(m_f->whileOpen(3, [&](TfInPut *dialog) {
        reset(dialog, true, false, QStringLiteral("2009.03.15"), {MessageAnswer::Yes, MessageAnswer::Yes});
        QCOMPARE(m_f->boxes.texts(), (QStringList{kAskReset, kAskResetAgain}));
        expectCleared(dialog);
    }));
    // list() joins the JPNO values still there; a single value means exactly the 16 March line is
    // left, so the given day itself is included in the delete.
    QCOMPARE(m_f->value(QStringLiteral("select list(JPNO) from ACNTBOOK")).toString(), QStringLiteral("090316010101A"));
    QCOMPARE(contacts(), 3);
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from ACCOUNT")), titles);
    // After the reset, DbData holds only the live file; the safety copy is kept elsewhere.
    QCOMPARE(QDir(programFolder() + QStringLiteral("DbData")).entryList(QDir::Files),
             QStringList{QStringLiteral("hAcunt.gdb")});

    // The data as they were before the reset stay in the back-up folder, a
    // database of their own, for the owner only.
    const QString folder = InPut::defaultBackupFolder();
    const QStringList copies = safetyCopies(folder);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(modeBits(folder + copies[0]), SafeSave::kPrivate);
    // The live connections are closed and the database is pointed at the copy, so lines() now
    // counts the copy: all four lines from before the reset.
    dMf->closeAll();
    dMf->setDatabasePath(folder + copies[0]);
    QCOMPARE(lines(), 4);
}

void TestDataReset::contactsOnly()
{
    fillData();
    QVERIFY(m_f->whileOpen(3, [&](TfInPut *dialog) {
        // With only contacts ticked, no date is entered and the ledger keeps all four lines.
        reset(dialog, false, true, QString(), {MessageAnswer::Yes, MessageAnswer::Yes});
        expectCleared(dialog);
    }));
    QCOMPARE(contacts(), 0);
    QCOMPARE(lines(), 4);
}

void TestDataReset::failingDeleteIsRolledBackAndTheOtherRuns_data()
{
    QTest::addColumn<bool>("contactsToo");
    QTest::newRow("the contacts go all the same") << true;
    QTest::newRow("nothing else chosen") << false;
}

void TestDataReset::failingDeleteIsRolledBackAndTheOtherRuns()
{
    QFETCH(bool, contactsToo);
    fillData();
    // Every delete of a ledger line fails, after some lines have gone.
    QVERIFY(m_f->exec(QStringLiteral(
        "create trigger ACNTBOOK_NODEL for ACNTBOOK before delete as declare x integer; "
        "begin if (old.IDAY > '2009.03.14') then x = 1 / 0; end")));

    const QString folder = InPut::defaultBackupFolder();
    QVERIFY(m_f->whileOpen(3, [&](TfInPut *dialog) {
        reset(dialog, true, contactsToo, QStringLiteral("2009.12.31"), {MessageAnswer::Yes, MessageAnswer::Yes});
        // Two questions, then the failure message at index 2; with contacts ticked, a fourth
        // message names the copy.
        QCOMPARE(m_f->boxes.shown.size(), contactsToo ? 4 : 3);
        QCOMPARE(m_f->boxes.shown[2].text, QStringLiteral("삭제에 실패했습니다. 다시 시도해 주세요."));
        QCOMPARE(m_f->boxes.shown[2].caption, QStringLiteral("삭제실패"));
        expectCleared(dialog);
    }));
    QCOMPARE(lines(), 4);
    // The ledger failure does not stop the contacts delete, which still empties CUSTOMER.
    QCOMPARE(contacts(), contactsToo ? 0 : 3);
    // Data partly deleted: the user is told where the data before the
    // reset are. Data all as they were: no copy is left behind.
    const QStringList copies = safetyCopies(folder);
    if (contactsToo) {
        QCOMPARE(copies.size(), 1);
        QCOMPARE(m_f->boxes.shown.last().text,
                 QStringLiteral("초기화하지 못한 자료는 그대로 남아 있습니다.\n\n"
                                "초기화하기 전의 자료는 백업 폴더의 %1 파일에 보관되어 있습니다.")
                     .arg(copies.value(0)));
    } else {
        QCOMPARE(copies, QStringList());
    }
}

void TestDataReset::resetFailingHalfWayPutsTheCopyBack()
{
    fillData();
    // The ledger lines are deleted and committed; then the contacts' delete
    // finds the database gone, beyond any rollback of its own.
    int deletes = 0;
    // Counts Delete writes; the second one, the contacts' delete, throws after the ledger delete
    // has already been committed.
    setWriteStartHook([&deletes](WriteKind kind) {
        if (kind == WriteKind::Delete && ++deletes == 2)
            throw DatabaseError(QStringLiteral("connection lost"));
    });
    // The guard clears the hook on every way out of the slot, including a failed check, so no
    // later slot runs with it.
    const auto unhook = qScopeGuard([] { setWriteStartHook({}); });

    QVERIFY(m_f->whileOpen(3, [&](TfInPut *dialog) {
        reset(dialog, true, true, QStringLiteral("2009.12.31"), {MessageAnswer::Yes, MessageAnswer::Yes});
        QCOMPARE(m_f->boxes.shown.size(), 3);
        QCOMPARE(m_f->boxes.shown.last().text,
                 QStringLiteral("자료를 초기화하지 못했습니다.\n\n자료는 초기화하기 전 그대로입니다."));
    }));
    QCOMPARE(deletes, 2);
    // Though the ledger delete was committed, the counts are back at 4 and 3: the live file was
    // restored from the safety copy.
    QCOMPARE(lines(), 4);
    QCOMPARE(contacts(), 3);
    // Put back, the copy is the live file again and no longer needed.
    QCOMPARE(safetyCopies(InPut::defaultBackupFolder()), QStringList());
}

void TestDataReset::resetDate_data()
{
    // Lines lie on 14, 15 (two) and 16 March 2009.
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("linesLeft");
    // Three lines lie on or before 15 March, so one is left. 29 February 2008 is a real date
    // before every line, so nothing goes. The blank mask is accepted too, and also deletes
    // nothing.
    QTest::newRow("a day with lines") << QStringLiteral("2009.03.15") << false << 1;
    QTest::newRow("leap day") << QStringLiteral("2008.02.29") << false << 4;
    QTest::newRow("emptied") << QStringLiteral("    .  .  ") << false << 4;
    QTest::newRow("month 21") << QStringLiteral("2009.21.03") << true << 4;
    QTest::newRow("month 0") << QStringLiteral("2009.00.15") << true << 4;
    QTest::newRow("day 32") << QStringLiteral("2009.03.32") << true << 4;
    QTest::newRow("no leap day in 2009") << QStringLiteral("2009.02.29") << true << 4;
    QTest::newRow("year 0") << QStringLiteral("0000.03.15") << true << 4;
    QTest::newRow("half typed") << QStringLiteral("2009.03.1 ") << true << 4;
}

void TestDataReset::resetDate()
{
    QFETCH(QString, date);
    QFETCH(bool, refused);
    QFETCH(int, linesLeft);
    fillData();
    QVERIFY(m_f->whileOpen(3, [&](TfInPut *dialog) {
        reset(dialog, true, false, date, {MessageAnswer::Yes, MessageAnswer::Yes});
        // A refused date shows only the date message, with no question, and the ledger box stays
        // ticked.
        if (refused) {
            // Refused before any question, with the boxes as they were.
            QCOMPARE(m_f->boxes.texts(), QStringList{kDateMessage});
            QVERIFY(dialog->Check1->isChecked());
        } else {
            QCOMPARE(m_f->boxes.texts(), (QStringList{kAskReset, kAskResetAgain}));
        }
    }));
    QCOMPARE(lines(), linesLeft);
    // Any accepted date makes a copy, even when nothing is deleted, as in the leap-day and emptied
    // rows; a refused one makes none.
    QCOMPARE(safetyCopies(InPut::defaultBackupFolder()).size(), refused ? 0 : 1);
}

void TestDataReset::safetyCopyThatCannotBeWrittenStopsTheReset()
{
    SmallFileSystem disk;
    // The slot is skipped where a small file system cannot be set up, and disk.why() gives the
    // reason.
    if (!disk.ready())
        QSKIP(qPrintable(disk.why()));
    fillData();
    // The back-up folder setting is pointed at the small file system, which is then filled so that
    // the safety copy cannot be written there.
    WriteIniStr(QStringLiteral("Pelvaro.ini"), QStringLiteral("백업폴더"), QStringLiteral("fbPath"), disk.path() + u'/');
    QVERIFY(disk.fill());

    QVERIFY(m_f->whileOpen(3, [&](TfInPut *dialog) {
        reset(dialog, true, true, QStringLiteral("2009.12.31"), {MessageAnswer::Yes, MessageAnswer::Yes});
        // Two questions, then one failure message, which must be Korean text; the text is printed
        // if the check fails.
        QCOMPARE(m_f->boxes.shown.size(), 3);
        QVERIFY2(speaksKorean(m_f->boxes.shown.last().text), qPrintable(m_f->boxes.shown.last().text));
    }));
    // Without a copy the reset stops before any delete.
    QCOMPARE(lines(), 4);
    QCOMPARE(contacts(), 3);
}

void TestDataReset::resetThatCannotReachTheDatabaseLeavesItAsItWas()
{
    // A live file the engine cannot open: the reset fails before any delete.
    dMf->closeAll();
    const QString live = programFolder() + QStringLiteral("DbData/hAcunt.gdb");
    const QByteArray broken(64 * 1024, 'x');
    QVERIFY(SafeSave::writeWhole(live, broken, SafeSave::kPrivate));

    QVERIFY(m_f->whileOpen(3, [&](TfInPut *dialog) {
        // (Opening the dialog fails to list the account titles.)
        m_f->boxes.shown.clear();
        reset(dialog, true, true, QStringLiteral("2009.12.31"), {MessageAnswer::Yes, MessageAnswer::Yes});
        QCOMPARE(m_f->boxes.texts(),
                 (QStringList{kAskReset, kAskResetAgain,
                              QStringLiteral("자료를 초기화하지 못했습니다.\n\n자료는 초기화하기 전 그대로입니다.")}));
    }));
    // Put back from its copy, which is then not needed.
    QFile file(live);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The live file is byte for byte the broken content again: it was put back from its copy.
    QVERIFY(file.readAll() == broken);
    QCOMPARE(safetyCopies(InPut::defaultBackupFolder()), QStringList());
}

QTEST_MAIN(TestDataReset)
#include "tst_datareset.moc"
