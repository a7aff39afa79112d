// Code-page-949 widths, cuts and conversion, and fitting an edit's text into
// a byte limit.

#include "ByteLimit.h"
#include "Cp949Text.h"

#include <QTest>

class TestCp949Text : public QObject
{
    Q_OBJECT
private slots:
    void width_data();
    void width();
    void cuts_data();
    void cuts();
    void pads();
    void encodeHangul();
    void roundTrip_data();
    void roundTrip();
    void outsideCodePage_data();
    void outsideCodePage();
    void decodeInvalidBytes();
    void fitToByteLimit_data();
    void fitToByteLimit();
};

void TestCp949Text::width_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("ascii") << QStringLiteral("Pelvaro 1.0") << 11;
    QTest::newRow("hangul") << QStringLiteral("가계부") << 6;
    QTest::newRow("mixed") << QStringLiteral("a가 b") << 5;
    QTest::newRow("hanja and symbol") << QStringLiteral("漢☜") << 4;
    QTest::newRow("outside the code page, one surrogate pair") << QStringLiteral("😀") << 2;
    QTest::newRow("outside the code page, BMP") << QStringLiteral("丂") << 2;
}

void TestCp949Text::width()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QCOMPARE(cp949::width(text), bytes);
}

void TestCp949Text::cuts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("mid");

    // mid takes a 1-based byte position; one inside a double-byte character
    // starts after that character.
    QTest::newRow("hangul, on a boundary") << QStringLiteral("가나다") << 4 << QStringLiteral("가나") << QStringLiteral("다");
    QTest::newRow("hangul, inside a character") << QStringLiteral("가나다") << 3 << QStringLiteral("가") << QStringLiteral("나다");
    QTest::newRow("mixed") << QStringLiteral("a가b") << 2 << QStringLiteral("a") << QStringLiteral("가b");
    QTest::newRow("from the first byte") << QStringLiteral("abc") << 1 << QStringLiteral("a") << QStringLiteral("abc");
    QTest::newRow("zero") << QStringLiteral("abc") << 0 << QString() << QStringLiteral("abc");
    QTest::newRow("beyond the end") << QStringLiteral("가a") << 9 << QStringLiteral("가a") << QString();
    QTest::newRow("surrogate pair kept whole") << QStringLiteral("😀a") << 1 << QString() << QStringLiteral("😀a");
}

void TestCp949Text::cuts()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(QString, left);
    QFETCH(QString, mid);
    QCOMPARE(cp949::left(text, bytes), left);
    QCOMPARE(cp949::mid(text, bytes), mid);
}

void TestCp949Text::pads()
{
    QCOMPARE(cp949::padLeft(u"가", 5), QStringLiteral("   가"));
    QCOMPARE(cp949::padRight(u"가a", 6, u'*'), QStringLiteral("가a***"));
    QCOMPARE(cp949::padRight(u"가나다", 4), QStringLiteral("가나다"));
    QCOMPARE(cp949::padLeft(u"abc", 3), QStringLiteral("abc"));
}

void TestCp949Text::encodeHangul()
{
    QCOMPARE(cp949::encode(u"가계부 A"), QByteArray("\xB0\xA1\xB0\xE8\xBA\xCE A"));
    QCOMPARE(cp949::decode("\xB0\xA1\xB0\xE8\xBA\xCE A"), QStringLiteral("가계부 A"));
}

void TestCp949Text::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("address") << QStringLiteral("서울특별시 강남구 역삼동 123-4");
    QTest::newRow("extended syllables") << QStringLiteral("똠방각하 뷁");
    QTest::newRow("symbols and hanja") << QStringLiteral("☜ ㈜ 漢字 ①");
    QTest::newRow("empty") << QString();
}

void TestCp949Text::roundTrip()
{
    QFETCH(QString, text);
    const QByteArray bytes = cp949::encode(text);
    QCOMPARE(bytes.size(), cp949::width(text));
    QCOMPARE(cp949::decode(bytes), text);
}

void TestCp949Text::outsideCodePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("width");
    QTest::newRow("emoji") << QStringLiteral("a😀b") << QByteArray("a?b") << 4;
    QTest::newRow("hanja outside") << QStringLiteral("丂가") << QByteArray("?\xB0\xA1") << 4;
}

void TestCp949Text::outsideCodePage()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(int, width);
    QCOMPARE(cp949::encode(text), bytes);
    QCOMPARE(cp949::width(text), width);
}

void TestCp949Text::decodeInvalidBytes()
{
    // A lead byte without a valid trail, then one cut off at the end.
    QCOMPARE(cp949::decode("a\xB0\x20z\xB0"), QStringLiteral("a\uFFFD z\uFFFD"));
}

void TestCp949Text::fitToByteLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("fitted");
    QTest::addColumn<int>("fittedCursor");

    QTest::newRow("fits") << QStringLiteral("가나") << 2 << 4 << QStringLiteral("가나") << 2;
    QTest::newRow("no limit") << QStringLiteral("가나다") << 3 << 0 << QStringLiteral("가나다") << 3;
    QTest::newRow("typed at the end, refused") << QStringLiteral("가나다") << 3 << 5 << QStringLiteral("가나") << 2;
    QTest::newRow("inserted in the middle, its tail cut")
        << QStringLiteral("x가나다y") << 4 << 6 << QStringLiteral("x가나y") << 3;
    QTest::newRow("hangul cut whole, not half") << QStringLiteral("ab가") << 3 << 3 << QStringLiteral("ab") << 2;
    QTest::newRow("surrogate pair removed whole") << QStringLiteral("a😀") << 3 << 2 << QStringLiteral("a") << 1;
    QTest::newRow("before the cursor is not enough: end cut")
        << QStringLiteral("가나다라") << 1 << 3 << QStringLiteral("나") << 0;
}

void TestCp949Text::fitToByteLimit()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, limit);
    ::fitToByteLimit(text, cursor, limit);
    QTEST(text, "fitted");
    QTEST(cursor, "fittedCursor");
}

QTEST_GUILESS_MAIN(TestCp949Text)
#include "tst_cp949text.moc"
