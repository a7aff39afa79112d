// Postrove.so through the program's loader: the dialog opened by PostNmbr,
// driven like a user, and the answer read back from the clipboard.

#include "FontSubstitutions.h"
#include "Library.h"
#include "ModalDriver.h"
#include "PlatformInfo.h"
#include "TempProgramFolder.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <cstdint>

namespace {

using PostNmbrFn = void (*)(int32_t, int32_t, int32_t, int32_t);

// Seeded by prepare before each dialog opens, so the later checks for "Non" show that the dialog
// itself wrote the clipboard and did not find it already set.
const QString kEarlier = QStringLiteral("earlier clipboard text");

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// The callers' cut of a pick: code from characters 1-3 and 5-7, address
// from the 8th character on.
QString codeOf(const QString &pick)
{
    // The pick holds the dash at index 3 already, so the code is rebuilt around it: "135-080서울 강남구
    // 역삼동" gives "135" + '-' + "080" = "135-080".
    return pick.left(3) + u'-' + pick.mid(4, 3);
}
QString addressOf(const QString &pick)
{
    // Code and address are joined with no separator, so the address of the pick above starts at
    // index 7: "서울 강남구 역삼동".
    return pick.mid(7);
}

QLineEdit *searchEdit(QWidget *dialog)
{
    // findChild returns null when no child carries this object name, and every caller dereferences
    // the result.
    return dialog->findChild<QLineEdit *>(QStringLiteral("sdong"));
}
QTableView *grid(QWidget *dialog)
{
    return dialog->findChild<QTableView *>(QStringLiteral("RxDBGrid"));
}

// Return after the text is what starts the search; tests read the grid's row count only after this
// returns.
void search(QWidget *dialog, const QString &text)
{
    typeText(searchEdit(dialog), text);
    QTest::keyClick(searchEdit(dialog), Qt::Key_Return);
}

} // namespace

// Each test loads Postrove.so into a fresh temporary folder and calls PostNmbr, while a
// ModalDriver script works the dialog named "mainf". The script captures what it sees, and the
// checks run after the call has returned.
class TestPostNmbr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void closeWithoutPick_data();
    void closeWithoutPick();
    void pick_data();
    void pick();
    void pickWithNoRowListed();
    void listIsReadOnly();
    void missingDataFile();

private:
    // Loads Postrove.so from the folder, calls PostNmbr while driver answers
    // its windows, and unloads it again.
    void callPostNmbr(const TempProgramFolder &folder, ModalDriver &driver);

    // The clipboard check makes sure the seed really took, so a later match on "Non" cannot come
    // from a leftover value.
    static void prepare(const TempProgramFolder &folder, bool withData = true)
    {
        QVERIFY(folder.linkFromBuild(QStringLiteral("Postrove.so")));
        if (withData)
            QVERIFY(folder.copyFromBuild(QStringLiteral("post.cds")));
        QGuiApplication::clipboard()->setText(kEarlier);
        QCOMPARE(clipboardText(), kEarlier);
    }
};

// Qt runs this once, before the first test function.
void TestPostNmbr::initTestCase()
{
    installFontSubstitutions();
}

void TestPostNmbr::callPostNmbr(const TempProgramFolder &folder, ModalDriver &driver)
{
    Library library(folder.file(QStringLiteral("Postrove.so")));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    const auto postNmbr = library.resolveAs<PostNmbrFn>("PostNmbr");
    QVERIFY(postNmbr);

    // The arguments map to the geometry checked in closeWithoutPick: 120 is the top, 100 the left,
    // 580 the height including the caption, and 454 the width.
    postNmbr(120, 100, 580, 454);

    QVERIFY(!driver.timedOut);
    QVERIFY(driver.scriptRan);
    // The dialog is gone before the library is: nothing of it may outlive dlclose.
    for (QWidget *w : QApplication::allWidgets())
        QVERIFY(w->objectName() != QStringLiteral("mainf"));
    // Unloading comes only after the loop has found no "mainf" widget still alive.
    library.unload();
}

void TestPostNmbr::closeWithoutPick_data()
{
    // "mExit0" and "mClose" are object names of tool buttons looked up at click time, while
    // "window" and "escape" take their own branches in the script.
    QTest::addColumn<QString>("way");
    QTest::newRow("title close button") << "mExit0";
    QTest::newRow("panel close button") << "mClose";
    QTest::newRow("window manager") << "window";
    QTest::newRow("escape") << "escape";
}

void TestPostNmbr::closeWithoutPick()
{
    QFETCH(QString, way);
    TempProgramFolder folder;
    prepare(folder);

    QRect geometry;
    ModalDriver driver(QStringLiteral("mainf"), [&](QWidget *dialog) {
        // Taken inside the script, because the dialog no longer exists once callPostNmbr returns.
        geometry = dialog->geometry();
        // Nothing picked yet: "Non" is there from the start.
        QCOMPARE(clipboardText(), QStringLiteral("Non"));
        // Text copied while the dialog is open is no answer either.
        QGuiApplication::clipboard()->setText(QStringLiteral("copied meanwhile"));
        if (way == u"window")
            dialog->close();
        else if (way == u"escape")
            QTest::keyClick(searchEdit(dialog), Qt::Key_Escape);
        else
            dialog->findChild<QToolButton *>(way)->click();
    });
    callPostNmbr(folder, driver);

    // The client area excludes the caption. With a caption height of 24, for example, the expected
    // rectangle is (100, 120, 454, 556).
    QCOMPARE(geometry, QRect(100, 120, 454, 580 - PlatformInfo::captionHeight()));
    QCOMPARE(clipboardText(), QStringLiteral("Non"));
}

void TestPostNmbr::pick_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("address");

    // Searching "역삼" lists one row, and Return on it picks row 0.
    QTest::newRow("return in the list") << "return" << "역삼" << 1 << 0 << "135-080" << "서울 강남구 역삼동";
    // Two rows of dong 효자동: file order, so Chuncheon comes first.
    QTest::newRow("double-click on a row")
        << "double-click" << "효자동" << 2 << 1 << "790-784" << "경북 포항시 남구 효자동 포항공과대학교";
}

void TestPostNmbr::pick()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(int, listed);
    QFETCH(int, row);
    QFETCH(QString, code);
    QFETCH(QString, address);

    TempProgramFolder folder;
    prepare(folder);

    // These start values fail the checks below if the script never ran: allRows 0 is not above 10,
    // and rowsFound -1 matches no listed count.
    int allRows = 0;
    int rowsFound = -1;
    bool gridFocused = false;
    ModalDriver driver(QStringLiteral("mainf"), [&](QWidget *dialog) {
        QTableView *list = grid(dialog);
        // Read before searching, this is the size of the whole list loaded from post.cds.
        allRows = list->model()->rowCount();
        search(dialog, text);
        rowsFound = list->model()->rowCount();
        // The window may not be active yet on a busy machine; ask which
        // widget the dialog gave its focus to.
        gridFocused = dialog->focusWidget() == list;
        if (how == u"return") {
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            // The click lands in column 1 of the wanted row.
            const QRect cell = list->visualRect(list->model()->index(row, 1));
            // A real double-click: the first click makes the row current.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        }
    });
    callPostNmbr(folder, driver);

    QVERIFY(allRows > 10);
    QCOMPARE(rowsFound, listed);
    QVERIFY(gridFocused);
    const QString answer = clipboardText();
    // The answer must split back into code and address using the cut that callers apply.
    QCOMPARE(answer, code + address);
    QCOMPARE(codeOf(answer), code);
    QCOMPARE(addressOf(answer), address);
}

void TestPostNmbr::pickWithNoRowListed()
{
    TempProgramFolder folder;
    prepare(folder);

    int rowsFound = -1;
    ModalDriver driver(QStringLiteral("mainf"), [&](QWidget *dialog) {
        // No listed address matches this text, so the grid is left empty.
        search(dialog, QStringLiteral("없는 주소"));
        rowsFound = grid(dialog)->model()->rowCount();
        QTest::keyClick(grid(dialog), Qt::Key_Return);
    });
    callPostNmbr(folder, driver);

    QCOMPARE(rowsFound, 0);
    QCOMPARE(clipboardText(), QStringLiteral("Non"));
}

void TestPostNmbr::listIsReadOnly()
{
    TempProgramFolder folder;
    prepare(folder);

    QStringList before, after;
    bool stillOpen = false;
    // Each row's columns 0 and 1 are joined, so an edit to either column changes the comparison.
    auto rowsOf = [](QTableView *list) {
        QStringList texts;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            texts << list->model()->index(r, 0).data().toString() + list->model()->index(r, 1).data().toString();
        return texts;
    };
    ModalDriver driver(QStringLiteral("mainf"), [&](QWidget *dialog) {
        QTableView *list = grid(dialog);
        list->setFocus();
        before = rowsOf(list);
        // These keys could insert, delete, edit or type into the list. The dialog must also stay
        // open through all of them.
        for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_F2, Qt::Key_X, Qt::Key_Backspace})
            QTest::keyClick(list, key);
        after = rowsOf(list);
        stillOpen = dialog->isVisible();
        dialog->close();
    });
    callPostNmbr(folder, driver);

    QVERIFY(stillOpen);
    QVERIFY(!before.isEmpty());
    QCOMPARE(after, before);
    QCOMPARE(clipboardText(), QStringLiteral("Non"));
}

void TestPostNmbr::missingDataFile()
{
    TempProgramFolder folder;
    // post.cds is not copied, so the library finds no data file.
    prepare(folder, false);

    int rows = -1;
    ModalDriver driver(QStringLiteral("mainf"), [&](QWidget *dialog) {
        rows = grid(dialog)->model()->rowCount();
        dialog->close();
    });
    callPostNmbr(folder, driver);

    // Said in Korean, naming the file but not the program folder.
    QCOMPARE(driver.boxTexts, QStringList {QStringLiteral("우편번호 파일(post.cds)을 찾을 수 없습니다.")});
    // The dialog still opens, but with an empty list.
    QCOMPARE(rows, 0);
    QCOMPARE(clipboardText(), QStringLiteral("Non"));
}

QTEST_MAIN(TestPostNmbr)
#include "tst_postnmbr.moc"
