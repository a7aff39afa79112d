// The libraries of maker/, loaded through the program's own call, with
// their modal windows answered by a timer; and the calculator's arithmetic.

#include "Calculator.h"
#include "Cp949Text.h"
#include "MakerCall.h"
#include "TempProgramFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

using Answer = std::function<void(QWidget *)>;
Q_DECLARE_METATYPE(Answer)

namespace {

// Answers each modal window that shows up while it lives.
class ModalAnswerer
{
public:
    explicit ModalAnswerer(Answer answer)
        : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last)
                return;
            m_last = modal;
            ++answered;
            m_answer(modal);
            // A failed answer must not leave the test waiting on the window.
            if (QTest::currentTestFailed() && modal->isVisible())
                modal->close();
        });
        m_timer.start(10);
    }
    int answered = 0;

private:
    Answer m_answer;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

// Whether a library of this name is still mapped into the process.
bool isLoaded(const QString &fileName)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return true;
    return maps.readAll().contains(QFile::encodeName(u'/' + fileName));
}

} // namespace

// Takes the URLs that the desktop would have opened, and notes whether a
// watched descriptor would have been kept from the handler started for it.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
    int watchedFd = -1;
    QList<bool> watchedKeptBack;
public slots:
    void open(const QUrl &url)
    {
        opened << url;
        if (watchedFd >= 0)
            watchedKeptBack << ((::fcntl(watchedFd, F_GETFD) & FD_CLOEXEC) != 0);
    }
};

class TestMakerStandIns : public QObject
{
    Q_OBJECT

private slots:
    void calculator_data();
    void calculator();
    void calculatorWindow();
    void specialCharacters_data();
    void specialCharacters();
    void webPage_data();
    void webPage();
    void webPageGetsNoneOfOurFiles();
};

void TestMakerStandIns::calculator_data()
{
    // Keys: digits, + - * / = and C.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("display");
    QTest::newRow("nothing typed") << "" << "0";
    QTest::newRow("sum") << "12+34=" << "46";
    QTest::newRow("left to right") << "2+3*4=" << "20";
    QTest::newRow("negative") << "7-10=" << "-3";
    QTest::newRow("fraction") << "1/4=" << "0.25";
    QTest::newRow("repeating") << "1/3=" << "0.333333333333333";
    QTest::newRow("pending shows total") << "12+3*" << "15";
    QTest::newRow("entry shown") << "12+3" << "3";
    QTest::newRow("operator replaced") << "2+*3=" << "6";
    QTest::newRow("equals reuses shown") << "5+=" << "10";
    QTest::newRow("continue from result") << "2+3=*4=" << "20";
    QTest::newRow("digit after equals starts anew") << "9+1=3" << "3";
    QTest::newRow("new sum after equals") << "9+1=3+4=" << "7";
    QTest::newRow("leading zeros") << "0007" << "7";
    QTest::newRow("entry length capped") << "1234567890123456" << "123456789012345";
    QTest::newRow("no negative zero") << "0-5*0=" << "0";
    QTest::newRow("clear mid-way") << "12+3C4=" << "4";
    QTest::newRow("divide by zero") << "5/0=" << "오류";
    QTest::newRow("error holds") << "5/0=3+2=" << "오류";
    QTest::newRow("clear after error") << "5/0=C2+2=" << "4";
    QTest::newRow("overflow") << "999999999999999*=*=*=*=*=" << "오류";
}

void TestMakerStandIns::calculator()
{
    QFETCH(QString, keys);
    QFETCH(QString, display);
    using Op = Calculator::Operation;
    Calculator calc;
    for (QChar key : keys) {
        switch (key.unicode()) {
        case '+': calc.operation(Op::Add); break;
        case '-': calc.operation(Op::Subtract); break;
        case '*': calc.operation(Op::Multiply); break;
        case '/': calc.operation(Op::Divide); break;
        case '=': calc.equals(); break;
        case 'C': calc.clear(); break;
        default: calc.digit(key.digitValue()); break;
        }
    }
    QCOMPARE(calc.display(), display);
}

void TestMakerStandIns::calculatorWindow()
{
    TempProgramFolder folder;
    QVERIFY(folder.linkFromBuild(QStringLiteral("Calcwedge.so")));
    QString shown;
    ModalAnswerer answerer([&](QWidget *dialog) {
        for (const char *key : {"digit1", "digit2", "multiply", "digit3", "equals"})
            dialog->findChild<QPushButton *>(QLatin1String(key))->click();
        shown = dialog->findChild<QLabel *>(QStringLiteral("display"))->text();
        dialog->findChild<QToolButton *>(QStringLiteral("closeButton"))->click();
    });

    ShowCalculator();

    QCOMPARE(answerer.answered, 1);
    QCOMPARE(shown, QStringLiteral("36"));
    QVERIFY(!isLoaded(QStringLiteral("Calcwedge.so")));
}

void TestMakerStandIns::specialCharacters_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("clipboard");

    const auto pick = [](const QString &glyph, Qt::Key key) {
        return Answer([glyph, key](QWidget *dialog) {
            auto *grid = dialog->findChild<QTableWidget *>(QStringLiteral("glyphGrid"));
            const QList<QTableWidgetItem *> found = grid->findItems(glyph, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            grid->setCurrentItem(found.first());
            QTest::keyClick(grid, key);
        });
    };
    QTest::newRow("pick with Enter") << pick(QStringLiteral("★"), Qt::Key_Return) << QStringLiteral("★");
    QTest::newRow("pick in a later row") << pick(QStringLiteral("㉿"), Qt::Key_Enter) << QStringLiteral("㉿");
    QTest::newRow("pick by double-click") << Answer([](QWidget *dialog) {
        auto *grid = dialog->findChild<QTableWidget *>(QStringLiteral("glyphGrid"));
        QTableWidgetItem *item = grid->findItems(QStringLiteral("♥"), Qt::MatchExactly).first();
        const QPoint centre = grid->visualItemRect(item).center();
        // What a mouse sends: press, release, double-click, release.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, centre);
    }) << QStringLiteral("♥");
    QTest::newRow("close button") << Answer([](QWidget *dialog) {
        dialog->findChild<QToolButton *>(QStringLiteral("closeButton"))->click();
    }) << QStringLiteral("Non");
    QTest::newRow("Escape") << Answer([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); })
                            << QStringLiteral("Non");
}

void TestMakerStandIns::specialCharacters()
{
    QFETCH(Answer, answer);
    QFETCH(QString, clipboard);
    TempProgramFolder folder;
    QVERIFY(folder.linkFromBuild(QStringLiteral("Glyphbin.so")));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    ModalAnswerer answerer(answer);

    QVERIFY(ShowSpecialChars());

    QCOMPARE(answerer.answered, 1);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
    QVERIFY(!isLoaded(QStringLiteral("Glyphbin.so")));
}

void TestMakerStandIns::webPage_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("http") << "http://www.example.test/help/pelvaro/pelvamain.htm" << true;
    QTest::newRow("https") << "https://www.example.test/soft.htm" << true;
    QTest::newRow("file") << "file:///tmp/help.htm" << true;
    QTest::newRow("Hangul in the address") << "http://www.example.test/도움말.htm" << true;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("other scheme") << "ftp://www.example.test/a.htm" << false;
    QTest::newRow("no scheme") << "www.example.test/a.htm" << false;
    QTest::newRow("empty") << "" << false;
}

void TestMakerStandIns::webPage()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    TempProgramFolder folder;
    QVERIFY(folder.linkFromBuild(QStringLiteral("Newsflap.so")));
    UrlCatcher catcher;
    const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                                 QStringLiteral("javascript"), QStringLiteral("ftp")};
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    QStringList errors;
    ModalAnswerer answerer([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        errors << box->text();
        box->done(0);
    });

    using Webnote = void (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char *);
    const QByteArray bytes = cp949::encode(address);
    QVERIFY(makerCall<Webnote>(QStringLiteral("Newsflap.so"), "webnote",
                               [&](Webnote webnote) { webnote(0, 720, 1014, 557, bytes.constData()); }));

    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    if (opens) {
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(address)});
        QVERIFY(errors.isEmpty());
    } else {
        QVERIFY(catcher.opened.isEmpty());
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("열 수 없습니다")), qPrintable(errors.first()));
    }
    QVERIFY(!isLoaded(QStringLiteral("Newsflap.so")));
}

void TestMakerStandIns::webPageGetsNoneOfOurFiles()
{
    TempProgramFolder folder;
    QVERIFY(folder.linkFromBuild(QStringLiteral("Newsflap.so")));
    // Open as the database engine keeps its file: without close-on-exec.
    const int database = ::open(QFile::encodeName(folder.file(QStringLiteral("hAcunt.gdb"))).constData(),
                                O_RDWR | O_CREAT, 0600);
    QVERIFY(database > STDERR_FILENO);
    const auto closeDatabase = qScopeGuard([&] { ::close(database); });

    UrlCatcher catcher;
    catcher.watchedFd = database;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    const auto unsetHandler = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); });

    using Webnote = void (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char *);
    QVERIFY(makerCall<Webnote>(QStringLiteral("Newsflap.so"), "webnote", [](Webnote webnote) {
        webnote(0, 720, 1014, 557, "http://www.example.test/help/pelvaro/pelvamain.htm");
    }));
    QCOMPARE(catcher.watchedKeptBack, QList<bool>{true});
}

QTEST_MAIN(TestMakerStandIns)
#include "tst_makerstandins.moc"
