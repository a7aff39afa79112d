// The label without a window: where its parts stand for given shifts, the
// shift texts, the printed texts, the long-line break and the wrap, the
// postal search's answer, and the shadowed caption's rectangles.

#include "LabelLayout.h"
#include "PlatformError.h"
#include "ShadowText.h"

#include <QtTest>

using label::Margins;

// Each private slot named with _data fills a table of named rows; Qt Test then runs the slot of
// the same name once per row, and that slot reads the row's columns with QFETCH.
class TestLabelLogic : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void shiftValue_data();
    void shiftValue();
    void shiftsOnThePaper_data();
    void shiftsOnThePaper();
    void limitedShiftText_data();
    void limitedShiftText();
    void printedTexts_data();
    void printedTexts();
    void breakLongLine_data();
    void breakLongLine();
    void wrapAtBlanks_data();
    void wrapAtBlanks();
    void postalPick_data();
    void postalPick();
    void shadowRects_data();
    void shadowRects();
};

// Shifts and margins are in tenths of a millimetre, as the first row's name shows. The margins are
// {100 + left, 100 + top, 100 - left, 100 - top}, in the order left, top, right, bottom. For
// example, left 30 and top 20 give {130, 120, 70, 80}. A large shift makes the far margin
// negative: left 500 gives -400 on the right.
void TestLabelLogic::layout_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<Margins>("margins");

    QTest::newRow("no shift: 10 mm all round") << 0 << 0 << Margins {100, 100, 100, 100};
    QTest::newRow("down and right") << 30 << 20 << Margins {130, 120, 70, 80};
    QTest::newRow("largest left shift") << 500 << 0 << Margins {600, 100, -400, 100};
    QTest::newRow("largest top shift") << 0 << 550 << Margins {100, 650, 100, -450};
    QTest::newRow("typed negative shift") << -40 << -100 << Margins {60, 0, 140, 200};
}

void TestLabelLogic::layout()
{
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(Margins, margins);

    // layoutFor takes the left shift first and the top shift second, and it checks neither of
    // them.
    const label::Layout layout = label::layoutFor(left, top);
    QCOMPARE(layout.margins, margins);
    // The frame keeps its size.
    QCOMPARE(margins.left + margins.right, 200);
    // Opposite margins always add up to 200, so shifting moves the frame without changing its
    // size.
    QCOMPARE(margins.top + margins.bottom, 200);

    // The parts move with the frame's corner and keep their sizes.
    const QPointF corner(margins.left, margins.top);
    QCOMPARE(layout.band, QRectF(corner, QSizeF(1899.7, 320.1)));
    QCOMPARE(layout.outline, QRectF(corner + QPointF(2.6, 2.6), QSizeF(939.3, 317.5)));
    QCOMPARE(layout.address, QRectF(corner + QPointF(10.6, 34.4), QSizeF(910.2, 100.5)));
    QCOMPARE(layout.nameLine, QRectF(corner + QPointF(10.6, 140.2), QSizeF(910.2, 50.3)));
    // With no shift, the corner is (100, 100), so the postal code box starts at (401.6, 322.3).
    QCOMPARE(layout.postCode, QRectF(corner + QPointF(301.6, 222.3), QSizeF(291.0, 66.1)));
    // Everything printed lies inside the label's edge.
    for (const QRectF &part : {layout.address, layout.nameLine, layout.postCode})
        QVERIFY(layout.outline.contains(part));
}

// A leading blank is accepted, so list items such as " 10" parse. A trailing or inner blank, a
// lone sign, a decimal point or a value beyond int is refused.
void TestLabelLogic::shiftValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("list item zero") << "  0" << true << 0;
    QTest::newRow("list item with a blank") << " 10" << true << 10;
    QTest::newRow("three digits") << "550" << true << 550;
    QTest::newRow("design text") << "   0" << true << 0;
    QTest::newRow("minus sign") << "-20" << true << -20;
    QTest::newRow("plus sign") << "+20" << true << 20;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "   " << false << 0;
    QTest::newRow("trailing blank") << "10 " << false << 0;
    QTest::newRow("blank inside") << "1 0" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("decimal") << "10.5" << false << 0;
    QTest::newRow("too large") << "99999999999" << false << 0;
}

void TestLabelLogic::shiftValue()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);

    // The call either returns a number or throws PlatformError. Each branch checks that the row
    // expected that outcome, so a wrong acceptance or a wrong refusal fails with the read value or
    // the message.
    try {
        const int read = label::shiftValue(text);
        QVERIFY2(valid, qPrintable(QStringLiteral("accepted as %1").arg(read)));
        QCOMPARE(read, value);
    } catch (const PlatformError &e) {
        QVERIFY2(!valid, qPrintable(e.message()));
        // The message quotes the text exactly as given, blanks included. For example, "10 " yields
        // '10 ' is not a valid integer value.
        QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

// The rows sit on both sides of each limit. Left accepts -102 to 1058, and top accepts values up
// to 2549. The int extremes are refused like any other value out of range.
void TestLabelLogic::shiftsOnThePaper_data()
{
    QTest::addColumn<QString>("axis");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("left, the paper's edge") << "Left" << "-102" << true;
    QTest::newRow("left, beyond the edge") << "Left" << "-103" << false;
    QTest::newRow("left, far edge") << "Left" << "1058" << true;
    QTest::newRow("left, beyond the far edge") << "Left" << "1059" << false;
    QTest::newRow("left, largest whole number") << "Left" << "2147483647" << false;
    QTest::newRow("left, smallest whole number") << "Left" << "-2147483648" << false;
    QTest::newRow("top, far edge") << "Top" << "2549" << true;
    QTest::newRow("top, beyond the far edge") << "Top" << "2550" << false;
    QTest::newRow("top, as the list ends") << "Top" << "550" << true;
}

void TestLabelLogic::shiftsOnThePaper()
{
    QFETCH(QString, axis);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    // Any axis other than "Left" gets the top limits, and the rows use only "Left" and "Top".
    const label::ShiftLimits limits = axis == u"Left" ? label::leftShiftLimits() : label::topShiftLimits();
    const QRectF paper(QPointF(0, 0), label::kPaperSize);
    try {
        // shiftOnPage parses the text and checks the range. An accepted shift must then put the
        // whole outline on the paper.
        const int shift = label::shiftOnPage(text, limits);
        QVERIFY2(accepted, qPrintable(text));
        // The whole label stands on the paper.
        const label::Layout layout = axis == u"Left" ? label::layoutFor(shift, 0) : label::layoutFor(0, shift);
        QVERIFY(paper.contains(layout.outline));
    } catch (const PlatformError &e) {
        QVERIFY2(!accepted, qPrintable(e.message()));
        // The refusal message names the axis and both of its limits. Its two sentences are
        // separated by a newline.
        QCOMPARE(e.message(), QStringLiteral("여백의 %1 값은 %2부터 %3까지 입력할 수 있습니다.\n"
                                             "그 밖의 값으로는 라벨이 용지 밖에 인쇄됩니다.")
                                  .arg(axis)
                                  .arg(limits.lowest)
                                  .arg(limits.highest));
    }
    // One step further than a limit leaves the paper.
    QVERIFY(!paper.contains(label::layoutFor(limits.highest + 1, limits.highest + 1).outline));
    // These checks run for every row, refused ones included. They shift both axes one past the
    // axis's own limit, for example (1059, 1059) for Left, and the outline must then leave the
    // paper.
    QVERIFY(!paper.contains(label::layoutFor(limits.lowest - 1, limits.lowest - 1).outline));
}

// A stored shift outside the left limits is read back as the nearest limit. "0001059" parses as
// 1059 and becomes "1058", while an in-range " 10" comes back verbatim with its blank. Text that
// is not a number is passed through unchanged, so a later check can refuse it.
void TestLabelLogic::limitedShiftText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");
    QTest::newRow("list item") << " 10" << " 10";
    QTest::newRow("far edge") << "1058" << "1058";
    QTest::newRow("largest whole number") << "2147483647" << "1058";
    QTest::newRow("beyond any whole number") << "99999999999999999999" << "1058";
    QTest::newRow("leading zeros") << "0001059" << "1058";
    QTest::newRow("far before the edge") << "-99999999999" << "-102";
    QTest::newRow("no number: for OK to refuse") << "abc" << "abc";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("sign alone") << "-" << "-";
}

void TestLabelLogic::limitedShiftText()
{
    QFETCH(QString, stored);
    QFETCH(QString, read);
    QCOMPARE(label::limitedShiftText(stored, label::leftShiftLimits()), read);
}

// Without a company, the name line starts with five blanks. With one, the company comes first and
// five blanks separate it from the name. The honorific is always put in parentheses.
void TestLabelLogic::printedTexts_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("honorific");
    QTest::addColumn<QString>("nameLine");

    QTest::newRow("no company") << "" << "홍길동" << "귀하" << "     홍길동(귀하)";
    QTest::newRow("company") << "한빛상사" << "김철수" << "귀중" << "한빛상사     김철수(귀중)";
    QTest::newRow("typed honorific") << "" << "이영희" << "님" << "     이영희(님)";
}

void TestLabelLogic::printedTexts()
{
    QFETCH(QString, company);
    QFETCH(QString, name);
    QFETCH(QString, honorific);
    QFETCH(QString, nameLine);

    QCOMPARE(label::nameLineText(company, name, honorific), nameLine);
    // The postal line is the code when the flag is true and empty when it is false.
    QCOMPARE(label::postLineText(QStringLiteral("135-080"), true), QStringLiteral("135-080"));
    QCOMPARE(label::postLineText(QStringLiteral("135-080"), false), QString());
}

// Length is counted in bytes: ASCII counts one, a Hangul syllable two, and a character outside the
// BMP two. Up to 41 bytes the text is unchanged. A blank goes after byte 41 when that byte is a
// one-byte character, and otherwise before the two-byte character that holds it. For example, a39
// + "가나" puts 가 at bytes 40–41, so the blank precedes 가.
void TestLabelLogic::breakLongLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");

    const QString a40 = QString(40, u'a');
    const QString a39 = QString(39, u'a');
    QTest::newRow("41 bytes stay") << a40 + u'b' << a40 + u'b';
    // When everything past byte 41 is blank or tab, the line is neither broken nor trimmed.
    QTest::newRow("41 bytes and blanks stay untrimmed") << a40 + QStringLiteral("b  \t") << a40 + QStringLiteral("b  \t");
    QTest::newRow("byte 41 a character of its own") << a40 + QStringLiteral("bc") << a40 + QStringLiteral("b c");
    QTest::newRow("byte 41 begins a Hangul syllable") << a40 + QStringLiteral("가나") << a40 + QStringLiteral(" 가나");
    QTest::newRow("byte 41 ends a Hangul syllable") << a39 + QStringLiteral("가나") << a39 + QStringLiteral(" 가나");
    // 20 syllables are 40 bytes; the 21st holds bytes 41 and 42.
    QTest::newRow("Hangul only") << QString(21, u'가') << QString(20, u'가') + QStringLiteral(" 가");
    // Once the line is broken, its trailing whitespace, CR LF included, is removed.
    QTest::newRow("broken line loses its trailing blanks")
        << a40 + QStringLiteral("bc \r\n") << a40 + QStringLiteral("b c");
    QTest::newRow("character outside the BMP counts two") << a39 + QStringLiteral("😀x")
                                                          << a39 + QStringLiteral(" 😀x");
}

void TestLabelLogic::breakLongLine()
{
    QFETCH(QString, text);
    QFETCH(QString, printed);
    QCOMPARE(label::breakLongLine(text), printed);
}

// Width is measured in the units of the advance callback. In the second row, "서울 강남구" is 6 units,
// and adding " 역삼동" would make 10, more than 9, so the line breaks there. A word wider than the
// width gets a line of its own, and empty text gives one empty line.
void TestLabelLogic::wrapAtBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("fits") << "서울 강남구 역삼동" << 20 << QStringList {"서울 강남구 역삼동"};
    QTest::newRow("breaks at the last blank that fits")
        << "서울 강남구 역삼동 123" << 9 << QStringList {"서울 강남구", "역삼동 123"};
    QTest::newRow("long word alone on its line") << "ab 가나다라마바사 cd" << 4
                                                 << QStringList {"ab", "가나다라마바사", "cd"};
    QTest::newRow("empty") << "" << 10 << QStringList {""};
}

void TestLabelLogic::wrapAtBlanks()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    // One unit per character.
    const auto advance = [](const QString &line) { return double(line.size()); };
    QCOMPARE(label::wrapAtBlanks(text, width, advance), lines);
}

// "Non" means nothing was picked. Otherwise the code is built from the first three characters and
// the fifth to seventh, and the fourth is dropped: it is a hyphen in one row and a '0' in the
// other. The address is the rest after the seventh character.
void TestLabelLogic::postalPick_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<QString>("postCode");
    QTest::addColumn<QString>("address");

    QTest::newRow("nothing picked") << "Non" << false << "" << "";
    QTest::newRow("pick") << "135-080서울 강남구 역삼동" << true << "135-080" << "서울 강남구 역삼동";
    QTest::newRow("code without hyphen rebuilt") << "1350805서울" << true << "135-805" << "서울";
}

void TestLabelLogic::postalPick()
{
    QFETCH(QString, clipboard);
    QFETCH(bool, picked);
    QFETCH(QString, postCode);
    QFETCH(QString, address);

    const auto pick = label::readPostalPick(clipboard);
    QCOMPARE(pick.has_value(), picked);
    if (pick) {
        QCOMPARE(pick->postCode, postCode);
        QCOMPARE(pick->address, address);
    }
}

// The shadow lies depth pixels toward the named direction from the text. Both rectangles lose
// depth from their size on the side that was moved, so they stay inside the client. For example,
// down right at depth 3 keeps the text at (0, 0, 30, 13) and puts the shadow at (3, 3, 27, 10).
void TestLabelLogic::shadowRects_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QRect>("text");
    QTest::addColumn<QRect>("shadow");

    // Client rectangle (0, 0) 30 x 13.
    QTest::newRow("up left") << int(sdUpLeft) << 1 << QRect(1, 1, 29, 12) << QRect(0, 0, 30, 13);
    QTest::newRow("up right") << int(sdUpRight) << 3 << QRect(0, 3, 30, 10) << QRect(3, 0, 27, 13);
    QTest::newRow("down left") << int(sdDnLeft) << 3 << QRect(3, 0, 27, 13) << QRect(0, 3, 30, 10);
    QTest::newRow("down right") << int(sdDnRight) << 3 << QRect(0, 0, 30, 13) << QRect(3, 3, 27, 10);
    QTest::newRow("depth 0 lies under the text") << int(sdDnRight) << 0 << QRect(0, 0, 30, 13)
                                                 << QRect(0, 0, 30, 13);
}

void TestLabelLogic::shadowRects()
{
    QFETCH(int, direction);
    QFETCH(int, depth);
    QFETCH(QRect, text);
    QFETCH(QRect, shadow);

    // The direction travels through the table as int and is cast back to the enum here.
    const ShadowRects rects = ::shadowRects(QRect(0, 0, 30, 13), TShadowDirection(direction), depth);
    QCOMPARE(rects.text, text);
    QCOMPARE(rects.shadow, shadow);
}

// QTEST_APPLESS_MAIN creates no application object, so nothing here may need a GUI.
QTEST_APPLESS_MAIN(TestLabelLogic)
#include "tst_labellogic.moc"
