// The list window's spreadsheet buttons on a database: what is written,
// where, what is opened, and the wait window and the list around it.
// The desktop's opener is stood in for by small scripts of the test's own.

#include "LedgerFixture.h"
#include "FakePrintQueue.h"
#include "SmallFileSystem.h"
#include "XlsxReader.h"

#include "MaskEdit.h"
#include "SheetExport.h"
#include "Splash.h"

#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <csignal>

namespace {

bool waitWindowUp()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<TSprSfm *>(w) && w->isVisible())
            return true;
    }
    return false;
}

const QString kCannotOpen = QStringLiteral("Excel 프로그램을 실행할 수 없습니다.");

// The files this process holds open that are no longer in any folder.
QStringList openDeletedFiles()
{
    QStringList files;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.endsWith(QStringLiteral(" (deleted)")))
            files << target;
    }
    return files;
}

} // namespace

class TestExcelExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ledgerList();
    void addressBook();
    void emptyList_data();
    void emptyList();
    void openerFails_data();
    void openerFails();
    void openerStaysRunning();
    void noTemporaryFolder();
    void fullDisk();
    void printServiceThatNeverAnswers();

private:
    TfSubunt *ledgerWithLines();
    QStringList filesLeft() const;
    // An opener script with body after its first line; it notes the file
    // it was given in the log first.
    QString opener(const QString &body);
    // The files the openers were given, in order.
    QStringList opened() const;

    std::unique_ptr<LedgerFixture> m_fx;
    std::unique_ptr<QTemporaryDir> m_temp;
    QTemporaryDir m_scripts;
    QByteArray m_previousTemp;
};

void TestExcelExport::init()
{
    m_fx = std::make_unique<LedgerFixture>();
    QVERIFY(m_fx->ready());
    // Workbooks land in a folder of the test's own.
    m_temp = std::make_unique<QTemporaryDir>();
    m_previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_temp->path().toLocal8Bit());
    QFile::remove(m_scripts.filePath(QStringLiteral("opened.log")));
    SheetExport::setWorkbookOpener(opener(QStringLiteral("exit 0")), 5000);
}

void TestExcelExport::cleanup()
{
    SheetExport::setWorkbookOpener(QString(), 0);
    qputenv("TMPDIR", m_previousTemp);
    m_fx.reset();
    m_temp.reset();
}

QString TestExcelExport::opener(const QString &body)
{
    static int made = 0;
    const QString path = m_scripts.filePath(QStringLiteral("opener%1").arg(++made));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n%2\n")
                     .arg(m_scripts.filePath(QStringLiteral("opened.log")), body)
                     .toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QStringList TestExcelExport::opened() const
{
    QFile log(m_scripts.filePath(QStringLiteral("opened.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList TestExcelExport::filesLeft() const
{
    return QDir(m_temp->path()).entryList(QDir::Files);
}

TfSubunt *TestExcelExport::ledgerWithLines()
{
    if (!m_fx->insert({{"2010.01.02", "A", 1000, 0, 5, QStringLiteral("월급")},
                       {"2010.01.10", "B", 0, 300, 5, QStringLiteral("점심"), QStringLiteral("카드")},
                       {"2010.01.20", "C", 0, 700, 5, QStringLiteral("저녁")},
                       {"2010.02.01", "D", 0, 50, 5, QStringLiteral("범위 밖")}}))
        return nullptr;
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    w->IndexB->click();
    w->rCalBtnClick();
    return w;
}

void TestExcelExport::ledgerList()
{
    TfSubunt *w = ledgerWithLines();
    QVERIFY(w);
    // The expense lines of the range, newest first, standing on the second.
    w->AntGbn->setCurrentIndex(2);
    w->AntGbnChange();
    QCOMPARE(w->THAcunt->rowCount(), 2);
    w->THAcunt->setCurrentRow(1);

    w->ExcelBtn0->click();

    QCOMPARE(opened().size(), 1);
    QVERIFY(!waitWindowUp());
    QVERIFY(m_fx->boxes().shown.isEmpty());
    QCOMPARE(w->THAcunt->currentRow(), 1);

    const QFileInfo file(opened().first());
    QCOMPARE(file.absolutePath(), QDir(m_temp->path()).canonicalPath());
    XlsxSheet x;
    QVERIFY(x.load(file.filePath()));
    QCOMPARE(x.text("B1"), QStringLiteral(" ※구분[지출]  출력구간: 2010.01.01 ~ 2010.01.31"));
    // The list as loaded, in its order, with the stored running balance.
    QCOMPARE(x.text("B3"), QStringLiteral("2010.01.20"));
    QCOMPARE(x.text("E3"), QStringLiteral("저녁"));
    QCOMPARE(x.text("G3"), QStringLiteral("700"));
    QVERIFY(!x.cell("H3").hasValue); // a zero balance
    QCOMPARE(x.text("H4"), QStringLiteral("700"));
    QCOMPARE(x.text("I4"), QStringLiteral("카드"));
    QCOMPARE(x.text("B4"), QStringLiteral("2010.01.10"));
    QVERIFY(!x.cell("B5").hasValue);

    // Again: a second workbook beside the first, which stays as it was.
    w->ExcelBtn0->click();
    QCOMPARE(opened().size(), 2);
    QVERIFY(opened()[1] != file.filePath());
    QCOMPARE(filesLeft().size(), 2);
}

void TestExcelExport::addressBook()
{
    const QString insert = QStringLiteral("insert into CUSTOMER (MCD,GUBN,SANGHO,MTEL,MFAX,ADDR,EMAIL,ZIP,TAG) values ");
    QVERIFY(m_fx->exec(insert + QStringLiteral("(1,'가족','홍길동','(  02)123-4567','( 010)1234-5678','서울 강남구','친척','135080','C')")));
    QVERIFY(m_fx->exec(insert + QStringLiteral("(2,'가족','김영희','','','','','','C')")));
    QVERIFY(m_fx->exec(insert + QStringLiteral("(3,'동창','박철수','','','','','','C')")));
    m_fx->showMain();
    hAddrBtnClick();
    TfSubunt *w = fSubunt;
    QVERIFY(w);
    // One group, standing on its second contact.
    w->NmGbn->setCurrentIndex(w->NmGbn->findText(QStringLiteral("가족")));
    w->NmGbnChange();
    QCOMPARE(w->THAddr->rowCount(), 2);
    w->THAddr->setCurrentRow(1);

    w->ExcelBtn1->click();

    QCOMPARE(opened().size(), 1);
    QVERIFY(!waitWindowUp());
    QVERIFY(m_fx->boxes().shown.isEmpty());
    QCOMPARE(w->THAddr->currentRow(), 1);

    const QFileInfo file(opened().first());
    QCOMPARE(file.absolutePath(), QDir(m_temp->path()).canonicalPath());
    QVERIFY(file.fileName().startsWith(QStringLiteral("주소록-")));
    XlsxSheet x;
    QVERIFY(x.load(file.filePath()));
    QCOMPARE(x.text("B1"), QStringLiteral("구분:[가족] 주소록 목록"));
    // The contacts of the group by name, with the postal code as listed.
    QCOMPARE(x.text("C3"), QStringLiteral(" 김영희"));
    QVERIFY(!x.cell("F3").hasValue);
    QCOMPARE(x.text("C4"), QStringLiteral(" 홍길동"));
    QCOMPARE(x.text("D4"), QStringLiteral(" ") + w->THAddr->text(1, QStringLiteral("MFAX")));
    QCOMPARE(x.text("F4"), QStringLiteral("135-080"));
    QCOMPARE(x.text("H4"), QStringLiteral("친척"));
    QVERIFY(!x.cell("B5").hasValue);
}

void TestExcelExport::emptyList_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("ledger") << 0;
    QTest::newRow("address book") << 1;
}

void TestExcelExport::emptyList()
{
    QFETCH(int, page);
    m_fx->showMain();
    page == 0 ? hAcuntBtnClick() : hAddrBtnClick();
    TfSubunt *w = fSubunt;
    QVERIFY(w);
    QVERIFY((page == 0 ? w->THAcunt : w->THAddr)->isEmpty());
    (page == 0 ? w->ExcelBtn0 : w->ExcelBtn1)->click();
    QVERIFY(opened().isEmpty());
    QVERIFY(m_fx->boxes().shown.isEmpty());
    QVERIFY(filesLeft().isEmpty());
}

void TestExcelExport::openerFails_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("opener ends in failure") << QStringLiteral("exit 3");
    QTest::newRow("opener killed") << QStringLiteral("kill -9 $$");
    QTest::newRow("no such program") << QString();
    QTest::newRow("none in the search path") << QStringLiteral("no-opener-of-this-name");
}

void TestExcelExport::openerFails()
{
    QFETCH(QString, program);
    if (program.isEmpty())
        SheetExport::setWorkbookOpener(m_scripts.filePath(QStringLiteral("gone")), 5000);
    else if (program.contains(u' '))
        SheetExport::setWorkbookOpener(opener(program), 5000);
    else
        SheetExport::setWorkbookOpener(program, 5000);
    TfSubunt *w = ledgerWithLines();
    QVERIFY(w);

    w->ExcelBtn0->click();

    // Said every time, with where the finished workbook is kept.
    QCOMPARE(m_fx->boxes().shown.size(), 1);
    const QString text = m_fx->boxes().shown.first().text;
    QVERIFY2(text.startsWith(kCannotOpen), qPrintable(text));
    QCOMPARE(filesLeft().size(), 1);
    const QString kept = QDir(m_temp->path()).filePath(filesLeft().first());
    QVERIFY2(text.endsWith(QDir::toNativeSeparators(kept)), qPrintable(text));
    XlsxSheet x;
    QVERIFY(x.load(kept));
    QCOMPARE(x.text("B3"), QStringLiteral("2010.01.20"));
    QVERIFY(!waitWindowUp());
}

void TestExcelExport::openerStaysRunning()
{
    // An opener that keeps the spreadsheet program running until it is
    // closed: still running at the end of the wait, it has the workbook.
    const QString pidFile = m_scripts.filePath(QStringLiteral("opener.pid"));
    SheetExport::setWorkbookOpener(opener(QStringLiteral("echo $$ > '%1'\nexec sleep 30").arg(pidFile)), 100);
    TfSubunt *w = ledgerWithLines();
    QVERIFY(w);

    w->ExcelBtn0->click();

    QVERIFY(m_fx->boxes().shown.isEmpty());
    QCOMPARE(opened().size(), 1);
    QCOMPARE(filesLeft().size(), 1);
    QFile pid(pidFile);
    QVERIFY(pid.open(QIODevice::ReadOnly));
    ::kill(pid.readAll().trimmed().toInt(), SIGKILL);
}

void TestExcelExport::noTemporaryFolder()
{
    TfSubunt *w = ledgerWithLines();
    QVERIFY(w);
    qputenv("TMPDIR", m_temp->filePath(QStringLiteral("gone")).toLocal8Bit());

    w->ExcelBtn0->click();

    QCOMPARE(m_fx->boxes().shown.size(), 1);
    QCOMPARE(m_fx->boxes().shown.first().icon, MessageIcon::Critical);
    QCOMPARE(m_fx->boxes().shown.first().text, QStringLiteral("임시 폴더에 엑셀 파일을 만들 수 없습니다."));
    QVERIFY(opened().isEmpty());
    QVERIFY(!waitWindowUp());
    QCOMPARE(w->THAcunt->rowCount(), 3);
}

void TestExcelExport::fullDisk()
{
    SmallFileSystem disk;
    if (!disk.ready())
        QSKIP(qPrintable(disk.why()));
    TfSubunt *w = ledgerWithLines();
    QVERIFY(w);
    qputenv("TMPDIR", disk.path().toLocal8Bit());
    QVERIFY(disk.fill());

    const QStringList openBefore = openDeletedFiles();
    w->ExcelBtn0->click();
    w->ExcelBtn0->click();

    // Told in words of our own; nothing half written is opened or left,
    // nor kept open: each failure would hold its share of the full disk.
    QCOMPARE(openDeletedFiles(), openBefore);
    QCOMPARE(m_fx->boxes().texts(),
             QStringList(2, QStringLiteral("엑셀 파일을 끝까지 쓰지 못했습니다. 디스크의 빈 공간을 확인해 주세요.")));
    QVERIFY(opened().isEmpty());
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList{});
    QVERIFY(!waitWindowUp());
}

void TestExcelExport::printServiceThatNeverAnswers()
{
    TfSubunt *w = ledgerWithLines();
    QVERIFY(w);
    const HangingPrintService service;
    QVERIFY(service.listening());

    w->ExcelBtn0->click();

    // Asked for the page set-up, the service is given up by its deadline,
    // the windows painted meanwhile; the workbook keeps the spreadsheet's
    // own page settings and opens.
    QVERIFY2(service.elapsed() < 4000, qPrintable(QString::number(service.elapsed())));
    QVERIFY2(service.ticks() >= 20, qPrintable(QString::number(service.ticks())));
    QCOMPARE(opened().size(), 1);
    QVERIFY(m_fx->boxes().shown.isEmpty());
    QVERIFY(!waitWindowUp());
}

QTEST_MAIN(TestExcelExport)
#include "tst_excelexport.moc"
