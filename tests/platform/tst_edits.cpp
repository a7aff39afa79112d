// The masked edit of dates and postal codes, and the edit whose limit counts
// code-page-949 bytes.

#include "ByteLimitedLineEdit.h"
#include "MaskEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>

namespace {
const QString kDateMask = QStringLiteral("####.##.##;1;_");
const QString kPostMask = QStringLiteral("###-###");
} // namespace

class TestEdits : public QObject
{
    Q_OBJECT
private slots:
    void emptyMask_data();
    void emptyMask();
    void setMaskedText_data();
    void setMaskedText();
    void typing_data();
    void typing();
    void caretAtEnd();

    void byteLimit_data();
    void byteLimit();
    void lowerLimitCutsText();
    void byteLimitCaretAtEnd();
};

void TestEdits::emptyMask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("masked");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("maxLength");
    QTest::newRow("date") << kDateMask << "    .  .  " << "____.__.__" << 10;
    QTest::newRow("postal code") << kPostMask << "   -   " << "___-___" << 7;
}

void TestEdits::emptyMask()
{
    QFETCH(QString, mask);
    MaskEdit edit;
    edit.setEditMask(mask);
    QTEST(edit.maskedText(), "masked");
    QTEST(edit.displayText(), "shown");
    QTEST(edit.maxLength(), "maxLength");

    // Emptied again after a text: back to the blank mask.
    edit.setMaskedText(QStringLiteral("1234567890"));
    edit.setMaskedText(QString());
    QTEST(edit.maskedText(), "masked");
    edit.setMaskedText(QStringLiteral("1234567890"));
    edit.clear();
    QTEST(edit.maskedText(), "masked");
}

void TestEdits::setMaskedText_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    QTest::newRow("full date") << kDateMask << "2010.02.08" << "2010.02.08";
    QTest::newRow("half-filled date keeps its places") << kDateMask << "2010.1 .08" << "2010.1 .08";
    QTest::newRow("blank year") << kDateMask << "    .02.08" << "    .02.08";
    QTest::newRow("blank inside the year") << kDateMask << "20 0.02.08" << "20 0.02.08";
    QTest::newRow("signs are admitted") << kDateMask << "+201.-2.08" << "+201.-2.08";
    QTest::newRow("letters leave their place empty") << kDateMask << "2010.ab.08" << "2010.  .08";
    QTest::newRow("short text") << kDateMask << "2010.02." << "2010.02.  ";
    QTest::newRow("too long") << kDateMask << "2010.02.081" << "2010.02.08";
    QTest::newRow("postal code") << kPostMask << "123-456" << "123-456";
    QTest::newRow("postal code, part blank") << kPostMask << "12 -4" << "12 -4  ";
}

void TestEdits::setMaskedText()
{
    QFETCH(QString, mask);
    QFETCH(QString, text);
    MaskEdit edit;
    edit.setEditMask(mask);
    edit.setMaskedText(text);
    QTEST(edit.maskedText(), "masked");
}

void TestEdits::typing_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("masked");
    QTest::newRow("digits skip the literals") << kDateMask << "20100208" << "2010.02.08";
    QTest::newRow("letters are refused") << kDateMask << "2a0b1c0" << "2010.  .  ";
    QTest::newRow("part typed") << kDateMask << "20101" << "2010.1 .  ";
    QTest::newRow("postal code") << kPostMask << "123456" << "123-456";
}

void TestEdits::typing()
{
    QFETCH(QString, mask);
    QFETCH(QString, keys);
    MaskEdit edit;
    edit.setEditMask(mask);
    edit.show();
    edit.setFocus();
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, keys);
    QTEST(edit.maskedText(), "masked");
}

void TestEdits::caretAtEnd()
{
    MaskEdit edit;
    edit.setEditMask(kDateMask);
    edit.setMaskedText(QStringLiteral("2010.02.08"));
    edit.setCursorPosition(0);
    edit.setCursorPosition(99);
    QCOMPARE(edit.cursorPosition(), 10);
    edit.setCursorPosition(-5);
    QCOMPARE(edit.cursorPosition(), 0);
    edit.setCursorPosition(5);
    QCOMPARE(edit.cursorPosition(), 5);
}

enum class Input { Type, Paste, Insert, Commit, SetText };
Q_DECLARE_METATYPE(Input)

void TestEdits::byteLimit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("limit");
    QTest::addColumn<Input>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("afterCursor");

    QTest::newRow("typing up to the limit") << "" << 0 << 5 << Input::Type << "abcdefg" << "abcde" << 5;
    QTest::newRow("typing after hangul") << "가나" << 2 << 5 << Input::Type << "xy" << "가나x" << 3;
    QTest::newRow("paste cut to the room left") << "xy" << 1 << 6 << Input::Paste << "abc가나" << "xabcy" << 4;
    QTest::newRow("paste never splits hangul") << "" << 0 << 5 << Input::Paste << "가나다" << "가나" << 2;
    QTest::newRow("insert") << "ab" << 2 << 4 << Input::Insert << "가나" << "ab가" << 3;
    QTest::newRow("input method commit") << "가나" << 2 << 7 << Input::Commit << "다라" << "가나다" << 3;
    QTest::newRow("set text keeps its first bytes") << "old" << 0 << 5 << Input::SetText << "가나다라" << "가나" << 2;
    QTest::newRow("set text that fits") << "old" << 0 << 5 << Input::SetText << "가a나" << "가a나" << 3;
    QTest::newRow("no limit") << "" << 0 << 0 << Input::SetText << "가나다라마바사" << "가나다라마바사" << 7;
}

void TestEdits::byteLimit()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(int, limit);
    QFETCH(Input, how);
    QFETCH(QString, input);

    ByteLimitedLineEdit edit;
    edit.setByteLimit(limit);
    edit.setText(before);
    edit.show();
    edit.setFocus();
    edit.setCursorPosition(cursor);
    switch (how) {
    case Input::Type:
        QTest::keyClicks(&edit, input);
        break;
    case Input::Paste:
        QGuiApplication::clipboard()->setText(input);
        edit.paste();
        break;
    case Input::Insert:
        edit.insert(input);
        break;
    case Input::Commit: {
        QInputMethodEvent event;
        event.setCommitString(input);
        QCoreApplication::sendEvent(&edit, &event);
        break;
    }
    case Input::SetText:
        edit.setText(input);
        break;
    }
    QTEST(edit.text(), "after");
    QTEST(edit.cursorPosition(), "afterCursor");
}

void TestEdits::lowerLimitCutsText()
{
    ByteLimitedLineEdit edit;
    edit.setText(QStringLiteral("가나다라"));
    edit.setCursorPosition(1);
    edit.setByteLimit(5);
    QCOMPARE(edit.text(), QStringLiteral("가나"));
    QCOMPARE(edit.byteLimit(), 5);
}

void TestEdits::byteLimitCaretAtEnd()
{
    ByteLimitedLineEdit edit;
    edit.setText(QStringLiteral("서울시"));
    edit.setCursorPosition(0);
    edit.setCursorPosition(99);
    QCOMPARE(edit.cursorPosition(), 3);
}

QTEST_MAIN(TestEdits)
#include "tst_edits.moc"
