// The contact page of the entry dialog, opened from the address book on a
// database: what it starts with, where it stands, the saves of new and
// edited contacts in their stored forms, the refusals and failures, the
// Enter walk and the phone keys, the postal-code search and the special
// characters in the memo.

#include "KoreanText.h"
#include "WindowSettle.h"
#include "AddrFixture.h"

#include "ByteLimitedLineEdit.h"
#include "EntryDialogDriver.h"
#include "InputFixture.h"
#include "MaskEdit.h"
#include "PlatformInfo.h"
#include "TrundLib.h"
#include "Utilities.h"
#include "uInPut.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

namespace {

// One contact row as read back by stored(), with one field per column in the order of its select.
struct Stored {
    QString group, name, tel, mobile, address, other, zip, tag, memo;
};

// The item texts of a combo box in order, for comparing the groups the dialog offers.
QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

class TestContactDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newContactOpensAndSaves();
    void blankCodeStaysBlank();
    void placedOnMaximisedWindow();
    void startGroup_data();
    void startGroup();
    void editShowsStoredFormsAndKeepsKey();
    void editOnEmptyBookDoesNothing();
    void blankNameIsRefused();
    void groupAndPhonesKeptToTheirColumns();
    void memoLinesShowAndStoreWithCrLf_data();
    void memoLinesShowAndStoreWithCrLf();
    void refusedDatabaseToldInKorean();
    void failedSaves_data();
    void failedSaves();
    void enterWalksAndPhonesTakeDigits();
    void postalSearch_data();
    void postalSearch();
    void specialCharactersInMemo();

private:
    // Runs command, which opens the dialog modally; body drives the dialog
    // while it is up and active, and the dialog is closed if body left it open.
    void whileOpen(const std::function<void()> &command, const std::function<void(TfInPut *)> &body);
    // Reads the contact with key mcd back from the database. Returns all-empty fields when no such
    // row exists.
    Stored stored(int mcd);

    std::unique_ptr<AddrFixture> m_fx;
    // Set by whileOpen to whether body got to run. Each test checks it, so a dialog that never
    // opened cannot pass without notice.
    bool m_bodyRan = false;
};

void TestContactDialog::init()
{
    m_fx = std::make_unique<AddrFixture>();
    QVERIFY(m_fx->ready());
}

void TestContactDialog::cleanup()
{
    m_fx.reset();
    QVERIFY(!fInPut);
    QVERIFY(!fSubunt);
}

void TestContactDialog::whileOpen(const std::function<void()> &command, const std::function<void(TfInPut *)> &body)
{
    m_bodyRan = whileEntryDialogOpen(command, body);
}

Stored TestContactDialog::stored(int mcd)
{
    // Bound by name to the contact's key. The nine columns are listed in the same order as the
    // fields array below.
    QSqlQuery query = dMf->openQTmp(
        QStringLiteral("select GUBN,SANGHO,MTEL,MFAX,ADDR,EMAIL,ZIP,TAG,MMEMO from CUSTOMER where MCD=:MCD"),
        {{QStringLiteral("MCD"), mcd}});
    if (!query.next())
        return {};
    Stored s;
    // Pointers in the select's column order. A change to the select or to Stored needs this array
    // and the loop count of nine changed along with it.
    QString *fields[] = {&s.group, &s.name, &s.tel, &s.mobile, &s.address, &s.other, &s.zip, &s.tag, &s.memo};
    for (int i = 0; i < 9; ++i)
        *fields[i] = query.value(i).toString();
    return s;
}

void TestContactDialog::newContactOpensAndSaves()
{
    // The keys 7 and 3 are inserted out of order, so the new key can be shown to follow the
    // largest key rather than the last one inserted or the row count.
    QVERIFY(m_fx->insertContacts({{7, QStringLiteral("가가")}, {3, QStringLiteral("하하")}}));
    TfSubunt *window = m_fx->openAddressBook();
    fmain->setGeometry(100, 50, 970, 700);

    whileOpen([window] { window->AppBtn1->click(); }, [&](TfInPut *d) {
        QCOMPARE(EditMode, 1);
        QCOMPARE(d->nPage->currentIndex(), 1);
        // Mode 1 is a new contact. The dialog opens on page 1, the contact page, with its title
        // centred in 35 places.
        QCOMPARE(d->TopTitle->text(), CenterText(QStringLiteral("명함내용 등록"), 35));
        // Centred by its designed 458 x 350 area; the caption height taken off.
        QCOMPARE(d->geometry().topLeft(), QPoint(100 + 256, 50 + 175));
        // The height is 300 less the platform's caption height, not the 350 used for centring.
        QCOMPARE(d->size(), QSize(458, 300 - PlatformInfo::captionHeight()));
        QCOMPARE(comboItems(d->nGubn), (QStringList{"가족", "동창", "기타"}));
        QCOMPARE(d->nGubn->currentText(), QStringLiteral("가족"));
        // An empty code shows as blanks on both sides of the mask's dash.
        QCOMPARE(d->nZip->maskedText(), QStringLiteral("   -   "));
        QCOMPARE(QApplication::focusWidget(), d->nName);

        d->nGubn->setCurrentIndex(1);
        d->nName->setText(QStringLiteral("홍길동"));
        d->nfax->setText(QStringLiteral("010-1234-5678"));
        d->nAddr->setText(QStringLiteral("서울 강남구 역삼동 1"));
        d->nZip->setMaskedText(QStringLiteral("135-080"));
        d->nEtc->setText(QStringLiteral("회사"));
        d->nMemo->setPlainText(QStringLiteral("첫 줄\n둘째 줄"));
        d->OkBtn1->click();
        QVERIFY(!d->isVisible());
    });
    QVERIFY(m_bodyRan);

    // The next key above the largest; phones and postal code in their
    // stored forms (an empty phone as four blanks).
    QCOMPARE(KeyB, QStringLiteral("8"));
    const Stored s = stored(8);
    QCOMPARE(s.group, QStringLiteral("동창"));
    QCOMPARE(s.name, QStringLiteral("홍길동"));
    // The mobile number typed with dashes is stored with its area code in parentheses,
    // right-aligned in four places. The empty telephone is stored as four blanks, the code as six
    // digits without the dash, the tag as C, and the memo's line ends as CR LF.
    QCOMPARE(s.mobile, QStringLiteral("( 010)1234-5678"));
    QCOMPARE(s.tel, QStringLiteral("    "));
    QCOMPARE(s.address, QStringLiteral("서울 강남구 역삼동 1"));
    QCOMPARE(s.zip, QStringLiteral("135080"));
    QCOMPARE(s.other, QStringLiteral("회사"));
    QCOMPARE(s.tag, QStringLiteral("C"));
    QCOMPARE(s.memo, QStringLiteral("첫 줄\r\n둘째 줄"));

    // Reloaded and standing on it.
    QCOMPARE(AddrFixture::names(*window->THAddr), (QStringList{"가가", "하하", "홍길동"}));
    QCOMPARE(AddrFixture::currentKey(*window->THAddr), QStringLiteral("8"));
    QCOMPARE(window->THAddr->text(2, QStringLiteral("PostNo")), QStringLiteral("135-080"));
    QVERIFY(m_fx->boxes().shown.isEmpty());
}

void TestContactDialog::blankCodeStaysBlank()
{
    TfSubunt *window = m_fx->openAddressBook();
    whileOpen([window] { window->AppBtn1Click(); }, [](TfInPut *d) {
        d->nName->setText(QStringLiteral("첫사람"));
        d->OkBtn1Click();
    });
    QVERIFY(m_bodyRan);
    // On an empty table the first key is 1.
    QCOMPARE(KeyB, QStringLiteral("1"));
    // An empty mask is stored as an empty code, not as blanks, and the list shows it empty.
    QCOMPARE(stored(1).zip, QString());
    QCOMPARE(window->THAddr->text(0, QStringLiteral("PostNo")), QString());

    // Edited and saved again, the code shows blank and stays empty.
    QString shown;
    whileOpen([window] { window->EditBtn1Click(); }, [&](TfInPut *d) {
        // The edit dialog reads the empty stored code back as a blank mask, and saving again
        // writes it empty again.
        shown = d->nZip->maskedText();
        d->OkBtn1Click();
    });
    QVERIFY(m_bodyRan);
    QCOMPARE(shown, QStringLiteral("   -   "));
    QCOMPARE(stored(1).zip, QString());
    QVERIFY(m_fx->boxes().shown.isEmpty());
}

void TestContactDialog::placedOnMaximisedWindow()
{
    TfSubunt *window = m_fx->openAddressBook();
    QVERIFY(maximiseAndSettle(fmain));
    const QPoint corner = fmain->geometry().topLeft();
    QPoint at;
    whileOpen([window] { window->AppBtn1Click(); }, [&](TfInPut *d) { at = d->pos(); });
    QVERIFY(m_bodyRan);
    // Maximised, the dialog is placed 254 pixels across and 157 down from the window's top-left.
    QCOMPARE(at, corner + QPoint(254, 157));
}

void TestContactDialog::startGroup_data()
{
    QTest::addColumn<QString>("groups");  // the settings' text; "-" for none stored
    QTest::addColumn<QString>("filter");  // the address book's group filter
    QTest::addColumn<QString>("start");

    // With no setting, the default groups apply. The all-groups filter opens the dialog on the
    // first group, and a group filter opens it on that group, even a typed group that is not an
    // item. With no groups at all, the group starts empty.
    QTest::newRow("all groups: the first") << "-" << QStringLiteral("전체") << QStringLiteral("가족");
    QTest::newRow("filtered: that group") << "-" << QStringLiteral("동창") << QStringLiteral("동창");
    QTest::newRow("typed filter") << "-" << QStringLiteral("친구") << QStringLiteral("친구");
    QTest::newRow("no groups") << "" << QStringLiteral("전체") << QString();
}

void TestContactDialog::startGroup()
{
    QFETCH(QString, groups);
    QFETCH(QString, filter);
    QFETCH(QString, start);
    if (groups != QStringLiteral("-"))
        m_fx->setGroups(groups);
    TfSubunt *window = m_fx->openAddressBook();
    window->NmGbn->setEditText(filter);

    // Starts with a marker, so a dialog that never opened cannot match an expected empty group.
    QString shown = QStringLiteral("(not opened)");
    whileOpen([window] { window->AppBtn1Click(); }, [&](TfInPut *d) { shown = d->nGubn->currentText(); });
    QCOMPARE(shown, start);
}

void TestContactDialog::editShowsStoredFormsAndKeepsKey()
{
    // Key 5, a group that is not among the defaults, and phone values already in their stored
    // forms.
    Contact c{5, QStringLiteral("홍길동"), QStringLiteral("옛모"), QStringLiteral("135080"),
              QStringLiteral("서울 강남구")};
    c.mobile = QStringLiteral("( 010)1234-5678");
    c.tel = QStringLiteral("    ");
    c.other = QStringLiteral("기타내용");
    c.memo = QStringLiteral("메모");
    QVERIFY(m_fx->insertContacts({{2, QStringLiteral("가가")}, c}));
    TfSubunt *window = m_fx->openAddressBook();
    // After sorting, row 1 is the contact with key 5.
    window->THAddr->setCurrentRow(1);

    whileOpen([window] { window->EditBtn1->click(); }, [&](TfInPut *d) {
        QCOMPARE(EditMode, 2);
        QCOMPARE(d->TopTitle->text(), CenterText(QStringLiteral("명함내용 수정"), 35));
        QCOMPARE(d->nName->text(), QStringLiteral("홍길동"));
        // Stored forms are turned back for editing: the parenthesised mobile shows with dashes,
        // and the four-blank telephone shows as three blanks.
        QCOMPARE(d->nfax->text(), QStringLiteral("010-1234-5678"));
        QCOMPARE(d->nTel->text(), QStringLiteral("   "));
        QCOMPARE(d->nZip->maskedText(), QStringLiteral("135-080"));
        QCOMPARE(d->nAddr->text(), QStringLiteral("서울 강남구"));
        QCOMPARE(d->nEtc->text(), QStringLiteral("기타내용"));
        QCOMPARE(d->nMemo->toPlainText(), QStringLiteral("메모"));
        // A group no longer among the groups is kept.
        QCOMPARE(d->nGubn->currentText(), QStringLiteral("옛모"));
        // The name's cursor stands at its end, after three syllables, with nothing selected, so
        // typing adds to the name instead of replacing it.
        QCOMPARE(d->nName->cursorPosition(), 3);
        QVERIFY(!d->nName->hasSelectedText());

        d->nName->setText(QStringLiteral("홍길순"));
        d->OkBtn1Click();
    });
    QVERIFY(m_bodyRan);

    // KeyA and KeyB both hold 5, so an edit keeps the contact's key. The row count of two shows
    // the row was updated in place rather than added.
    QCOMPARE(KeyA, QStringLiteral("5"));
    QCOMPARE(KeyB, QStringLiteral("5"));
    const Stored s = stored(5);
    QCOMPARE(s.name, QStringLiteral("홍길순"));
    QCOMPARE(s.group, QStringLiteral("옛모"));
    QCOMPARE(s.mobile, QStringLiteral("( 010)1234-5678"));
    QCOMPARE(s.tel, QStringLiteral("    "));
    QCOMPARE(s.zip, QStringLiteral("135080"));
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from CUSTOMER")).toInt(), 2);
    QCOMPARE(AddrFixture::currentKey(*window->THAddr), QStringLiteral("5"));
    QVERIFY(m_fx->boxes().shown.isEmpty());
}

void TestContactDialog::editOnEmptyBookDoesNothing()
{
    TfSubunt *window = m_fx->openAddressBook();
    // The closer counts every modal that opens. Neither the edit button nor F3 may open one on an
    // empty list.
    ModalCloser closer;
    window->EditBtn1Click();
    QTest::keyClick(window->GdAddr, Qt::Key_F3);
    QCOMPARE(closer.count, 0);
    QVERIFY(!fInPut);
}

void TestContactDialog::blankNameIsRefused()
{
    TfSubunt *window = m_fx->openAddressBook();
    whileOpen([window] { window->AppBtn1Click(); }, [&](TfInPut *d) {
        // A name of blanks only counts as empty. Focus is put on another field first, so the check
        // after the refusal shows the focus is left where it was.
        d->nName->setText(QStringLiteral("   "));
        d->nEtc->setFocus();
        d->OkBtn1->click();
        QCOMPARE(m_fx->boxes().texts(), QStringList{QStringLiteral("성명이 입력되지 않았습니다.")});
        QVERIFY(d->isVisible());
        QCOMPARE(QApplication::focusWidget(), d->nEtc);
    });
    QVERIFY(m_bodyRan);
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from CUSTOMER")).toInt(), 0);
}

void TestContactDialog::groupAndPhonesKeptToTheirColumns()
{
    // A group of the settings wider than the column (three syllables are
    // six bytes of the code page, though only three characters).
    m_fx->setGroups(QStringLiteral("친구들;가족"));
    TfSubunt *window = m_fx->openAddressBook();

    whileOpen([window] { window->AppBtn1Click(); }, [&](TfInPut *d) {
        // Shown as the starting group, the six-byte group is cut to its first two syllables. Text
        // typed after selecting all is cut the same way.
        QCOMPARE(d->nGubn->currentText(), QStringLiteral("친구"));
        d->nGubn->setFocus();
        QWidget *group = QApplication::focusWidget();
        QVERIFY(group);
        QTest::keyClick(group, Qt::Key_A, Qt::ControlModifier);
        typeText(group, QStringLiteral("가족모임"));
        QCOMPARE(d->nGubn->currentText(), QStringLiteral("가족"));

        d->nName->setText(QStringLiteral("다다"));
        d->nfax->setFocus();
        QCOMPARE(QApplication::focusWidget(), d->nfax);
        // Typing stops at the longest number that fits, eight digits after the area code, so the
        // trailing digits are dropped.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("010-12345-67890"));
        QCOMPARE(d->nfax->text(), QStringLiteral("010-12345-678"));
        d->nTel->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("02-1234-56789"));
        QCOMPARE(d->nTel->text(), QStringLiteral("02-1234-5678"));
        d->OkBtn1Click();
        QVERIFY(!d->isVisible());
    });
    QVERIFY(m_bodyRan);

    // Saved, no failure: everything fits its column.
    QVERIFY(m_fx->boxes().shown.isEmpty());
    QCOMPARE(KeyB, QStringLiteral("1"));
    const Stored s = stored(1);
    QCOMPARE(s.group, QStringLiteral("가족"));
    QCOMPARE(s.mobile, QStringLiteral("( 010)1234-5678"));
    // The two-digit area code is right-aligned in four places. The eight digits after the area
    // code are stored regrouped as four and four, whatever the typed split was.
    QCOMPARE(s.tel, QStringLiteral("(  02)1234-5678"));
}

void TestContactDialog::memoLinesShowAndStoreWithCrLf_data()
{
    QTest::addColumn<QString>("stored");
    // A stored CR LF, a bare LF and a lone CR must each show as two lines, and each is stored back
    // as CR LF on save.
    QTest::newRow("CR LF") << QStringLiteral("첫 줄\r\n둘째 줄");
    QTest::newRow("LF of an older save") << QStringLiteral("첫 줄\n둘째 줄");
    QTest::newRow("lone CR") << QStringLiteral("첫 줄\r둘째 줄");
}

void TestContactDialog::memoLinesShowAndStoreWithCrLf()
{
    QFETCH(QString, stored);
    Contact c{5, QStringLiteral("홍길동")};
    c.memo = stored;
    QVERIFY(m_fx->insertContacts({c}));
    TfSubunt *window = m_fx->openAddressBook();

    whileOpen([window] { window->EditBtn1Click(); }, [&](TfInPut *d) {
        QCOMPARE(d->nMemo->document()->blockCount(), 2);
        QCOMPARE(d->nMemo->document()->findBlockByNumber(1).text(), QStringLiteral("둘째 줄"));
        d->nMemo->moveCursor(QTextCursor::End);
        d->nMemo->insertPlainText(QStringLiteral("\n셋째 줄"));
        d->OkBtn1Click();
    });
    QVERIFY(m_bodyRan);
    QCOMPARE(this->stored(5).memo, QStringLiteral("첫 줄\r\n둘째 줄\r\n셋째 줄"));
}

void TestContactDialog::refusedDatabaseToldInKorean()
{
    // A login the database knows nothing of: the engine refuses every read
    // in its own words, the list's and the new key's alike.
    WriteIniStr(QStringLiteral("Pelvaro.ini"), QStringLiteral("Database"), QStringLiteral("User"),
                QStringLiteral("NOBODY"));
    TfSubunt *window = m_fx->openAddressBook();
    QVERIFY(window);
    whileOpen([window] { window->AppBtn1Click(); }, [&](TfInPut *d) {
        d->nName->setText(QStringLiteral("다다"));
        d->nEtc->setFocus();
        QTest::keyClick(d->nEtc, Qt::Key_Return);
        QVERIFY(d->isVisible()); // nothing written: it stays for another try
    });
    QVERIFY(m_bodyRan);

    const QStringList texts = m_fx->boxes().texts();
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts[0].startsWith(QStringLiteral("주소록 자료를 읽을 수 없습니다.")), qPrintable(texts[0]));
    QVERIFY2(texts[1].startsWith(QStringLiteral("주소록에 저장할 수 없습니다.")), qPrintable(texts[1]));
    // Each failure text, including whatever follows its Korean opening phrase, must contain no
    // English word.
    for (const QString &text : texts)
        QVERIFY2(hasNoEnglishWord(text), qPrintable(text));
}

void TestContactDialog::failedSaves_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");

    const QString saveFailed = QStringLiteral("저장에 실패했습니다. 다시 시도해 주세요.");
    const QString updateFailed = QStringLiteral("수정에 실패했습니다. 다시 시도해 주세요.");
    // The contact being edited is deleted behind the dialog before saving. The update writes
    // nothing, the dialog still closes, and a box with its own caption reports the failure.
    QTest::newRow("contact gone before the edit is saved") << true << QStringLiteral("가족") << updateFailed
                                                           << QStringLiteral("수정실패");
}

void TestContactDialog::failedSaves()
{
    QFETCH(bool, edit);
    QFETCH(QString, group);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    QVERIFY(m_fx->insertContacts({{1, QStringLiteral("가가")}, {2, QStringLiteral("나나")}}));
    TfSubunt *window = m_fx->openAddressBook();
    window->THAddr->setCurrentRow(1);

    whileOpen([&] { edit ? window->EditBtn1Click() : window->AppBtn1Click(); }, [&](TfInPut *d) {
        d->nName->setText(QStringLiteral("다다"));
        d->nGubn->setEditText(group);
        if (edit)
            QVERIFY(m_fx->exec(QStringLiteral("delete from CUSTOMER where MCD=2")));
        d->OkBtn1Click();
        QVERIFY(!d->isVisible());
    });
    QVERIFY(m_bodyRan);

    QCOMPARE(m_fx->boxes().texts(), QStringList{message});
    QCOMPARE(m_fx->boxes().shown.first().caption, caption);
    // No row has the new name, and the list is reloaded anyway, so it shows the one contact left.
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from CUSTOMER where SANGHO='다다'")).toInt(), 0);
    // The list is reloaded all the same.
    QCOMPARE(window->THAddr->rowCount(), edit ? 1 : 2);
}

void TestContactDialog::enterWalksAndPhonesTakeDigits()
{
    TfSubunt *window = m_fx->openAddressBook();
    whileOpen([window] { window->AppBtn1Click(); }, [&](TfInPut *d) {
        QCOMPARE(QApplication::focusWidget(), d->nName);
        QTest::keyClicks(d->nName, QStringLiteral("Kim"));
        QTest::keyClick(d->nName, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d->nfax);
        // Letters, blanks and brackets are dropped as they are typed, leaving only the digits and
        // dashes.
        QTest::keyClicks(d->nfax, QStringLiteral("01a0 -(12)34"));
        QCOMPARE(d->nfax->text(), QStringLiteral("010-1234"));
        QTest::keyClick(d->nfax, Qt::Key_Backspace);
        QCOMPARE(d->nfax->text(), QStringLiteral("010-123"));
        QTest::keyClick(d->nfax, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d->nTel);
        // The trailing letter is dropped, so the number is saved without it.
        QTest::keyClicks(d->nTel, QStringLiteral("02-555-1212x"));
        QTest::keyClick(d->nTel, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d->nAddr);
        QTest::keyClick(d->nAddr, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d->nZip);
        QTest::keyClick(d->nZip, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d->nEtc);
        // Enter on the last one saves and closes.
        QTest::keyClick(d->nEtc, Qt::Key_Return);
        QVERIFY(!d->isVisible());
    });
    QVERIFY(m_bodyRan);
    const Stored s = stored(1);
    QCOMPARE(s.name, QStringLiteral("Kim"));
    // The expected stored forms come from PhoneDashToParen with a width of four, so a short number
    // is compared in the same parenthesised form.
    QCOMPARE(s.mobile, PhoneDashToParen(4, QStringLiteral("010-123")));
    QCOMPARE(s.tel, PhoneDashToParen(4, QStringLiteral("02-555-1212")));
}

void TestContactDialog::postalSearch_data()
{
    QTest::addColumn<bool>("withLibrary");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("zip");

    // A pick replaces both the address and the code. "Non", or a missing library, leaves the
    // values typed beforehand in place.
    QTest::newRow("pick") << true << QStringLiteral("135-080서울 강남구 역삼동") << QStringLiteral("서울 강남구 역삼동")
                          << "135-080";
    QTest::newRow("no pick") << true << "Non" << QStringLiteral("옛 주소") << "999-888";
    QTest::newRow("library missing") << false << QStringLiteral("135-080서울") << QStringLiteral("옛 주소")
                                     << "999-888";
}

void TestContactDialog::postalSearch()
{
    QFETCH(bool, withLibrary);
    QFETCH(QString, answer);
    QFETCH(QString, address);
    QFETCH(QString, zip);
    if (withLibrary)
        QVERIFY(AddrFixture::installProbe());
    TfSubunt *window = m_fx->openAddressBook();

    QPoint corner;
    whileOpen([window] { window->AppBtn1Click(); }, [&](TfInPut *d) {
        corner = d->pos();
        d->nAddr->setText(QStringLiteral("옛 주소"));
        d->nZip->setMaskedText(QStringLiteral("999-888"));
        // The answer for the search is put on the clipboard before the button is pressed.
        QGuiApplication::clipboard()->setText(answer);
        d->SeekBtn->click();
        QCOMPARE(d->nAddr->text(), address);
        QCOMPARE(d->nZip->maskedText(), zip);
        if (withLibrary && answer != QStringLiteral("Non")) {
            // Ready for the rest of the address.
            QCOMPARE(QApplication::focusWidget(), d->nAddr);
            QCOMPARE(d->nAddr->cursorPosition(), int(address.size()));
        }
    });
    QVERIFY(m_bodyRan);

    if (withLibrary) {
        // Exactly one call is logged, placed 43 pixels above and 150 to the right of the dialog's
        // top-left, and followed by 580 and 454.
        QCOMPARE(AddrFixture::probeLog(),
                 QStringList{QStringLiteral("PostNmbr %1 %2 580 454 ").arg(corner.y() - 43).arg(corner.x() + 150)});
        QVERIFY(m_fx->boxes().shown.isEmpty());
    } else {
        // Without the library, a beep of 750 and 25 and a box naming the missing library appear.
        QCOMPARE(m_fx->beeps().beeps, (QList<QPair<int, int>>{{750, 25}}));
        QCOMPARE(m_fx->boxes().texts(),
                 QStringList{QStringLiteral("Postrove.so 파일에 문제가 있거나 Dll 파일을 찾을 수 없습니다")});
    }
}

void TestContactDialog::specialCharactersInMemo()
{
    QVERIFY(AddrFixture::installProbe());
    TfSubunt *window = m_fx->openAddressBook();
    whileOpen([window] { window->AppBtn1Click(); }, [&](TfInPut *d) {
        // F11 inserts the clipboard's star at the cursor: at the start of the memo, and at the end
        // of the name, where setText left the cursor. The masked code takes nothing, and the log
        // shows only two calls, none for the code.
        QGuiApplication::clipboard()->setText(QStringLiteral("★"));
        d->nMemo->setPlainText(QStringLiteral("메모"));
        d->nMemo->setFocus();
        d->nMemo->moveCursor(QTextCursor::Start);
        QTest::keyClick(d->nMemo, Qt::Key_F11);
        QCOMPARE(d->nMemo->toPlainText(), QStringLiteral("★메모"));

        d->nName->setFocus();
        d->nName->setText(QStringLiteral("이름"));
        QTest::keyClick(d->nName, Qt::Key_F11);
        QCOMPARE(d->nName->text(), QStringLiteral("이름★"));

        // The postal code takes none.
        d->nZip->setFocus();
        QTest::keyClick(d->nZip, Qt::Key_F11);
        QCOMPARE(d->nZip->maskedText(), QStringLiteral("   -   "));
    });
    QVERIFY(m_bodyRan);
    QCOMPARE(AddrFixture::probeLog(), (QStringList{"SpecialChr", "SpecialChr"}));
}

QTEST_MAIN(TestContactDialog)
#include "tst_contactdialog.moc"
