// The address book's rules without a window: the contact groups, the list
// statement, the postal-code texts, the postal pick, the phone keys and the
// contact to stand on after a delete.

#include "AddrLogic.h"

#include "IniFile.h"
#include "TempProgramFolder.h"

#include <QTest>

using namespace Addr;

class TestAddrLogic : public QObject
{
    Q_OBJECT

private slots:
    void groupsOf_data();
    void groupsOf();
    void storedGroupsDefaultAndSetting();
    void listStatement_data();
    void listStatement();
    void postalCodeTexts_data();
    void postalCodeTexts();
    void postalPick_data();
    void postalPick();
    void groupsWiderThanTheirColumn_data();
    void groupsWiderThanTheirColumn();
    void phonesThatFit_data();
    void phonesThatFit();
    void memoLineEnds_data();
    void memoLineEnds();
    void phoneKeys_data();
    void phoneKeys();
    void keyAfterDelete_data();
    void keyAfterDelete();
};

void TestAddrLogic::groupsOf_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("groups");

    // Each of the first three rows must give the three default groups, however the separators
    // fall.
    const QStringList three{QStringLiteral("가족"), QStringLiteral("동창"), QStringLiteral("기타")};
    QTest::newRow("default") << QStringLiteral("가족;동창;기타") << three;
    QTest::newRow("separator at the end") << QStringLiteral("가족;동창;기타;") << three;
    QTest::newRow("empty parts anywhere") << QStringLiteral(";가족;;동창;;;기타") << three;
    // Two leading separators and one group give just that group. An empty text, or separators
    // alone, give an empty list. Latin, Hangul and mixed items pass through unchanged.
    QTest::newRow("two separators, one group") << QStringLiteral(";;가족") << QStringList{QStringLiteral("가족")};
    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("separators only") << QStringLiteral(";;") << QStringList{};
    QTest::newRow("mixed widths") << QStringLiteral("A;회사동료;b2") << QStringList{"A", QStringLiteral("회사동료"), "b2"};
}

void TestAddrLogic::groupsOf()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, groups);
    QCOMPARE(Addr::groupsOf(stored), groups);
}

void TestAddrLogic::storedGroupsDefaultAndSetting()
{
    // The temporary program folder has no settings file yet, so the stored groups are the three
    // defaults.
    TempProgramFolder folder;
    QCOMPARE(storedGroups(), QStringLiteral("가족;동창;기타"));

    IniFile ini(folder.file(QStringLiteral("Pelvaro.ini")));
    // A setting written under the groups section replaces the defaults. It comes back as the
    // stored text, not as a list.
    QVERIFY(ini.write(QStringLiteral("명함구분"), QStringLiteral("fcGJg"), QStringLiteral("회사;친구")));
    QCOMPARE(storedGroups(), QStringLiteral("회사;친구"));
    // A stored empty list stays empty: no default groups come back.
    QVERIFY(ini.write(QStringLiteral("명함구분"), QStringLiteral("fcGJg"), QString()));
    QCOMPARE(storedGroups(), QString());
}

void TestAddrLogic::listStatement_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("conditions"); // the lines between the select and the order
    QTest::addColumn<QVariantList>("bindings");

    // Both conditions bind their value as a parameter cast to varchar(8191), so typed text is
    // never placed in the statement itself.
    const QString like = QStringLiteral("and SANGHO like cast(? as varchar(8191))");
    const QString inGroup = QStringLiteral("and GUBN=cast(? as varchar(8191))");

    // kAllGroups adds no group condition, and a search of blanks adds no like condition. A search
    // that is not blank is bound untrimmed between two percent signs, so " 김 " becomes "% 김 %".
    // Any other group, even an empty one, is matched exactly.
    QTest::newRow("everyone") << QString() << kAllGroups << QStringList{} << QVariantList{};
    QTest::newRow("blank search is none") << QStringLiteral("   ") << kAllGroups << QStringList{} << QVariantList{};
    QTest::newRow("search kept as typed") << QStringLiteral(" 김 ") << kAllGroups << QStringList{like}
                                          << QVariantList{QStringLiteral("% 김 %")};
    QTest::newRow("quote is a value") << QStringLiteral("O'Neil") << kAllGroups << QStringList{like}
                                      << QVariantList{QStringLiteral("%O'Neil%")};
    QTest::newRow("group") << QString() << QStringLiteral("가족") << QStringList{inGroup}
                           << QVariantList{QStringLiteral("가족")};
    QTest::newRow("typed group, even empty") << QString() << QString() << QStringList{inGroup} << QVariantList{QString()};
    QTest::newRow("both") << QStringLiteral("이") << QStringLiteral("동창") << QStringList{like, inGroup}
                          << QVariantList{QStringLiteral("%이%"), QStringLiteral("동창")};
}

void TestAddrLogic::listStatement()
{
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(QStringList, conditions);
    QFETCH(QVariantList, bindings);

    const Statement s = contactListStatement(name, group);
    // The statement is compared line by line: a fixed select of rows tagged C, then the conditions
    // with the search before the group, then the fixed order by name and then group.
    const QStringList expected = QStringList{QStringLiteral("select * from CUSTOMER where TAG='C'")} + conditions
                                 + QStringList{QStringLiteral("Order By SANGHO, GUBN")};
    QCOMPARE(s.sql.split(u'\n'), expected);
    QCOMPARE(s.bindings, bindings);
    // Nothing typed ever reaches the statement's text.
    if (!name.trimmed().isEmpty())
        QVERIFY(!s.sql.contains(name.trimmed()));
}

void TestAddrLogic::postalCodeTexts_data()
{
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("shown");   // the list's PostNo
    QTest::addColumn<QString>("forEdit"); // place by place for the mask

    // postNo puts a dash after the first three characters and leaves an empty code empty, so "12"
    // becomes "12-". zipForEdit also pads the first part to three places with blanks before the
    // dash, so an empty code becomes three blanks and a dash, to fit the edit's mask.
    QTest::newRow("six digits") << "135080" << "135-080" << "135-080";
    QTest::newRow("empty") << "" << "" << "   -";
    QTest::newRow("short") << "12" << "12-" << "12 -";
}

void TestAddrLogic::postalCodeTexts()
{
    QFETCH(QString, zip);
    QFETCH(QString, shown);
    QFETCH(QString, forEdit);
    QCOMPARE(postNo(zip), shown);
    QCOMPARE(zipForEdit(zip), forEdit);
}

void TestAddrLogic::postalPick_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("address");

    // Only the exact text "Non" means no pick, so the lower-case "non" counts as a pick. A pick is
    // split into a code in the edit's form and an address. An answer too short to hold an address,
    // including an empty one, still gives a pick with an empty address.
    QTest::newRow("pick") << QStringLiteral("135-080서울 강남구 역삼동") << true << "135-080"
                          << QStringLiteral("서울 강남구 역삼동");
    QTest::newRow("no pick") << "Non" << false << "" << "";
    QTest::newRow("not exactly Non") << "non" << true << "non-" << "";
    QTest::newRow("empty pick (no row listed)") << "" << true << "   -" << "";
}

void TestAddrLogic::postalPick()
{
    QFETCH(QString, answer);
    QFETCH(bool, picked);
    QFETCH(QString, zip);
    QFETCH(QString, address);

    const std::optional<PostalPick> pick = postalPickOf(answer);
    QCOMPARE(pick.has_value(), picked);
    if (pick) {
        QCOMPARE(pick->zip, zip);
        QCOMPARE(pick->address, address);
    }
}

void TestAddrLogic::groupsWiderThanTheirColumn_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("tooWide");
    // The rows put the column's limit at four bytes: four Latin letters or two syllables fit,
    // while five letters, three syllables, or two syllables with a blank between do not. The first
    // group over the limit is returned, not the widest one, and an empty text when all of them
    // fit.
    QTest::newRow("two syllables each") << QStringLiteral("가족;동창;기타;") << QString();
    QTest::newRow("four letters") << QStringLiteral("ABCD;가족") << QString();
    QTest::newRow("three syllables") << QStringLiteral("가족;친구들;회사모임") << QStringLiteral("친구들");
    QTest::newRow("blank inside counts") << QStringLiteral("친 구") << QStringLiteral("친 구");
    QTest::newRow("five letters") << QStringLiteral("ABCDE") << QStringLiteral("ABCDE");
    QTest::newRow("empty") << QString() << QString();
}

void TestAddrLogic::groupsWiderThanTheirColumn()
{
    QFETCH(QString, stored);
    QTEST(Addr::tooWideGroup(stored), "tooWide");
}

void TestAddrLogic::phonesThatFit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("fits");
    // With dashes, eight digits after the area code fit however they are split, but nine do not,
    // and neither does a five-digit area code. Fifteen digits with no dash fit, and so does an
    // empty number.
    QTest::newRow("mobile") << QStringLiteral("010-1234-5678") << true;
    QTest::newRow("eight digits after the area") << QStringLiteral("010-12345-678") << true;
    QTest::newRow("nine digits after the area") << QStringLiteral("010-12345-6789") << false;
    QTest::newRow("five-digit area") << QStringLiteral("01012-345-6789") << false;
    QTest::newRow("no dash, fifteen digits") << QStringLiteral("010123456789012") << true;
    QTest::newRow("empty") << QString() << true;
}

void TestAddrLogic::phonesThatFit()
{
    QFETCH(QString, typed);
    QFETCH(bool, fits);
    QCOMPARE(Addr::phoneFits(typed), fits);
}

void TestAddrLogic::memoLineEnds_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("stored");
    QTest::newRow("lines") << QStringLiteral("첫 줄\n둘째 줄\n") << QStringLiteral("첫 줄\r\n둘째 줄\r\n");
    QTest::newRow("one line") << QStringLiteral("첫 줄") << QStringLiteral("첫 줄");
    // Each LF becomes CR LF, including the LF of an empty line, and a text with no LF is left
    // unchanged.
    QTest::newRow("empty lines kept") << QStringLiteral("a\n\nb") << QStringLiteral("a\r\n\r\nb");
}

// Every line stored ends in CR LF. (The edit's own display of stored line
// ends is shown by the contact dialog's tests.)
void TestAddrLogic::memoLineEnds()
{
    QFETCH(QString, edited);
    QFETCH(QString, stored);
    QCOMPARE(Addr::memoForStore(edited), stored);
}

void TestAddrLogic::phoneKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    // Let through: digits, the dash, Backspace, Enter from either key, Delete, and keys that carry
    // no text. Refused: letters, blanks, brackets, Hangul, and the control character that Ctrl+V
    // types.
    QTest::newRow("digit") << int(Qt::Key_7) << "7" << true;
    QTest::newRow("dash") << int(Qt::Key_Minus) << "-" << true;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << true;
    QTest::newRow("enter") << int(Qt::Key_Return) << "\r" << true;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << "\r" << true;
    QTest::newRow("delete") << int(Qt::Key_Delete) << "\x7f" << true;
    QTest::newRow("arrow") << int(Qt::Key_Left) << "" << true;
    QTest::newRow("letter") << int(Qt::Key_A) << "a" << false;
    QTest::newRow("blank") << int(Qt::Key_Space) << " " << false;
    QTest::newRow("bracket") << int(Qt::Key_ParenLeft) << "(" << false;
    QTest::newRow("hangul") << int(Qt::Key_unknown) << QStringLiteral("가") << false;
    QTest::newRow("paste key") << int(Qt::Key_V) << "\x16" << false;
}

void TestAddrLogic::phoneKeys()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(phoneKeyAccepted(key, text), accepted);
}

void TestAddrLogic::keyAfterDelete_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("expected");

    // After a delete the list stands on the next row's key, or on the previous row's when the last
    // row goes. An only row gives its own key, and an empty list with no current row gives an
    // empty key.
    QTest::newRow("first: the next") << QStringList{"1", "2", "3"} << 0 << "2";
    QTest::newRow("middle: the next") << QStringList{"1", "2", "3"} << 1 << "3";
    QTest::newRow("last: the previous") << QStringList{"1", "2", "3"} << 2 << "2";
    QTest::newRow("only: its own") << QStringList{"7"} << 0 << "7";
    QTest::newRow("none") << QStringList{} << -1 << "";
}

void TestAddrLogic::keyAfterDelete()
{
    QFETCH(QStringList, keys);
    QFETCH(int, current);
    QFETCH(QString, expected);
    QCOMPARE(Addr::keyAfterDelete(keys, current), expected);
}

// The rules need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestAddrLogic)
#include "tst_addrlogic.moc"
