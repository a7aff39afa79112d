// The list window's spreadsheet buttons on a database: what is written,
// where, what is opened, and the wait window and the list around it.
// Opening is seen through a URL handler; nothing is started.

#include "LedgerFixture.h"
#include "XlsxReader.h"

#include "MaskEdit.h"
#include "Splash.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

namespace {

bool waitWindowUp()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<TSprSfm *>(w) && w->isVisible())
            return true;
    }
    return false;
}

} // namespace

// Stands in for the desktop's spreadsheet program.
class Opener : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
    bool waitWindowWhileOpening = false;

public slots:
    void open(const QUrl &url)
    {
        urls << url;
        waitWindowWhileOpening = waitWindowUp();
    }
};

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
    void noProgramToOpen();
    void noTemporaryFolder();

private:
    TfSubunt *ledgerWithLines();
    QStringList filesLeft() const;

    std::unique_ptr<LedgerFixture> m_fx;
    std::unique_ptr<QTemporaryDir> m_temp;
    QByteArray m_previousTemp;
    Opener m_opener;
};

void TestExcelExport::init()
{
    m_fx = std::make_unique<LedgerFixture>();
    QVERIFY(m_fx->ready());
    // Workbooks land in a folder of the test's own.
    m_temp = std::make_unique<QTemporaryDir>();
    m_previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_temp->path().toLocal8Bit());
    m_opener.urls.clear();
    m_opener.waitWindowWhileOpening = false;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opener, "open");
}

void TestExcelExport::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    qputenv("TMPDIR", m_previousTemp);
    m_fx.reset();
    m_temp.reset();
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

    QCOMPARE(m_opener.urls.size(), 1);
    QVERIFY(m_opener.waitWindowWhileOpening);
    QVERIFY(!waitWindowUp());
    QVERIFY(m_fx->boxes().shown.isEmpty());
    QCOMPARE(w->THAcunt->currentRow(), 1);

    const QUrl url = m_opener.urls.first();
    QVERIFY(url.isLocalFile());
    const QFileInfo file(url.toLocalFile());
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
    QCOMPARE(m_opener.urls.size(), 2);
    QVERIFY(m_opener.urls[1] != url);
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

    QCOMPARE(m_opener.urls.size(), 1);
    QVERIFY(m_opener.waitWindowWhileOpening);
    QVERIFY(!waitWindowUp());
    QVERIFY(m_fx->boxes().shown.isEmpty());
    QCOMPARE(w->THAddr->currentRow(), 1);

    const QFileInfo file(m_opener.urls.first().toLocalFile());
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
    QVERIFY(m_opener.urls.isEmpty());
    QVERIFY(m_fx->boxes().shown.isEmpty());
    QVERIFY(filesLeft().isEmpty());
}

void TestExcelExport::noProgramToOpen()
{
    TfSubunt *w = ledgerWithLines();
    QVERIFY(w);
    // A handler that cannot be called makes the opening fail.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opener, "missing");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such method")));

    w->ExcelBtn0->click();

    QCOMPARE(m_fx->boxes().texts(), QStringList{QStringLiteral("Excel 프로그램을 실행할 수 없습니다.")});
    QVERIFY(!waitWindowUp());
    QVERIFY(filesLeft().isEmpty());
}

void TestExcelExport::noTemporaryFolder()
{
    TfSubunt *w = ledgerWithLines();
    QVERIFY(w);
    qputenv("TMPDIR", m_temp->filePath(QStringLiteral("gone")).toLocal8Bit());

    w->ExcelBtn0->click();

    QCOMPARE(m_fx->boxes().shown.size(), 1);
    QCOMPARE(m_fx->boxes().shown.first().icon, MessageIcon::Critical);
    QVERIFY(m_opener.urls.isEmpty());
    QVERIFY(!waitWindowUp());
    QCOMPARE(w->THAcunt->rowCount(), 3);
}

QTEST_MAIN(TestExcelExport)
#include "tst_excelexport.moc"
