#include "TrundLib.h"

#include "IniFile.h"
#include "PlatformError.h"
#include "RecordingDialogs.h"
#include "TempProgramFolder.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

namespace {

QString blanks(int n)
{
    return QString(n, u' ');
}

// Runs call and answers the message of the PlatformError it raised, or a
// marker when it raised none.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const PlatformError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

class TestTrundLib : public QObject
{
    Q_OBJECT

private slots:
    void textOperations_data();
    void textOperations();
    void copyUntil_data();
    void copyUntil();

    void formatMoneyText_data();
    void formatMoneyText();
    void formatNumberText_data();
    void formatNumberText();
    void formatCurrencyValues();
    void conversionErrors_data();
    void conversionErrors();
    void toCurrency_data();
    void toCurrency();
    void toCurrencyOutOfRange();

    void phoneDashToParen_data();
    void phoneDashToParen();
    void phoneParenToDash_data();
    void phoneParenToDash();
    void phoneSurvivesRepeatedSaves_data();
    void phoneSurvivesRepeatedSaves();

    void isDateText_data();
    void isDateText();
    void isDateRange_data();
    void isDateRange();
    void isDateRangeRaisesForBlankDate_data();
    void isDateRangeRaisesForBlankDate();

    void winVersionCodeOf_data();
    void winVersionCodeOf();
    void isVistaOr7FollowsSettings_data();
    void isVistaOr7FollowsSettings();

    void showInfo();
    void askYesNo_data();
    void askYesNo();
};

void TestTrundLib::textOperations_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QChar>("ch");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");

    QTest::newRow("pad empty") << "PadLeft" << QChar(u' ') << "" << 3 << blanks(3);
    QTest::newRow("pad one byte") << "PadLeft" << QChar(u' ') << "2" << 9 << blanks(8) + "2";
    QTest::newRow("pad too long") << "PadLeft" << QChar(u' ') << "abcde" << 3 << "abcde";
    QTest::newRow("pad hangul") << "PadLeft" << QChar(u'0') << "가" << 5 << "000가";
    QTest::newRow("right trims") << "AlignRight" << QChar(u' ') << "  abc " << 6 << blanks(3) + "abc";
    QTest::newRow("right too long") << "AlignRight" << QChar(u' ') << "abcdefgh" << 6 << "abcdefgh";
    QTest::newRow("right trims, no cut") << "AlignRight" << QChar(u'*') << " abcdefgh\t" << 6 << "abcdefgh";
    QTest::newRow("left hangul") << "AlignLeft" << QChar(u'.') << "가" << 5 << "가...";
    QTest::newRow("left control chars") << "AlignLeft" << QChar(u'*') << "\tab\n" << 4 << "ab**";
    QTest::newRow("centre untrimmed length") << "CenterText" << QChar() << "  abc  " << 11 << blanks(6) + "abc";
    QTest::newRow("centre title") << "CenterText" << QChar() << "계정과목을설정" << 35
                                  << blanks(10) + "계정과목을설정";
    QTest::newRow("centre too long") << "CenterText" << QChar() << "abcdef" << 4 << "abcdef";
    QTest::newRow("chars") << "StringOfCharB" << QChar(u'-') << "" << 3 << "---";
    QTest::newRow("chars of zero") << "StringOfCharB" << QChar() << "" << 5 << "";
    QTest::newRow("repeat none") << "RepeatChar" << QChar(u'=') << "" << 0 << "";
    QTest::newRow("remove commas") << "RemoveChar" << QChar(u',') << " 1,234,567 " << 0 << "1234567";
    QTest::newRow("remove dots") << "RemoveChar" << QChar(u'.') << "2010.01.08" << 0 << "20100108";
    QTest::newRow("remove spaces only") << "RemoveSpaces" << QChar() << " a b\t" << 0 << "ab\t";
    QTest::newRow("trim left") << "TrimLeftStr" << QChar() << "\x01 ab " << 0 << "ab ";
    QTest::newRow("trim right") << "TrimRightStr" << QChar() << " 가 \r\n" << 0 << " 가";
}

void TestTrundLib::textOperations()
{
    QFETCH(QString, op);
    QFETCH(QChar, ch);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);

    QString actual;
    if (op == u"PadLeft")
        actual = PadLeft(text, width, ch);
    else if (op == u"AlignRight")
        actual = AlignRight(ch, text, width);
    else if (op == u"AlignLeft")
        actual = AlignLeft(ch, text, width);
    else if (op == u"CenterText")
        actual = CenterText(text, width);
    else if (op == u"StringOfCharB")
        actual = StringOfCharB(ch, width);
    else if (op == u"RepeatChar")
        actual = RepeatChar(ch, width);
    else if (op == u"RemoveChar")
        actual = RemoveChar(ch, text);
    else if (op == u"RemoveSpaces")
        actual = RemoveSpaces(text);
    else if (op == u"TrimLeftStr")
        actual = TrimLeftStr(text);
    else if (op == u"TrimRightStr")
        actual = TrimRightStr(text);
    else
        QFAIL("unknown operation");
    QCOMPARE(actual, expected);
}

void TestTrundLib::copyUntil_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first") << 1 << "가족";
    QTest::newRow("second") << 6 << "동창";
    QTest::newRow("last, no separator after") << 11 << "기타";
    QTest::newRow("at a separator") << 5 << "";
    QTest::newRow("beyond the end") << 15 << "";
}

void TestTrundLib::copyUntil()
{
    QFETCH(int, start);
    QFETCH(QString, expected);
    QCOMPARE(CopyUntil(start, u';', QStringLiteral("가족;동창;기타")), expected);
}

void TestTrundLib::formatMoneyText_data()
{
    QTest::addColumn<int>("dropSign");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");

    QTest::newRow("sign dropped") << 1 << "1234567" << 15 << blanks(6) + "1,234,567";
    QTest::newRow("sign kept") << 0 << "1234567" << 15 << blanks(5) + "\\1,234,567";
    QTest::newRow("other flag keeps sign") << 2 << "5" << 3 << " \\5";
    QTest::newRow("negative, sign dropped") << 1 << "-1234567" << 15 << blanks(5) + "-1,234,567";
    QTest::newRow("negative, sign kept") << 0 << "-1234567" << 15 << blanks(4) + "-\\1,234,567";
    QTest::newRow("empty") << 1 << "" << 15 << blanks(14) + "0";
    QTest::newRow("blank") << 1 << "   " << 15 << blanks(14) + "0";
    QTest::newRow("longer than width") << 1 << "1234567890123456" << 15 << blanks(14) + "0";
    QTest::newRow("trimmed before measuring") << 1 << "  12345  " << 5 << "12,345";
    QTest::newRow("no decimals, rounded") << 1 << "1234.5" << 10 << blanks(5) + "1,235";
    QTest::newRow("negative rounding to zero") << 1 << "-0.4" << 5 << blanks(4) + "0";
    QTest::newRow("wider than width") << 0 << "-999999" << 7 << "-\\999,999";
}

void TestTrundLib::formatMoneyText()
{
    QFETCH(int, dropSign);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(FormatMoneyText(dropSign, text, width), expected);
}

void TestTrundLib::formatNumberText_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");

    QTest::newRow("export amount") << 1 << "1234567" << 15 << blanks(3) + "1,234,567";
    QTest::newRow("mode 1 rounds before the cut") << 1 << "1234.999" << 15 << blanks(7) + "1,235";
    QTest::newRow("mode 1 drops decimals") << 1 << "1234.5" << 15 << blanks(7) + "1,234";
    QTest::newRow("mode 2 two decimals") << 2 << "-1234.5" << 15 << blanks(6) + "-1,234.50";
    QTest::newRow("mode 3 cuts the second") << 3 << "1234.567" << 15 << blanks(7) + "1,234.5";
    QTest::newRow("other mode unchanged") << 9 << "12" << 6 << " 12.00";
    QTest::newRow("half rounds away") << 2 << "0.125" << 6 << "  0.13";
    QTest::newRow("empty") << 1 << "" << 15 << blanks(11) + "0";
    QTest::newRow("longer than width") << 2 << "1234567890123456" << 15 << blanks(11) + "0.00";
    // Wider than the width after formatting: the whole digits stay.
    QTest::newRow("billion, mode 1") << 1 << "1000000000" << 15 << "1,000,000,000";
    QTest::newRow("billion, mode 3") << 3 << "1000000000" << 15 << "1,000,000,000.0";
}

void TestTrundLib::formatNumberText()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(FormatNumberText(mode, text, width), expected);
}

void TestTrundLib::formatCurrencyValues()
{
    QCOMPARE(FormatMoney(15, ToCurrency(1234567)), blanks(6) + "1,234,567");
    QCOMPARE(FormatMoney(15, Currency(-12345678)), blanks(9) + "-1,235");
    QCOMPARE(FormatMoney(15, 0), blanks(14) + "0");
    // Plain text of 17 bytes does not fit 15: shown as 0.
    QCOMPARE(FormatMoney(15, Currency(1234567890123456)), blanks(14) + "0");
    QCOMPARE(FormatMoney(15, std::numeric_limits<Currency>::min()), blanks(14) + "0");

    QCOMPARE(FormatNumber(1, 15, ToCurrency(1234567)), blanks(3) + "1,234,567");
    QCOMPARE(FormatNumber(2, 15, Currency(-5)), blanks(11) + "0.00");
    QCOMPARE(FormatNumber(2, 15, Currency(12345)), blanks(11) + "1.23");
}

void TestTrundLib::conversionErrors_data()
{
    QTest::addColumn<bool>("money");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("money letters") << true << " abc " << "abc";
    QTest::newRow("money thousands") << true << "1,234" << "1,234";
    QTest::newRow("money beyond currency") << true << "1e16" << "1e16";
    QTest::newRow("number trailing letter") << false << "12a" << "12a";
    QTest::newRow("number sign only") << false << "-" << "-";
    QTest::newRow("number inner blank") << false << "1 2" << "1 2";
    QTest::newRow("number exponent without digits") << false << "1e" << "1e";
}

void TestTrundLib::conversionErrors()
{
    QFETCH(bool, money);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    const QString message = errorOf([&] {
        if (money)
            FormatMoneyText(1, text, 15);
        else
            FormatNumberText(1, text, 15);
    });
    QCOMPARE(message, "'" + shown + "' is not a valid floating point value");
}

void TestTrundLib::toCurrency_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<Currency>("expected");

    QTest::newRow("whole") << 1234567.0 << Currency(12345670000);
    QTest::newRow("binary fraction") << 0.1 << Currency(1000);
    QTest::newRow("rounded up") << 1.23456 << Currency(12346);
    QTest::newRow("negative") << -2.5 << Currency(-25000);
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << Currency(3000);
}

void TestTrundLib::toCurrency()
{
    QFETCH(double, amount);
    QFETCH(Currency, expected);
    QCOMPARE(ToCurrency(amount), expected);
    QCOMPARE(CurrencyToDouble(expected), double(expected) / 10000.0);
}

void TestTrundLib::toCurrencyOutOfRange()
{
    QCOMPARE(errorOf([] { ToCurrency(1e15); }), "Floating point overflow");
    QCOMPARE(errorOf([] { ToCurrency(-std::numeric_limits<double>::infinity()); }), "Floating point overflow");
    QCOMPARE(errorOf([] { ToCurrency(std::nan("")); }), "Invalid floating point operation");
}

void TestTrundLib::phoneDashToParen_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("mobile") << "010-1234-5678" << "( 010)1234-5678";
    QTest::newRow("seoul") << "02-123-4567" << "(  02) 123-4567";
    QTest::newRow("blanks ignored") << " 02 - 123 - 4567 " << "(  02) 123-4567";
    QTest::newRow("all before first hyphen is area") << "1234-5678" << "(1234)    -5678";
    QTest::newRow("short number") << "02-12" << "(  02)      -12";
    QTest::newRow("area and hyphen only") << "02-" << "  02";
    QTest::newRow("empty") << "" << "    ";
    QTest::newRow("no hyphen") << "123456789" << "123456789";
}

void TestTrundLib::phoneDashToParen()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(PhoneDashToParen(4, typed), stored);
}

void TestTrundLib::phoneParenToDash_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");

    QTest::newRow("mobile") << "( 010)1234-5678" << "010-1234-5678";
    QTest::newRow("seoul") << "(  02) 123-4567" << " 02- 123-4567";
    QTest::newRow("area only") << "(02)" << " 02";
    QTest::newRow("empty") << "" << "   ";
    QTest::newRow("digits without parenthesis") << "01012345678" << "01012345678";
    QTest::newRow("short digits") << "12" << " 12";
}

void TestTrundLib::phoneParenToDash()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QCOMPARE(PhoneParenToDash(stored), typed);
}

void TestTrundLib::phoneSurvivesRepeatedSaves_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("mobile") << "010-1234-5678";
    QTest::newRow("without hyphens") << "01012345678";
    QTest::newRow("area only") << "02";
}

// The contact dialog shows the stored text and stores it again on every
// save: after the first save nothing may change any more.
void TestTrundLib::phoneSurvivesRepeatedSaves()
{
    QFETCH(QString, typed);
    const QString once = PhoneDashToParen(4, typed);
    QString stored = once;
    for (int save = 0; save < 3; ++save)
        stored = PhoneDashToParen(4, PhoneParenToDash(stored));
    QCOMPARE(stored, once);
    QCOMPARE(RemoveSpaces(PhoneParenToDash(stored)).remove(u'-'), RemoveSpaces(typed).remove(u'-'));
}

void TestTrundLib::isDateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    QTest::newRow("date") << "2010.01.08" << true;
    QTest::newRow("emptied mask") << "    .  .  " << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("only the count is tested") << "abcd.ef.gh" << true;
    QTest::newRow("hangul counts two") << "가나다라" << true;
    QTest::newRow("blank inside") << "2010.1 .08" << false;
    QTest::newRow("nine digits") << "2010.01.081" << false;
}

void TestTrundLib::isDateText()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(IsDateText(u'.', text), expected);
}

void TestTrundLib::isDateRange_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("expected");

    QTest::newRow("one day") << "2010.01.08" << "2010.01.08" << true;
    QTest::newRow("a year") << "2010.01.01" << "2010.12.31" << true;
    QTest::newRow("start before 1990") << "1989.12.31" << "2010.01.08" << false;
    QTest::newRow("1990.00.00 is no date") << "1990.00.00" << "2010.01.08" << false;
    QTest::newRow("end before start") << "2010.02.01" << "2010.01.31" << false;
    QTest::newRow("malformed text, no error") << "2010.1 .08" << "    .  .  " << false;
}

void TestTrundLib::isDateRange()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, expected);
    QCOMPARE(IsDateRange(u'.', from, to), expected);
}

void TestTrundLib::isDateRangeRaisesForBlankDate_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("shown");

    QTest::newRow("blank start") << "    .  .  " << "2010.01.08" << blanks(8);
    QTest::newRow("blank end") << "2010.01.08" << "    .  .  " << blanks(8);
    QTest::newRow("empty end") << "2010.01.08" << "" << "";
    QTest::newRow("letters") << "abcd.ef.gh" << "2010.01.08" << "abcdefgh";
}

void TestTrundLib::isDateRangeRaisesForBlankDate()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, shown);
    QCOMPARE(errorOf([&] { IsDateRange(u'.', from, to); }),
             "'" + shown + "' is not a valid floating point value");
}

void TestTrundLib::winVersionCodeOf_data()
{
    QTest::addColumn<uint>("platform");
    QTest::addColumn<uint>("major");
    QTest::addColumn<uint>("minor");
    QTest::addColumn<uint>("build");
    QTest::addColumn<QString>("servicePack");
    QTest::addColumn<int>("code");

    QTest::newRow("Win32s") << 0u << 3u << 10u << 0u << "" << 1;
    QTest::newRow("95") << 1u << 4u << 0u << 950u << "" << 3;
    QTest::newRow("95 OSR2") << 1u << 4u << 0u << 1111u << " B" << 4;
    QTest::newRow("95, B not second") << 1u << 4u << 0u << 1111u << "B" << 3;
    QTest::newRow("98") << 1u << 4u << 10u << 1998u << "" << 5;
    QTest::newRow("98 SE") << 1u << 4u << 10u << 2222u << " A " << 6;
    QTest::newRow("Me") << 1u << 4u << 90u << 73010104u << "" << 7;
    QTest::newRow("9x minor 90, other build") << 1u << 4u << 90u << 3000u << "" << 0;
    QTest::newRow("other 9x") << 1u << 4u << 3u << 0u << "" << 2;
    QTest::newRow("NT 3") << 2u << 3u << 51u << 0u << "" << 9;
    QTest::newRow("NT 4") << 2u << 4u << 0u << 0u << "" << 10;
    QTest::newRow("2000") << 2u << 5u << 0u << 0u << "" << 11;
    QTest::newRow("XP") << 2u << 5u << 1u << 2600u << "Service Pack 3" << 12;
    QTest::newRow("2003") << 2u << 5u << 2u << 0u << "" << 13;
    QTest::newRow("other NT 5") << 2u << 5u << 3u << 0u << "" << 8;
    QTest::newRow("Vista") << 2u << 6u << 0u << 6000u << "" << 14;
    QTest::newRow("7") << 2u << 6u << 1u << 7601u << "" << 15;
    QTest::newRow("8 and later") << 2u << 6u << 2u << 9200u << "" << 0;
    QTest::newRow("NT 10") << 2u << 10u << 0u << 0u << "" << 0;
    QTest::newRow("unknown platform") << 3u << 6u << 1u << 0u << "" << 0;
}

void TestTrundLib::winVersionCodeOf()
{
    QFETCH(uint, platform);
    QFETCH(uint, major);
    QFETCH(uint, minor);
    QFETCH(uint, build);
    QFETCH(QString, servicePack);
    QFETCH(int, code);
    OsVersionRecord record;
    record.platformId = platform;
    record.majorVersion = major;
    record.minorVersion = minor;
    record.buildNumber = build;
    record.servicePack = servicePack;
    QCOMPARE(WinVersionCodeOf(record), code);
}

void TestTrundLib::isVistaOr7FollowsSettings_data()
{
    QTest::addColumn<QString>("minor"); // empty: no version in the settings
    QTest::addColumn<bool>("expected");
    QTest::newRow("no settings") << "" << false;
    QTest::newRow("Vista") << "0" << true;
    QTest::newRow("7") << "1" << true;
    QTest::newRow("8") << "2" << false;
}

void TestTrundLib::isVistaOr7FollowsSettings()
{
    QFETCH(QString, minor);
    QFETCH(bool, expected);
    TempProgramFolder folder;
    if (!minor.isEmpty()) {
        IniFile ini(folder.file(QStringLiteral("Pelvaro.ini")));
        QVERIFY(ini.write(QStringLiteral("Platform"), QStringLiteral("PlatformId"), QStringLiteral("2")));
        QVERIFY(ini.write(QStringLiteral("Platform"), QStringLiteral("MajorVersion"), QStringLiteral("6")));
        QVERIFY(ini.write(QStringLiteral("Platform"), QStringLiteral("MinorVersion"), minor));
    }
    QCOMPARE(IsVistaOr7(), expected);
}

void TestTrundLib::showInfo()
{
    RecordingDialogs recorder;
    ShowInfo(QStringLiteral("날짜입력 형식이 틀렸습니다."));
    QCOMPARE(recorder.shown.size(), 1);
    const MessageSpec &box = recorder.shown.first();
    QCOMPARE(box.text, QStringLiteral("날짜입력 형식이 틀렸습니다."));
    QCOMPARE(box.caption, QStringLiteral("Information"));
    QCOMPARE(box.icon, MessageIcon::Information);
    QCOMPARE(box.buttons, MessageButtons::Ok);
}

void TestTrundLib::askYesNo_data()
{
    QTest::addColumn<bool>("scripted");
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<bool>("expected");
    QTest::newRow("yes") << true << MessageAnswer::Yes << true;
    QTest::newRow("no") << true << MessageAnswer::No << false;
    QTest::newRow("escape or closed") << false << MessageAnswer::No << false;
}

void TestTrundLib::askYesNo()
{
    QFETCH(bool, scripted);
    QFETCH(MessageAnswer, answer);
    QFETCH(bool, expected);
    RecordingDialogs recorder;
    if (scripted)
        recorder.answers << answer;
    QCOMPARE(AskYesNo(QStringLiteral("삭제할까요?")), expected);
    QCOMPARE(recorder.shown.size(), 1);
    const MessageSpec &box = recorder.shown.first();
    QCOMPARE(box.text, QStringLiteral("삭제할까요?"));
    QCOMPARE(box.caption, QStringLiteral("Confirm"));
    QCOMPARE(box.icon, MessageIcon::Question);
    QCOMPARE(box.buttons, MessageButtons::YesNo);
}

QTEST_GUILESS_MAIN(TestTrundLib)
#include "tst_trundlib.moc"
