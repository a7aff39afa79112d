// The settings page of the entry dialog as the main window's settings button
// opens it, and its account-title tab, over a fresh copy of the delivered
// database.

#include "EntryDialogDriver.h"
#include "InputFixture.h"

#include "ByteLimitedLineEdit.h"
#include "ProgramFolder.h"
#include "RowModel.h"
#include "SharedKeys.h"
#include "TrundLib.h"
#include "Utilities.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowNumbers_data();
    void rowNumbers();
    void openingPlacesAndFills();
    void backupFolder_data();
    void backupFolder();
    void editorStates();
    void firstTitleOnEmptyTable();
    void renameShowsOnEveryLedgerLine();
    void deletedCodeStaysWithItsLedgerLines();
    void failedInsertReportsAndBrowses();
    void failedChangeReportsAndKeepsTheList_data();
    void failedChangeReportsAndKeepsTheList();
    void editAndDeleteOnEmptyListDoNothing();
    void deleteLeavesNeighbourSelected_data();
    void deleteLeavesNeighbourSelected();
    void refusedDatabaseToldInKorean();

private:
    // Opens the settings as the main window's button does; body drives the
    // dialog while it is shown, and the dialog is closed if body left it open.
    void whileOpen(const std::function<void(TfInPut *)> &body);
    // Replaces the titles by the given ones, codes and order 1, 2, 3 ...
    void setTitles(const QStringList &titles);
    QString currentTitle(TfInPut *dialog) const;
    // The titles of the list, top to bottom.
    QStringList titlesListed(TfInPut *dialog) const;
    // The title a ledger line shows (its account joined by code).
    QString titleOfLine(const QString &jpno);

    std::unique_ptr<InputFixture> m_f;
    bool m_bodyRan = false;
};

void TestSettingsDialog::init()
{
    m_f = std::make_unique<InputFixture>();
}

void TestSettingsDialog::cleanup()
{
    m_f.reset();
}

void TestSettingsDialog::whileOpen(const std::function<void(TfInPut *)> &body)
{
    m_bodyRan = whileEntryDialogOpen(UserBtnClick, body);
    QVERIFY(m_bodyRan);
    QVERIFY(!fInPut);
}

void TestSettingsDialog::setTitles(const QStringList &titles)
{
    QVERIFY(m_f->exec(QStringLiteral("delete from ACCOUNT")));
    for (int i = 0; i < titles.size(); ++i) {
        QVERIFY(m_f->exec(QStringLiteral("insert into ACCOUNT (CD1,CD2,GNAME,ODER) values (1,:CD2,:GNAME,:ODER)"),
                          {{QStringLiteral("CD2"), i + 1},
                           {QStringLiteral("GNAME"), titles[i]},
                           {QStringLiteral("ODER"), i + 1}}));
    }
}

QString TestSettingsDialog::currentTitle(TfInPut *dialog) const
{
    return dialog->qAcunt->text(dialog->qAcunt->currentRow(), QStringLiteral("GNAME"));
}

QStringList TestSettingsDialog::titlesListed(TfInPut *dialog) const
{
    QStringList titles;
    for (int row = 0; row < dialog->qAcunt->rowCount(); ++row)
        titles << dialog->qAcunt->text(row, QStringLiteral("GNAME"));
    return titles;
}

QString TestSettingsDialog::titleOfLine(const QString &jpno)
{
    return m_f->value(QStringLiteral("select c.GNAME from ACNTBOOK a left join ACCOUNT c on c.CD2=a.GCD2 "
                                     "where a.JPNO=:JPNO"),
                      {{QStringLiteral("JPNO"), jpno}})
        .toString();
}

void TestSettingsDialog::rowNumbers_data()
{
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("shown");
    QTest::newRow("1") << 1 << QStringLiteral("1 ");
    QTest::newRow("99") << 99 << QStringLiteral("99 ");
    QTest::newRow("100") << 100 << QStringLiteral("100");
    QTest::newRow("1234") << 1234 << QStringLiteral("123");
}

void TestSettingsDialog::rowNumbers()
{
    QFETCH(int, record);
    QFETCH(QString, shown);
    QCOMPARE(InPut::accountRowNumber(record), shown);
}

void TestSettingsDialog::openingPlacesAndFills()
{
    fmain->setGeometry(100, 50, 970, 700);
    whileOpen([&](TfInPut *dialog) {
        QCOMPARE(dialog->parentWidget(), fmain);
        QCOMPARE(dialog->pos(), QPoint(100 + 970 - 380, 50 + 70));
        QCOMPARE(dialog->size(), QSize(370, 375 - 22));
        QCOMPARE(dialog->nPage->currentIndex(), 2);
        QCOMPARE(dialog->pControl->currentIndex(), 0);
        QCOMPARE(dialog->TopTitle->text(), CenterText(QStringLiteral("계정등록＆자료관리"), 35));
        QCOMPARE(dialog->GuBnEdt->text(), QStringLiteral("가족;동창;기타"));

        // The delivered titles in their order, the first one in the editor.
        QCOMPARE(QApplication::focusWidget(), dialog->GrdAcunt);
        QVERIFY(dialog->qAcunt->rowCount() >= 20);
        QCOMPARE(dialog->qAcunt->currentRow(), 0);
        QCOMPARE(dialog->EdtAcunt->text(), QStringLiteral("급여"));
        QCOMPARE(dialog->qAcunt->headerData(0, Qt::Horizontal).toString(), QStringLiteral("No"));
        QCOMPARE(dialog->qAcunt->data(dialog->qAcunt->index(0, 0)).toString(), QStringLiteral("1 "));
        QVERIFY(!dialog->OkBtn2_0->isEnabled());
        QVERIFY(!dialog->VodeBtn2_0->isEnabled());

        // Picking a tab moves the focus there; the reset tab starts cleared.
        dialog->pControl->setCurrentIndex(1);
        QCOMPARE(QApplication::focusWidget(), dialog->GuBnEdt);
        QCOMPARE(dialog->GuBnEdt->cursorPosition(), int(dialog->GuBnEdt->text().size()));
        dialog->Check1->setChecked(true);
        dialog->pControl->setCurrentIndex(3);
        QVERIFY(!dialog->Check1->isChecked());
        QVERIFY(!dialog->OkBtn2_3->isEnabled());
    });
}

void TestSettingsDialog::backupFolder_data()
{
    // "<home>/" stands for the program folder.
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("created");
    QTest::newRow("no setting") << false << QString() << QStringLiteral("<home>/BakUp/") << QStringLiteral("<home>/BakUp");
    QTest::newRow("empty setting") << true << QString() << QStringLiteral("<home>/BakUp/")
                                   << QStringLiteral("<home>/BakUp");
    QTest::newRow("several levels, final slash")
        << true << QStringLiteral("<home>/a/b/c/") << QStringLiteral("<home>/a/b/c/") << QStringLiteral("<home>/a/b/c");
    QTest::newRow("final backslash") << true << QStringLiteral("<home>/win\\") << QStringLiteral("<home>/win\\")
                                     << QStringLiteral("<home>/win");
    QTest::newRow("no final separator") << true << QStringLiteral("<home>/plain") << QStringLiteral("<home>/plain")
                                        << QStringLiteral("<home>/plain");
}

void TestSettingsDialog::backupFolder()
{
    QFETCH(bool, written);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, created);
    const QString home = programFolder().chopped(1);
    for (QString *text : {&stored, &shown, &created})
        text->replace(QStringLiteral("<home>"), home);
    if (written)
        WriteIniStr(QStringLiteral("Pelvaro.ini"), QStringLiteral("백업폴더"), QStringLiteral("fbPath"), stored);

    whileOpen([&](TfInPut *dialog) { QCOMPARE(dialog->PathEdt->text(), shown); });
    QVERIFY(QFileInfo(created).isDir());
}

void TestSettingsDialog::editorStates()
{
    whileOpen([&](TfInPut *dialog) {
        // Browsing: typing changes nothing.
        QTest::keyClicks(dialog->EdtAcunt, QStringLiteral("xyz"));
        QCOMPARE(dialog->EdtAcunt->text(), QStringLiteral("급여"));

        // Editing keeps the title, caret at its start.
        dialog->EdtBtn->click();
        QCOMPARE(EditMode, 2);
        QVERIFY(!dialog->GrdAcunt->isEnabled());
        QVERIFY(dialog->OkBtn2_0->isEnabled());
        QCOMPARE(QApplication::focusWidget(), dialog->EdtAcunt);
        QCOMPARE(dialog->EdtAcunt->text(), QStringLiteral("급여"));
        QCOMPARE(dialog->EdtAcunt->cursorPosition(), 0);

        // Adding empties the editor; a title of blanks is refused and the
        // editor stays as it was.
        dialog->AppBtn->click();
        QCOMPARE(EditMode, 1);
        QCOMPARE(dialog->EdtAcunt->text(), QString());
        typeText(dialog->EdtAcunt, QStringLiteral("   "));
        dialog->OkBtn2_0->click();
        QCOMPARE(m_f->boxes.texts(), QStringList{QStringLiteral("계정명이 입력되지 않았습니다.")});
        QVERIFY(dialog->OkBtn2_0->isEnabled());
        QCOMPARE(dialog->EdtAcunt->text(), QStringLiteral("   "));

        // Cancel goes back to browsing on the current title.
        dialog->VodeBtn2_0->click();
        QVERIFY(dialog->GrdAcunt->isEnabled());
        QVERIFY(!dialog->OkBtn2_0->isEnabled());
        QVERIFY(!dialog->VodeBtn2_0->isEnabled());
        QCOMPARE(dialog->EdtAcunt->text(), QStringLiteral("급여"));
        QCOMPARE(EditMode, 1);
    });
}

void TestSettingsDialog::firstTitleOnEmptyTable()
{
    setTitles({});
    whileOpen([&](TfInPut *dialog) {
        QVERIFY(dialog->qAcunt->isEmpty());
        QCOMPARE(dialog->EdtAcunt->text(), QStringLiteral("12345678901234567890"));
        dialog->AppBtn->click();
        // Blanks around and inside stay; the title is cut to 20 bytes.
        typeText(dialog->EdtAcunt, QStringLiteral(" 식비 외식 "));
        dialog->OkBtn2_0->click();
        QCOMPARE(dialog->qAcunt->rowCount(), 1);
        QCOMPARE(currentTitle(dialog), QStringLiteral(" 식비 외식 "));
        QCOMPARE(dialog->EdtAcunt->text(), QStringLiteral(" 식비 외식 "));
        QVERIFY(dialog->GrdAcunt->isEnabled());
        QVERIFY(!dialog->OkBtn2_0->isEnabled());
    });
    QVERIFY(m_f->boxes.shown.isEmpty());
    QSqlQuery saved = dMf->openQTmp(QStringLiteral("select CD1, CD2, ODER, GNAME from ACCOUNT"));
    QVERIFY(saved.next());
    QCOMPARE(saved.value(0).toInt(), 1);
    QCOMPARE(saved.value(1).toInt(), 1);
    QCOMPARE(saved.value(2).toInt(), 1);
    QCOMPARE(saved.value(3).toString(), QStringLiteral(" 식비 외식 "));
    QCOMPARE(KeyB, QStringLiteral("1"));
    QCOMPARE(KeyA, QStringLiteral("1"));
}

void TestSettingsDialog::renameShowsOnEveryLedgerLine()
{
    setTitles({QStringLiteral("급여"), QStringLiteral("식비"), QStringLiteral("교통비")});
    const QString insertLine = QStringLiteral(
        "insert into ACNTBOOK (IDAY,JKYU,INMONY,OTMONY,SMMONY,JPNO,ETC,GCD2) values ('2009.03.07','x',0,1,0,:J,'',:C)");
    QVERIFY(m_f->exec(insertLine, {{QStringLiteral("J"), QStringLiteral("090307010101A")}, {QStringLiteral("C"), 2}}));
    QVERIFY(m_f->exec(insertLine, {{QStringLiteral("J"), QStringLiteral("090307020202A")}, {QStringLiteral("C"), 2}}));
    QVERIFY(m_f->exec(insertLine, {{QStringLiteral("J"), QStringLiteral("090307030303A")}, {QStringLiteral("C"), 3}}));

    whileOpen([&](TfInPut *dialog) {
        dialog->GrdAcunt->setCurrentIndex(dialog->qAcunt->index(1, 1));
        QCOMPARE(dialog->EdtAcunt->text(), QStringLiteral("식비"));
        dialog->EdtBtn->click();
        dialog->EdtAcunt->selectAll();
        typeText(dialog->EdtAcunt, QStringLiteral("외식비"));
        dialog->OkBtn2_0->click();
        // Still on the renamed title, in its place.
        QCOMPARE(dialog->qAcunt->currentRow(), 1);
        QCOMPARE(currentTitle(dialog), QStringLiteral("외식비"));
    });
    QVERIFY(m_f->boxes.shown.isEmpty());
    QCOMPARE(titleOfLine(QStringLiteral("090307010101A")), QStringLiteral("외식비"));
    QCOMPARE(titleOfLine(QStringLiteral("090307020202A")), QStringLiteral("외식비"));
    QCOMPARE(titleOfLine(QStringLiteral("090307030303A")), QStringLiteral("교통비"));
    QCOMPARE(m_f->value(QStringLiteral("select count(*) from ACCOUNT")).toInt(), 3);
}

void TestSettingsDialog::deletedCodeStaysWithItsLedgerLines()
{
    setTitles({QStringLiteral("급여"), QStringLiteral("식비"), QStringLiteral("교통비")});
    QVERIFY(m_f->exec(QStringLiteral("insert into ACNTBOOK (IDAY,JKYU,INMONY,OTMONY,SMMONY,JPNO,ETC,GCD2) "
                                     "values ('2009.03.07','bus',0,1,0,'090307010101A','',3)")));
    whileOpen([&](TfInPut *dialog) {
        dialog->GrdAcunt->setCurrentIndex(dialog->qAcunt->index(2, 1));
        m_f->boxes.answers = {MessageAnswer::Yes};
        dialog->DelBtn->click();
        QCOMPARE(dialog->qAcunt->rowCount(), 2);
        dialog->AppBtn->click();
        typeText(dialog->EdtAcunt, QStringLiteral("경조사비"));
        dialog->OkBtn2_0->click();
        QCOMPARE(currentTitle(dialog), QStringLiteral("경조사비"));
    });
    QCOMPARE(m_f->boxes.texts(), QStringList{QStringLiteral("자료를 정말 삭제하시겠습니까??")});
    // The new title has a code of its own: the line of the deleted one does
    // not take it over.
    QCOMPARE(m_f->value(QStringLiteral("select CD2 from ACCOUNT where GNAME=:G"),
                        {{QStringLiteral("G"), QStringLiteral("경조사비")}}).toInt(), 4);
    QCOMPARE(titleOfLine(QStringLiteral("090307010101A")), QString());
}

void TestSettingsDialog::failedInsertReportsAndBrowses()
{
    QVERIFY(m_f->exec(QStringLiteral("alter table ACCOUNT add constraint NO_BOOM check (GNAME <> 'boom')")));
    const int titles = m_f->value(QStringLiteral("select count(*) from ACCOUNT")).toInt();
    whileOpen([&](TfInPut *dialog) {
        dialog->AppBtn->click();
        typeText(dialog->EdtAcunt, QStringLiteral("boom"));
        dialog->OkBtn2_0->click();
        QCOMPARE(m_f->boxes.shown.size(), 1);
        QCOMPARE(m_f->boxes.shown[0].text, QStringLiteral("저장에 실패했습니다. 다시 시도해 주세요."));
        QCOMPARE(m_f->boxes.shown[0].caption, QStringLiteral("저장실패"));
        // Back to browsing over the list as it was.
        QVERIFY(dialog->GrdAcunt->isEnabled());
        QVERIFY(!dialog->OkBtn2_0->isEnabled());
        QCOMPARE(dialog->qAcunt->rowCount(), titles);
        QCOMPARE(dialog->EdtAcunt->text(), currentTitle(dialog));
    });
    QCOMPARE(m_f->value(QStringLiteral("select count(*) from ACCOUNT")).toInt(), titles);
}

void TestSettingsDialog::failedChangeReportsAndKeepsTheList_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("selected"); // the title shown afterwards
    QTest::newRow("rename") << false << QStringLiteral("수정에 실패했습니다. 다시 시도해 주세요.")
                            << QStringLiteral("수정실패") << QStringLiteral("B");
    // The list is read again as after a delete: the row after it is chosen.
    QTest::newRow("delete") << true << QStringLiteral("삭제에 실패했습니다. 다시 시도해 주세요.")
                            << QStringLiteral("삭제실패") << QStringLiteral("C");
}

void TestSettingsDialog::failedChangeReportsAndKeepsTheList()
{
    QFETCH(bool, deleting);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    QFETCH(QString, selected);
    setTitles({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // The engine refuses both changes of title B.
    QVERIFY(m_f->exec(QStringLiteral("alter table ACCOUNT add constraint NO_BOOM check (GNAME <> 'boom')")));
    QVERIFY(m_f->exec(QStringLiteral("create trigger KEEP_B for ACCOUNT before delete as declare x integer; "
                                     "begin if (old.CD2 = 2) then x = 1 / 0; end")));

    whileOpen([&](TfInPut *dialog) {
        dialog->GrdAcunt->setCurrentIndex(dialog->qAcunt->index(1, 1));
        if (deleting) {
            m_f->boxes.answers = {MessageAnswer::Yes};
            dialog->DelBtn->click();
        } else {
            dialog->EdtBtn->click();
            dialog->EdtAcunt->selectAll();
            typeText(dialog->EdtAcunt, QStringLiteral("boom"));
            dialog->OkBtn2_0->click();
        }
        const auto &shown = m_f->boxes.shown;
        QCOMPARE(shown.size(), deleting ? 2 : 1); // after the question of a delete
        QCOMPARE(shown.last().text, message);
        QCOMPARE(shown.last().caption, caption);
        // Browsing over the titles as they were, ready for another try.
        QVERIFY(dialog->GrdAcunt->isEnabled());
        QVERIFY(!dialog->OkBtn2_0->isEnabled());
        QCOMPARE(titlesListed(dialog), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        QCOMPARE(currentTitle(dialog), selected);
        QCOMPARE(dialog->EdtAcunt->text(), selected);
    });
    QCOMPARE(m_f->value(QStringLiteral("select GNAME from ACCOUNT where CD2=2")).toString(), QStringLiteral("B"));
}

void TestSettingsDialog::editAndDeleteOnEmptyListDoNothing()
{
    setTitles({});
    whileOpen([&](TfInPut *dialog) {
        EditMode = 0;
        dialog->EdtBtn->click();
        QCOMPARE(EditMode, 0);
        QVERIFY(dialog->GrdAcunt->isEnabled());
        QVERIFY(!dialog->OkBtn2_0->isEnabled());
        dialog->DelBtn->click();
    });
    QVERIFY(m_f->boxes.shown.isEmpty());
}

void TestSettingsDialog::deleteLeavesNeighbourSelected_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("selected"); // empty: the list is empty
    const QStringList three = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    QTest::newRow("last row: the one before") << three << 2 << QStringLiteral("B");
    QTest::newRow("middle row: the one after") << three << 1 << QStringLiteral("C");
    QTest::newRow("first row: the one after") << three << 0 << QStringLiteral("B");
    QTest::newRow("only row") << QStringList{QStringLiteral("A")} << 0 << QString();
}

void TestSettingsDialog::deleteLeavesNeighbourSelected()
{
    QFETCH(QStringList, titles);
    QFETCH(int, deleted);
    QFETCH(QString, selected);
    setTitles(titles);
    whileOpen([&](TfInPut *dialog) {
        dialog->GrdAcunt->setCurrentIndex(dialog->qAcunt->index(deleted, 1));
        m_f->boxes.answers = {MessageAnswer::Yes};
        dialog->DelBtn->click();
        QCOMPARE(dialog->qAcunt->rowCount(), titles.size() - 1);
        QCOMPARE(currentTitle(dialog), selected);
        if (!selected.isEmpty())
            QCOMPARE(dialog->GrdAcunt->currentIndex().row(), dialog->qAcunt->currentRow());
        QCOMPARE(QApplication::focusWidget(), dialog->GrdAcunt);
    });
    QCOMPARE(m_f->value(QStringLiteral("select count(*) from ACCOUNT")).toInt(), titles.size() - 1);
}

void TestSettingsDialog::refusedDatabaseToldInKorean()
{
    // A login the database knows nothing of: the engine refuses the titles'
    // read in its own words, which may also name the database file.
    WriteIniStr(QStringLiteral("Pelvaro.ini"), QStringLiteral("Database"), QStringLiteral("User"),
                QStringLiteral("NOBODY"));
    whileEntryDialogOpen(UserBtnClick, [](TfInPut *) {});

    const QStringList texts = m_f->boxes.texts();
    QCOMPARE(texts, QStringList{kDatabaseFaultText});
    QVERIFY(!fInPut);
}

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
