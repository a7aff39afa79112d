// The spreadsheet layouts of the ledger list and the address book, written
// to .xlsx files and read back from the package's XML.

#include "LedgerStore.h"
#include "PlatformError.h"
#include "RowModel.h"
#include "SheetExport.h"
#include "XlsxReader.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

struct Line {
    QString iday;
    QString gname;
    QString jkyu;
    double income = 0;
    double expense = 0;
    double balance = 0;
    QString etc;
};

void fillLedger(RowModel &model, const QList<Line> &lines)
{
    RowModel::Builder b(model);
    int key = 0;
    for (const Line &l : lines) {
        b.appendText(b.columnIndex(QStringLiteral("IDAY")), l.iday);
        b.appendText(b.columnIndex(QStringLiteral("GNAME")), l.gname);
        b.appendText(b.columnIndex(QStringLiteral("JKYU")), l.jkyu);
        b.appendDouble(b.columnIndex(QStringLiteral("INMONY")), l.income);
        b.appendDouble(b.columnIndex(QStringLiteral("OTMONY")), l.expense);
        b.appendDouble(b.columnIndex(QStringLiteral("SMMONY")), l.balance);
        b.appendText(b.columnIndex(QStringLiteral("ETC")), l.etc);
        b.appendText(b.columnIndex(QStringLiteral("JPNO")), QString::number(++key));
        b.appendInteger(b.columnIndex(QStringLiteral("GCD2")), 5);
        b.endRow();
    }
    model.install(std::move(b));
}

// n lines dated one day apart, each with an expense.
QList<Line> someLines(int n)
{
    QList<Line> lines;
    for (int i = 0; i < n; ++i)
        lines << Line{QStringLiteral("2024.01.%1").arg(i % 28 + 1, 2, 10, QChar(u'0')), QStringLiteral("식비"),
                      QStringLiteral("line %1").arg(i + 1), 0, 100, 0, QString()};
    return lines;
}

struct Contact {
    QString gubn, sangho, mfax, mtel, zip, addr, email;
};

// The address list's fields, with the postal code shown as "123-456".
void fillContacts(RowModel &model, const QList<Contact> &contacts)
{
    const int zip = model.addStringColumn(QStringLiteral("ZIP"), 6);
    for (const char *name : {"GUBN", "SANGHO", "MFAX", "MTEL", "ADDR", "EMAIL"})
        model.addStringColumn(QString::fromLatin1(name), 90);
    model.addCalculatedColumn(QStringLiteral("PostNo"), 7, [zip](const RowModel &m, int row) {
        const QString z = m.text(row, zip);
        return QVariant(z.isEmpty() ? z : z.left(3) + u'-' + z.mid(3, 3));
    });
    RowModel::Builder b(model);
    for (const Contact &c : contacts) {
        const QList<QPair<const char *, QString>> values = {{"GUBN", c.gubn}, {"SANGHO", c.sangho}, {"MFAX", c.mfax},
                                                            {"MTEL", c.mtel}, {"ZIP", c.zip},       {"ADDR", c.addr},
                                                            {"EMAIL", c.email}};
        for (const auto &[name, value] : values)
            b.appendText(b.columnIndex(QString::fromLatin1(name)), value);
        b.endRow();
    }
    model.install(std::move(b));
}

constexpr double kPointsPerInch = 72;

} // namespace

class TestSheetExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void ledgerWorkbook();
    void ledgerAmounts_data();
    void ledgerAmounts();
    void gridRunsToPageEnd_data();
    void gridRunsToPageEnd();
    void addressWorkbook();
    void pageSetup_data();
    void pageSetup();
    void failures();
    void newFiles();

private:
    // Writes the sheet into the test's folder and reads it back.
    XlsxSheet written(const SheetExport::Sheet &sheet, bool pageSetup = false);
    std::optional<QTemporaryDir> m_dir;
};

void TestSheetExport::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

XlsxSheet TestSheetExport::written(const SheetExport::Sheet &sheet, bool pageSetup)
{
    const QString path = m_dir->filePath(QStringLiteral("out.xlsx"));
    SheetExport::writeWorkbook(sheet, path, pageSetup);
    XlsxSheet xlsx;
    if (!xlsx.load(path))
        qWarning("the workbook cannot be read back");
    return xlsx;
}

void TestSheetExport::ledgerWorkbook()
{
    RowModel model;
    Ledger::defineColumns(model);
    fillLedger(model, {{QStringLiteral("2024.01.05"), QStringLiteral("식비"), QStringLiteral("점심"), 0, 12000, -12000,
                        QStringLiteral("123")},
                       {QStringLiteral("2024.01.25"), QStringLiteral("급여"), QStringLiteral("1월분"), 2500000, 0, 0,
                        QString()}});
    const XlsxSheet x = written(SheetExport::ledgerSheet(model, QStringLiteral("지출"), QStringLiteral("2024.01.01"),
                                                         QStringLiteral("2024.01.31")));

    // Title over B1:N1, bold.
    QCOMPARE(x.text("B1"), QStringLiteral(" ※구분[지출]  출력구간: 2024.01.01 ~ 2024.01.31"));
    QVERIFY(x.format("B1").bold);
    QCOMPARE(x.mergedRanges(), QStringList{QStringLiteral("B1:N1")});

    // Headings, centred on silver, ruled.
    const QStringList headings = {QStringLiteral("날  짜"), QStringLiteral("계정내용"), QStringLiteral("◎"),
                                  QStringLiteral("적                   요"), QStringLiteral("수    입"),
                                  QStringLiteral("지    출"), QStringLiteral("잔    액"), QStringLiteral("비    고")};
    for (int i = 0; i < headings.size(); ++i) {
        const QString ref = XlsxSheet::ref(i + 2, 2);
        QCOMPARE(x.text(ref), headings[i]);
        const XlsxFormat f = x.format(ref);
        QCOMPARE(f.horizontal, QStringLiteral("center"));
        QCOMPARE(f.fill, QStringLiteral("FFC0C0C0"));
        QCOMPARE(f.bottom.style, QStringLiteral("hair"));
    }
    QVERIFY(!x.has("J2"));

    // Widths in characters, column A a narrow margin (the stored width adds
    // the cell padding of 5 pixels at 7 pixels a character).
    const double widths[] = {2, 9, 10, 2, 37, 9, 9, 9, 13};
    for (int c = 1; c <= 9; ++c)
        QVERIFY2(qAbs(x.columnWidth(c) - (widths[c - 1] + 5.0 / 7)) < 0.01, qPrintable(QString::number(c)));

    // Every row 17 points, no gridlines, the sheet's font everywhere, also
    // in the columns beyond the table.
    QCOMPARE(x.defaultRowHeight(), 17.0);
    for (int row : x.rows())
        QCOMPARE(x.rowHeight(row), 17.0);
    QVERIFY(!x.gridlinesShown());
    for (const XlsxFormat &f : {x.format("B1"), x.format("E3"), x.format("G3"), x.formatOf(x.columnStyle(20))}) {
        QCOMPARE(f.fontName, QStringLiteral("굴림"));
        QCOMPARE(f.fontSize, 9.0);
        QCOMPARE(f.vertical, QStringLiteral("center"));
    }

    // Record rows: texts stay texts (dates and a remark that looks like a
    // number), the mark a blank off the line, amounts as numbers with
    // thousands separators, zero amounts empty.
    const struct {
        const char *ref;
        const char *type;
        QString value;
    } cells[] = {{"B3", "inlineStr", QStringLiteral("2024.01.05")}, {"C3", "inlineStr", QStringLiteral("식비")},
                 {"D3", "inlineStr", QStringLiteral(" ▼")},          {"E3", "inlineStr", QStringLiteral("점심")},
                 {"G3", "n", QStringLiteral("12000")},               {"H3", "n", QStringLiteral("-12000")},
                 {"I3", "inlineStr", QStringLiteral("123")},         {"B4", "inlineStr", QStringLiteral("2024.01.25")},
                 {"D4", "inlineStr", QStringLiteral(" △")},          {"F4", "n", QStringLiteral("2500000")}};
    for (const auto &c : cells) {
        QVERIFY2(x.cell(c.ref).hasValue, c.ref);
        QCOMPARE(x.cell(c.ref).type, QString::fromLatin1(c.type));
        QCOMPARE(x.text(c.ref), c.value);
    }
    QCOMPARE(x.format("G3").numberFormat, QStringLiteral("#,##0"));
    for (const char *empty : {"F3", "G4", "H4", "I4"}) {
        QVERIFY2(!x.cell(empty).hasValue, empty);
        QCOMPARE(x.format(empty).left.style, QStringLiteral("hair"));
    }
}

void TestSheetExport::ledgerAmounts_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("cell"); // empty: no value

    QTest::newRow("zero") << 0.0 << QString();
    QTest::newRow("whole") << 1234567.0 << QStringLiteral("1234567");
    QTest::newRow("negative") << -5000.0 << QStringLiteral("-5000");
    // The number text rounds to hundredths, then drops them.
    QTest::newRow("cents cut") << 1234.56 << QStringLiteral("1234");
    QTest::newRow("rounded up to a whole") << 1234.996 << QStringLiteral("1235");
}

void TestSheetExport::ledgerAmounts()
{
    QFETCH(double, amount);
    QFETCH(QString, cell);
    RowModel model;
    Ledger::defineColumns(model);
    fillLedger(model, {{QStringLiteral("2024.02.01"), QStringLiteral("식비"), QString(), amount, amount, amount, QString()}});
    const XlsxSheet x = written(SheetExport::ledgerSheet(model, QString(), QString(), QString()));
    for (const char *ref : {"F3", "G3", "H3"}) {
        QCOMPARE(x.cell(ref).hasValue, !cell.isEmpty());
        QCOMPARE(x.text(ref), cell);
    }
}

void TestSheetExport::gridRunsToPageEnd_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("endRow");

    QTest::newRow("one record") << 1 << 28;
    QTest::newRow("first page full") << 26 << 28;
    QTest::newRow("one more") << 27 << 56;
    QTest::newRow("second page full") << 54 << 56;
    QTest::newRow("third page") << 55 << 84;
}

void TestSheetExport::gridRunsToPageEnd()
{
    QFETCH(int, records);
    QFETCH(int, endRow);
    RowModel model;
    Ledger::defineColumns(model);
    fillLedger(model, someLines(records));
    const XlsxSheet x = written(SheetExport::ledgerSheet(model, QString(), QString(), QString()));

    // Record k in row k + 2, in the list's order.
    QCOMPARE(x.text(XlsxSheet::ref(5, 3)), QStringLiteral("line 1"));
    QCOMPARE(x.text(XlsxSheet::ref(5, records + 2)), QStringLiteral("line %1").arg(records));
    QCOMPARE(x.cell(XlsxSheet::ref(5, records + 3)).hasValue, false);

    // Ruled from B to I down to the page's last row, nothing beyond.
    QCOMPARE(x.lastRow(), endRow);
    for (int column = 2; column <= 9; ++column) {
        const XlsxFormat f = x.format(XlsxSheet::ref(column, endRow));
        QVERIFY(x.has(XlsxSheet::ref(column, endRow)));
        for (const XlsxBorder &b : {f.left, f.right, f.top, f.bottom}) {
            QCOMPARE(b.style, QStringLiteral("hair"));
            QCOMPARE(b.color, QStringLiteral("FF000000"));
        }
    }
    QVERIFY(!x.has(XlsxSheet::ref(1, endRow)));
    QVERIFY(!x.has(XlsxSheet::ref(10, endRow)));
}

void TestSheetExport::addressWorkbook()
{
    RowModel model;
    fillContacts(model, {{QStringLiteral("가족"), QStringLiteral("홍길동"), QStringLiteral("( 010)1234-5678"),
                          QStringLiteral("(  02)123-4567"), QStringLiteral("135080"), QStringLiteral("서울 강남구"),
                          QStringLiteral("친척")},
                         {QStringLiteral("기타"), QStringLiteral("김철수"), QString(), QString(), QString(), QString(),
                          QString()}});
    const XlsxSheet x = written(SheetExport::addressSheet(model, QStringLiteral("전체")));

    QCOMPARE(x.text("B1"), QStringLiteral("구분:[전체] 주소록 목록"));
    QCOMPARE(x.mergedRanges(), QStringList{QStringLiteral("B1:I1")});
    const QStringList headings = {QStringLiteral("구분"),     QStringLiteral("성    명"),
                                  QStringLiteral("핸 드 폰"), QStringLiteral("전    화"),
                                  QStringLiteral("우편번호"), QStringLiteral("주             소"),
                                  QStringLiteral("기    타")};
    for (int i = 0; i < headings.size(); ++i)
        QCOMPARE(x.text(XlsxSheet::ref(i + 2, 2)), headings[i]);
    const double widths[] = {2, 3, 12, 13, 13, 6, 37, 20};
    for (int c = 1; c <= 8; ++c)
        QVERIFY2(qAbs(x.columnWidth(c) - (widths[c - 1] + 5.0 / 7)) < 0.01, qPrintable(QString::number(c)));

    // The grid ends at H although the title reaches I.
    QVERIFY(!x.has("I2"));
    QVERIFY(!x.has("I3"));
    QCOMPARE(x.lastRow(), 28);
    QCOMPARE(x.format("H28").right.style, QStringLiteral("hair"));

    // Names, telephones and address a blank off the line; the postal code
    // and the telephones stay texts.
    const QStringList row3 = {QStringLiteral("가족"),
                              QStringLiteral(" 홍길동"),
                              QStringLiteral(" ( 010)1234-5678"),
                              QStringLiteral(" (  02)123-4567"),
                              QStringLiteral("135-080"),
                              QStringLiteral(" 서울 강남구"),
                              QStringLiteral("친척")};
    for (int i = 0; i < row3.size(); ++i) {
        const QString ref = XlsxSheet::ref(i + 2, 3);
        QCOMPARE(x.cell(ref).type, QStringLiteral("inlineStr"));
        QCOMPARE(x.text(ref), row3[i]);
    }
    // A contact without postal code or telephones leaves those cells empty.
    for (const char *empty : {"D4", "E4", "F4", "G4", "H4"})
        QVERIFY2(!x.cell(empty).hasValue, empty);
}

void TestSheetExport::pageSetup_data()
{
    QTest::addColumn<bool>("printer");
    QTest::newRow("printer") << true;
    QTest::newRow("no printer") << false;
}

void TestSheetExport::pageSetup()
{
    QFETCH(bool, printer);
    RowModel model;
    Ledger::defineColumns(model);
    fillLedger(model, someLines(1));
    const XlsxSheet x = written(SheetExport::ledgerSheet(model, QString(), QString(), QString()), printer);

    if (!printer) {
        QVERIFY(x.pageSetup().isEmpty());
        QVERIFY(qAbs(x.margins().value("left").toDouble() - 25 / kPointsPerInch) > 0.01);
        return;
    }
    QCOMPARE(x.pageSetup().value("paperSize"), QStringLiteral("9"));
    QCOMPARE(x.pageSetup().value("orientation"), QStringLiteral("landscape"));
    const QList<QPair<const char *, double>> margins = {{"left", 25}, {"right", 15}, {"top", 60}, {"bottom", 47}};
    for (const auto &[side, points] : margins)
        QVERIFY2(qAbs(x.margins().value(side).toDouble() - points / kPointsPerInch) < 1e-9, side);
}

void TestSheetExport::failures()
{
    // A list without the fields of the layout.
    RowModel contacts;
    fillContacts(contacts, {});
    QVERIFY_THROWS_EXCEPTION(PlatformError, SheetExport::ledgerSheet(contacts, QString(), QString(), QString()));
    RowModel lines;
    Ledger::defineColumns(lines);
    fillLedger(lines, someLines(1));
    QVERIFY_THROWS_EXCEPTION(PlatformError, SheetExport::addressSheet(lines, QString()));

    // A workbook that cannot be written is reported, not left half done.
    const QString path = m_dir->filePath(QStringLiteral("missing/out.xlsx"));
    QVERIFY_THROWS_EXCEPTION(PlatformError,
                             SheetExport::writeWorkbook(SheetExport::ledgerSheet(lines, QString(), QString(), QString()),
                                                        path, false));
    QVERIFY(!QFileInfo::exists(path));
}

void TestSheetExport::newFiles()
{
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_dir->path().toLocal8Bit());
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", previous); });

    // Each export gets a file of its own beside any earlier one.
    const QString first = SheetExport::createWorkbookFile(QStringLiteral("가계부"));
    const QString second = SheetExport::createWorkbookFile(QStringLiteral("가계부"));
    QVERIFY(first != second);
    for (const QString &path : {first, second}) {
        const QFileInfo info(path);
        QVERIFY(info.exists());
        QCOMPARE(info.absolutePath(), QDir(m_dir->path()).canonicalPath());
        QVERIFY(info.fileName().startsWith(QStringLiteral("가계부-")));
        QCOMPARE(info.suffix(), QStringLiteral("xlsx"));
    }

    // A temporary folder that does not exist: no file anywhere else.
    qputenv("TMPDIR", m_dir->filePath(QStringLiteral("gone")).toLocal8Bit());
    QVERIFY_THROWS_EXCEPTION(PlatformError, SheetExport::createWorkbookFile(QStringLiteral("가계부")));
}

QTEST_GUILESS_MAIN(TestSheetExport)
#include "tst_sheetexport.moc"
