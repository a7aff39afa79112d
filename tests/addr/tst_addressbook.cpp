// The address book page of the list window on a database: docking and
// closing, the group filter and the name search, delete and where the list
// stands afterwards, the grid's keys, and the label print of the current
// contact through the settings file and the label plug-in's export.

#include "WindowSettle.h"
#include "AddrFixture.h"

#include "TrundLib.h"
#include "uInPut.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

namespace {

// Text of the confirmation box shown before a delete. The delete tests compare the shown boxes
// against it, so any change to the wording has to be made here as well.
const QString kAsk = QStringLiteral("자료를 정말 삭제하시겠습니까??");

// Sorted by name as the list shows them.
const QList<Contact> kFive = {
    {1, QStringLiteral("김철수"), QStringLiteral("가족"), QStringLiteral("135080"), QStringLiteral("서울 강남구 역삼동")},
    {2, QStringLiteral("이영희"), QStringLiteral("동창")},
    {3, QStringLiteral("O'Neil"), QStringLiteral("기타")},
    {4, QStringLiteral("김영수"), QStringLiteral("동창")},
    {5, QStringLiteral("박민"), QStringLiteral("가족")},
};
// The names of kFive in the order the list sorts them: the Latin name first, then the Hangul names
// in syllable order. Whole lists are compared against this, so a contact added to kFive needs its
// name added here in its sorted place.
const QStringList kFiveSorted = {QStringLiteral("O'Neil"), QStringLiteral("김영수"), QStringLiteral("김철수"),
                                 QStringLiteral("박민"), QStringLiteral("이영희")};

} // namespace

class TestAddressBook : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void docksOnceAndClosesBack();
    void groupFilterItems_data();
    void groupFilterItems();
    void filters_data();
    void filters();
    void searchReloadsOnEnterOrWhenCleared();
    void groupTypingIsLimited();
    void deleteStandsOnNeighbour_data();
    void deleteStandsOnNeighbour();
    void deleteAnsweredNoOrEmptyDoesNothing();
    void gridKeys_data();
    void gridKeys();
    void labelPrint_data();
    void labelPrint();
    void labelPrintPlacedOnMaximisedWindow();
    void labelPrintWithoutPlugin();

private:
    // Made fresh in init and dropped in cleanup, so each test starts from its own fixture and its
    // own database.
    std::unique_ptr<AddrFixture> m_fx;
};

void TestAddressBook::init()
{
    m_fx = std::make_unique<AddrFixture>();
    // If the fixture could not set itself up, the test stops here instead of running against a
    // half-made state.
    QVERIFY(m_fx->ready());
}

void TestAddressBook::cleanup()
{
    // The checks after the reset require that neither the list window nor the entry dialog
    // outlives the fixture. A test that leaves either one behind fails here.
    m_fx.reset();
    QVERIFY(!fSubunt);
    QVERIFY(!fInPut);
}

void TestAddressBook::docksOnceAndClosesBack()
{
    QVERIFY(m_fx->insertContacts(kFive));
    TfSubunt *window = m_fx->openAddressBook();
    QVERIFY(window);
    QCOMPARE(window->parentWidget(), fmain->PnlCenter);
    // Page 1 of the stacked pages is the address book. The status text, the disabled quit button,
    // the hidden user button and the look of the two page buttons are each checked so that closing
    // can be shown to undo every one of them.
    QCOMPARE(window->nPage->currentIndex(), 1);
    QCOMPARE(fmain->msgBar->panelText(0), QStringLiteral("주소록"));
    QVERIFY(!fmain->QuitBtn->isEnabled());
    QVERIFY(fmain->UserBtn->isHidden());
    QVERIFY(fmain->hAcuntBtn->autoRaise());
    QVERIFY(!fmain->hAddrBtn->autoRaise());

    // Loaded on show with every group, the grid at the left below the panel.
    QCOMPARE(AddrFixture::names(*window->THAddr), kFiveSorted);
    // Row 2 in sorted order is the only contact with a postal code. It is stored as six digits and
    // shown with a dash after the third. Row 1 has no code and shows an empty text, not a lone
    // dash.
    QCOMPARE(window->THAddr->text(2, QStringLiteral("PostNo")), QStringLiteral("135-080"));
    QCOMPARE(window->THAddr->text(1, QStringLiteral("PostNo")), QString());
    // The main window is resized before the geometry checks, so the docked window, which must fill
    // the centre panel, is measured at a known size.
    fmain->resize(1100, 800);
    QCOMPARE(window->geometry(), fmain->PnlCenter->rect());
    // The grid sits 29 pixels down, below the search panel, has a fixed width of 962 and takes the
    // rest of the window's height.
    QCOMPARE(window->GdAddr->geometry(), QRect(0, 29, 962, window->height() - 29));
    // The exit button keeps a fixed distance from the right edge, 43 pixels when the platform
    // check holds and 37 otherwise, so it follows the width set above.
    QCOMPARE(window->ExitBtn1->x(), window->width() - (IsVistaOr7() ? 43 : 37));

    // Neither button opens another list window meanwhile.
    hAcuntBtnClick();
    // Both page buttons are pressed while the list is open. The same window must remain the only
    // one docked, and it must stay on the address book page.
    hAddrBtnClick();
    QCOMPARE(fSubunt, window);
    QCOMPARE(fmain->PnlCenter->findChildren<TfSubunt *>().size(), 1);
    QCOMPARE(window->nPage->currentIndex(), 1);

    // Closing through the exit button must undo what docking did. The global window pointer
    // becomes null, the quit and user buttons come back, and the page button's look and the status
    // text return to the other page's.
    window->ExitBtn1->click();
    QVERIFY(!fSubunt);
    QVERIFY(fmain->QuitBtn->isEnabled());
    QVERIFY(!fmain->UserBtn->isHidden());
    QVERIFY(!fmain->hAcuntBtn->autoRaise());
    QCOMPARE(fmain->msgBar->panelText(0), QStringLiteral("가계부"));
    // No step of docking, loading or closing may show a message box.
    QVERIFY(m_fx->boxes().shown.isEmpty());
}

void TestAddressBook::groupFilterItems_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QStringList>("items");

    // With nothing stored, the filter holds the all-groups item followed by the three default
    // groups. With a stored setting, empty parts before, between or after separators are dropped.
    // A stored empty setting leaves only the all-groups item and brings no defaults back.
    QTest::newRow("no setting") << false << QString()
                                << QStringList{"전체", "가족", "동창", "기타"};
    QTest::newRow("empty parts skipped") << true << QStringLiteral(";회사;;친구;")
                                         << QStringList{"전체", "회사", "친구"};
    QTest::newRow("empty setting") << true << QString() << QStringList{"전체"};
}

void TestAddressBook::groupFilterItems()
{
    QFETCH(bool, stored);
    QFETCH(QString, groups);
    QFETCH(QStringList, items);
    if (stored)
        m_fx->setGroups(groups);

    TfSubunt *window = m_fx->openAddressBook();
    QStringList shown;
    for (int i = 0; i < window->NmGbn->count(); ++i)
        shown << window->NmGbn->itemText(i);
    QCOMPARE(shown, items);
    // Whatever the groups, the filter opens on the all-groups item at index 0.
    QCOMPARE(window->NmGbn->currentIndex(), 0);
    QCOMPARE(window->NmGbn->currentText(), QStringLiteral("전체"));
}

void TestAddressBook::filters_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("listed");

    // A search of blanks counts as none. The search matches any part of the name, and an
    // apostrophe is searched as typed. Search and group combine. A typed group that is not an
    // item, or one longer than any stored group, is still used as an exact group and lists nobody.
    // A 30-syllable search lists nobody instead of failing.
    QTest::newRow("everyone") << QString() << QStringLiteral("전체") << kFiveSorted;
    QTest::newRow("blanks are no search") << QStringLiteral("  ") << QStringLiteral("전체") << kFiveSorted;
    QTest::newRow("part of the name") << QStringLiteral("김") << QStringLiteral("전체")
                                      << QStringList{"김영수", "김철수"};
    QTest::newRow("apostrophe") << QStringLiteral("'N") << QStringLiteral("전체") << QStringList{"O'Neil"};
    QTest::newRow("search and group") << QStringLiteral("영") << QStringLiteral("동창")
                                      << QStringList{"김영수", "이영희"};
    QTest::newRow("group") << QString() << QStringLiteral("가족") << QStringList{"김철수", "박민"};
    QTest::newRow("typed group that is no item") << QString() << QStringLiteral("친구") << QStringList{};
    QTest::newRow("group longer than any stored") << QString() << QStringLiteral("오래된거래처모임") << QStringList{};
    QTest::newRow("search longer than any name") << QString(30, u'가') << QStringLiteral("전체") << QStringList{};
}

void TestAddressBook::filters()
{
    QFETCH(QString, search);
    QFETCH(QString, group);
    QFETCH(QStringList, listed);
    QVERIFY(m_fx->insertContacts(kFive));
    TfSubunt *window = m_fx->openAddressBook();

    // Search and group are set without a reload. The search button then reloads using both, and no
    // box may appear even for the over-long inputs.
    window->SkName->setText(search);
    window->NmGbn->setEditText(group);
    window->SeekBtn->click();
    QCOMPARE(AddrFixture::names(*window->THAddr), listed);
    QVERIFY(m_fx->boxes().shown.isEmpty());
}

void TestAddressBook::searchReloadsOnEnterOrWhenCleared()
{
    QVERIFY(m_fx->insertContacts(kFive));
    TfSubunt *window = m_fx->openAddressBook();
    fmain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fmain));

    // Typing alone does not reload; Enter does, and goes on to the grid.
    window->SkName->setFocus();
    // Setting the text alone leaves all five rows, because the search only takes effect on Enter.
    window->SkName->setText(QStringLiteral("김"));
    QCOMPARE(window->THAddr->rowCount(), 5);
    QTest::keyClick(window->SkName, Qt::Key_Return);
    QCOMPARE(AddrFixture::names(*window->THAddr), (QStringList{"김영수", "김철수"}));
    // Enter both reloads with the search and moves focus to the grid. The main window is made
    // active first so that this focus check means something.
    QVERIFY(window->GdAddr->hasFocus());

    // Clearing the search shows everyone again at once.
    window->SkName->setText(QStringLiteral(" "));
    QCOMPARE(window->THAddr->rowCount(), 5);

    // A pick in the group filter reloads at once.
    window->NmGbn->setCurrentIndex(window->NmGbn->findText(QStringLiteral("동창")));
    QCOMPARE(AddrFixture::names(*window->THAddr), (QStringList{"김영수", "이영희"}));
}

void TestAddressBook::groupTypingIsLimited()
{
    m_fx->setGroups(QStringLiteral("가족;거래처들"));
    TfSubunt *window = m_fx->openAddressBook();
    QLineEdit *typed = window->NmGbn->lineEdit();
    // The edit is emptied first so that only typed text counts. Six letters are typed and four are
    // kept, so typing stops at four characters of this width.
    typed->clear();
    QTest::keyClicks(typed, QStringLiteral("abcdef"));
    QCOMPARE(window->NmGbn->currentText(), QStringLiteral("abcd"));

    // A group longer than what can be typed is still picked whole.
    window->NmGbn->setCurrentIndex(2);
    QCOMPARE(window->NmGbn->currentText(), QStringLiteral("거래처들"));
    QTest::keyClick(typed, Qt::Key_Backspace);
    QCOMPARE(window->NmGbn->currentText(), QStringLiteral("거래처"));
}

void TestAddressBook::deleteStandsOnNeighbour_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("standsOn");

    // The contacts have keys 10, 20 and 30, and count takes the first count of them. Deleting the
    // first or the middle row stands on the next one, and deleting the last stands on the one
    // before. Deleting the only row leaves an empty list, whose current row reads as an empty
    // name.
    QTest::newRow("first") << 3 << 0 << QStringList{"나", "다"} << "나";
    QTest::newRow("middle") << 3 << 1 << QStringList{"가", "다"} << "다";
    QTest::newRow("last") << 3 << 2 << QStringList{"가", "나"} << "나";
    QTest::newRow("only") << 1 << 0 << QStringList{} << "";
}

void TestAddressBook::deleteStandsOnNeighbour()
{
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(QStringList, left);
    QFETCH(QString, standsOn);
    const QList<Contact> three = {{10, QStringLiteral("가")}, {20, QStringLiteral("나")}, {30, QStringLiteral("다")}};
    QVERIFY(m_fx->insertContacts(three.mid(0, count)));
    TfSubunt *window = m_fx->openAddressBook();
    window->THAddr->setCurrentRow(current);

    // One Yes is queued for the confirmation. The box must be shown exactly once with the delete
    // question, and the table must lose exactly one row.
    m_fx->boxes().answers = {MessageAnswer::Yes};
    window->DelBtn1->click();
    QCOMPARE(m_fx->boxes().texts(), QStringList{kAsk});
    QCOMPARE(AddrFixture::names(*window->THAddr), left);
    const int row = window->THAddr->currentRow();
    QCOMPARE(window->THAddr->text(row, QStringLiteral("SANGHO")), standsOn);
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from CUSTOMER")).toInt(), count - 1);
}

void TestAddressBook::deleteAnsweredNoOrEmptyDoesNothing()
{
    // On an empty list the delete asks nothing at all, so no box is shown.
    TfSubunt *window = m_fx->openAddressBook();
    window->DelBtn1Click();
    QVERIFY(m_fx->boxes().shown.isEmpty());
    window->close();

    QVERIFY(m_fx->insertContacts(kFive));
    window = m_fx->openAddressBook();
    // Row 3 is made current so that, after the No, the check that it is still row 3 shows the
    // answer neither reloaded nor moved the list.
    window->THAddr->setCurrentRow(3);
    m_fx->boxes().answers = {MessageAnswer::No};
    window->DelBtn1Click();
    QCOMPARE(m_fx->boxes().texts(), QStringList{kAsk});
    QCOMPARE(window->THAddr->rowCount(), 5);
    QCOMPARE(window->THAddr->currentRow(), 3);
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from CUSTOMER")).toInt(), 5);
}

void TestAddressBook::gridKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("editMode"); // of the dialog opened; -1 for none
    QTest::addColumn<bool>("asks");

    // F2 opens the entry dialog for a new contact (mode 1), and F3 or Enter open it for editing
    // (mode 2). Delete only asks, and Insert does nothing. No answer is queued in any row, and
    // every case must end with all five rows still listed.
    QTest::newRow("F2 new") << int(Qt::Key_F2) << 1 << false;
    QTest::newRow("F3 edit") << int(Qt::Key_F3) << 2 << false;
    QTest::newRow("Enter edit") << int(Qt::Key_Return) << 2 << false;
    QTest::newRow("Delete asks") << int(Qt::Key_Delete) << -1 << true;
    QTest::newRow("Insert nothing") << int(Qt::Key_Insert) << -1 << false;
}

void TestAddressBook::gridKeys()
{
    QFETCH(int, key);
    QFETCH(int, editMode);
    QFETCH(bool, asks);
    QVERIFY(m_fx->insertContacts(kFive));
    TfSubunt *window = m_fx->openAddressBook();
    window->THAddr->setCurrentRow(2);

    int seenMode = -1;
    int seenPage = -1;
    // The closer sees each modal as it opens. Only for the entry dialog does it record the global
    // edit mode and the dialog's page, which must be page 1, the contact page.
    ModalCloser closer([&](QWidget *modal) {
        if (modal == fInPut) {
            seenMode = EditMode;
            seenPage = fInPut->nPage->currentIndex();
        }
    });
    // The key goes to the grid widget itself, with row 2 current so that the edit keys have a
    // contact to open.
    QTest::keyClick(window->GdAddr, Qt::Key(key));
    QCOMPARE(seenMode, editMode);
    if (editMode >= 0)
        QCOMPARE(seenPage, 1);
    QCOMPARE(m_fx->boxes().texts(), asks ? QStringList{kAsk} : QStringList{});
    QCOMPARE(window->THAddr->rowCount(), 5);
}

void TestAddressBook::labelPrint_data()
{
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("post");

    // One row has a code and an address, the other has neither. The empty row checks that empty
    // fields are written as empty keys rather than left out of the file.
    QTest::newRow("whole contact") << "135080" << QStringLiteral("서울 강남구 역삼동 1") << "135-080";
    QTest::newRow("no postal code, no address") << "" << "" << "";
}

void TestAddressBook::labelPrint()
{
    QFETCH(QString, zip);
    QFETCH(QString, address);
    QFETCH(QString, post);
    QVERIFY(AddrFixture::installProbe());
    // The two contacts sort with the first one listed first, so row 1, made current below, is the
    // second one, whose code and address come from the data row. The first contact's other address
    // must not reach the label.
    QVERIFY(m_fx->insertContacts({{1, QStringLiteral("가나"), QStringLiteral("가족"), "", QStringLiteral("딴 곳")},
                                  {2, QStringLiteral("홍길동"), QStringLiteral("가족"), zip, address}}));
    IniFile ini(programFile(QStringLiteral("Pelvaro.ini")));
    // A company name and a font are written beforehand. After printing, the name key must be
    // emptied and the font key left as it was.
    QVERIFY(ini.write(QStringLiteral("Prentor"), QStringLiteral("DmSangHo"), QStringLiteral("예전 회사")));
    QVERIFY(ini.write(QStringLiteral("Prentor"), QStringLiteral("DmFont"), QStringLiteral("바탕,12")));
    TfSubunt *window = m_fx->openAddressBook();
    // A known main-window geometry, so that the label dialog's position can be worked out below.
    fmain->setGeometry(100, 50, 970, 700);
    window->THAddr->setCurrentRow(1);

    window->DmBtn->click();

    // Reads with "-" as the fallback, so a key missing from the file shows as "-" and can be told
    // apart from a key written empty.
    const auto key = [&](const char *name) { return ini.read(QStringLiteral("Prentor"), QString::fromLatin1(name), "-"); };
    QCOMPARE(key("DmAddr"), address);
    QCOMPARE(key("DmSangHo"), QString());
    QCOMPARE(key("DmName"), QStringLiteral("홍길동"));
    QCOMPARE(key("DmPost"), post);
    QCOMPARE(key("DmFont"), QStringLiteral("바탕,12"));

    // Centred by 475 x 350; the file's bare name as a counted constant; the
    // keys were there when the dialog read them.
    const QStringList log = AddrFixture::probeLog();
    QVERIFY(!log.isEmpty());
    // The first logged call gives top, then left: 50 + (700 - 350) / 2 = 225 and 100 + (970 - 475)
    // / 2 = 100 + 247, with the half dropped. The 11 is the length of the bare settings file name
    // that follows it.
    QCOMPARE(log.first(), QStringLiteral("dPrtdll %1 %2 -1 11 Pelvaro.ini zero-ended").arg(50 + 175).arg(100 + 247));
    // The probe logs the keys as it found them in the file, which shows they were written before
    // the library was called.
    QVERIFY(log.contains(QStringLiteral("ini DmName=홍길동")));
    QVERIFY(log.contains(QStringLiteral("ini DmPost=") + post));
    QVERIFY(m_fx->boxes().shown.isEmpty());
}

void TestAddressBook::labelPrintPlacedOnMaximisedWindow()
{
    QVERIFY(AddrFixture::installProbe());
    QVERIFY(m_fx->insertContacts({{1, QStringLiteral("가나")}}));
    TfSubunt *window = m_fx->openAddressBook();
    // Once maximised, the window's top-left is read after it settles. The label dialog is then
    // placed 157 pixels down and 245 across from it.
    QVERIFY(maximiseAndSettle(fmain));
    const QPoint corner = fmain->geometry().topLeft();
    window->DmBtnClick();
    QVERIFY(!AddrFixture::probeLog().isEmpty());
    QVERIFY(AddrFixture::probeLog().first().startsWith(
        QStringLiteral("dPrtdll %1 %2 ").arg(corner.y() + 157).arg(corner.x() + 245)));
}

void TestAddressBook::labelPrintWithoutPlugin()
{
    // An empty address book writes nothing and loads nothing.
    TfSubunt *window = m_fx->openAddressBook();
    // With no contact to print, the click neither writes the settings file nor loads the library,
    // so no beep and no box appear.
    window->DmBtnClick();
    QVERIFY(!QFile::exists(programFile(QStringLiteral("Pelvaro.ini"))));
    QVERIFY(m_fx->beeps().beeps.isEmpty());
    QVERIFY(m_fx->boxes().shown.isEmpty());
    window->close();

    // Without the library the contact is handed over all the same, then
    // the missing library is reported.
    QVERIFY(m_fx->insertContacts({{1, QStringLiteral("가나")}}));
    window = m_fx->openAddressBook();
    window->DmBtnClick();
    // Without the library the name is still written to the settings file first. A beep of 750 and
    // 25 and a box naming the missing library follow, and the list window stays docked and
    // visible.
    QCOMPARE(IniFile(programFile(QStringLiteral("Pelvaro.ini"))).read(QStringLiteral("Prentor"), QStringLiteral("DmName")),
             QStringLiteral("가나"));
    QCOMPARE(m_fx->beeps().beeps, (QList<QPair<int, int>>{{750, 25}}));
    QCOMPARE(m_fx->boxes().texts(),
             QStringList{QStringLiteral("Prentor.so 파일에 문제가 있거나 Dll 파일을 찾을 수 없습니다")});
    QVERIFY(fSubunt == window && window->isVisible());
}

QTEST_MAIN(TestAddressBook)
#include "tst_addressbook.moc"
