#include "SheetExport.h"

#include "ChildProcess.h"
#include "PlatformError.h"
#include "RowModel.h"
#include "TrundLib.h"
#include "Utilities.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

#include <xlsxwriter.h>

#include <utility>

namespace SheetExport {

namespace {

// The layout both lists share.
constexpr double kMarginWidth = 2;  // column A
constexpr double kRowHeight = 17;   // points, every row
const char *const kFontName = "굴림";
constexpr double kFontSize = 9;
constexpr lxw_color_t kHeadingShade = 0xC0C0C0;
const char *const kAmountFormat = "#,##0";
// Page set-up for a printer: A4 landscape, margins in points.
constexpr uint8_t kPaperA4 = 9;
constexpr double kLeftMargin = 25, kRightMargin = 15, kTopMargin = 60, kBottomMargin = 47;
constexpr double kPointsPerInch = 72;

// The column of a list's field, found once; a missing field is an error
// rather than an empty column.
int fieldOf(const RowModel &list, const char *name)
{
    const QString field = QString::fromLatin1(name);
    const int column = list.columnIndex(field);
    if (column < 0)
        throw UserError(QStringLiteral("목록에 '%1' 항목이 없어 엑셀 파일을 만들 수 없습니다.").arg(field));
    return column;
}

// An amount as the list's number text shows it in whole units.
Cell amountCell(double value)
{
    if (value == 0)
        return {};
    QString text = FormatNumber(1, 15, ToCurrency(value));
    text.remove(u',');
    return Cell::amountOf(text.trimmed().toDouble());
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

const QString kCannotWrite = QStringLiteral("엑셀 파일을 끝까지 쓰지 못했습니다. 디스크의 빈 공간을 확인해 주세요.");

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw UserError(kCannotWrite);
}

// The opener and how long its answer is waited for.
QString g_opener;
int g_openerWaitMs = 3000;

// The cell formats of the sheet. Every format carries the sheet's font and
// vertical centring, since a cell's format replaces its column's.
struct Formats {
    lxw_format *base = nullptr;    // every column
    lxw_format *title = nullptr;   // B1
    lxw_format *heading = nullptr; // row 2 of the grid
    lxw_format *text = nullptr;    // record and empty rows of the grid
    lxw_format *amount = nullptr;

    explicit Formats(lxw_workbook *book)
    {
        base = fontFormat(book);
        title = fontFormat(book);
        format_set_bold(title);
        heading = gridFormat(book);
        format_set_align(heading, LXW_ALIGN_CENTER);
        format_set_bg_color(heading, kHeadingShade);
        text = gridFormat(book);
        amount = gridFormat(book);
        format_set_num_format(amount, kAmountFormat);
    }

private:
    static lxw_format *fontFormat(lxw_workbook *book)
    {
        lxw_format *f = workbook_add_format(book);
        format_set_font_name(f, kFontName);
        format_set_font_size(f, kFontSize);
        format_set_font_color(f, LXW_COLOR_BLACK);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        return f;
    }
    // Black hairlines on all four sides.
    static lxw_format *gridFormat(lxw_workbook *book)
    {
        lxw_format *f = fontFormat(book);
        format_set_border(f, LXW_BORDER_HAIR);
        format_set_border_color(f, LXW_COLOR_BLACK);
        return f;
    }
};

void writeRecord(lxw_worksheet *sheet, const Formats &formats, lxw_row_t row, const std::vector<Cell> &cells,
                 size_t columnCount)
{
    for (size_t i = 0; i < columnCount; ++i) {
        const lxw_col_t col = lxw_col_t(i + 1);
        const Cell cell = i < cells.size() ? cells[i] : Cell();
        switch (cell.kind) {
        case Cell::Kind::Text:
            check(worksheet_write_string(sheet, row, col, utf8(cell.text).constData(), formats.text));
            break;
        case Cell::Kind::Amount:
            check(worksheet_write_number(sheet, row, col, cell.amount, formats.amount));
            break;
        case Cell::Kind::Empty:
            check(worksheet_write_blank(sheet, row, col, formats.text));
            break;
        }
    }
}

// Writes the whole sheet, strictly row after row (the workbook keeps only
// the current row in memory, so a long list costs no more than a short one).
void writeSheet(lxw_workbook *book, lxw_worksheet *ws, const Sheet &sheet, bool pageSetup)
{
    const Formats formats(book);
    const size_t columnCount = sheet.columns.size();

    if (pageSetup) {
        worksheet_set_paper(ws, kPaperA4);
        worksheet_set_landscape(ws);
        worksheet_set_margins(ws, kLeftMargin / kPointsPerInch, kRightMargin / kPointsPerInch,
                              kTopMargin / kPointsPerInch, kBottomMargin / kPointsPerInch);
    }
    // The grid's hairlines are the only lines on the sheet.
    worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
    worksheet_set_default_row(ws, kRowHeight, LXW_FALSE);

    check(worksheet_set_column(ws, 0, 0, kMarginWidth, formats.base));
    for (size_t i = 0; i < columnCount; ++i)
        check(worksheet_set_column(ws, lxw_col_t(i + 1), lxw_col_t(i + 1), sheet.columns[i].width, formats.base));
    check(worksheet_set_column(ws, lxw_col_t(columnCount + 1), LXW_COL_MAX - 1, LXW_DEF_COL_WIDTH, formats.base));

    const QByteArray title = utf8(sheet.title);
    if (sheet.titleColumns > 1)
        check(worksheet_merge_range(ws, 0, 1, 0, lxw_col_t(sheet.titleColumns), title.constData(), formats.title));
    else
        check(worksheet_write_string(ws, 0, 1, title.constData(), formats.title));

    for (size_t i = 0; i < columnCount; ++i)
        check(worksheet_write_string(ws, 1, lxw_col_t(i + 1), utf8(sheet.columns[i].heading).constData(),
                                     formats.heading));

    for (int k = 0; k < sheet.rowCount; ++k)
        writeRecord(ws, formats, lxw_row_t(k + 2), sheet.cells(k), columnCount);

    // The grid runs on, empty, to the end of the page.
    const int endRow = PageEndRow(sheet.rowCount);
    for (int r = sheet.rowCount + 3; r <= endRow; ++r)
        writeRecord(ws, formats, lxw_row_t(r - 1), {}, columnCount);
}

// The sheet's row file, which the library keeps (unlinked) while the rows
// are written and closes only once it copies them into the workbook. A
// workbook whose writing fails before that leaves the file open, holding
// its share of a full disk until the program ends: it is closed here then.
class RowFile
{
public:
    explicit RowFile(lxw_worksheet *sheet)
    {
        struct stat status {};
        if (sheet && sheet->optimize_tmpfile && ::fstat(fileno(sheet->optimize_tmpfile), &status) == 0) {
            m_fd = fileno(sheet->optimize_tmpfile);
            m_device = status.st_dev;
            m_inode = status.st_ino;
        }
    }
    // After a failed close: the descriptor, if it still names that file.
    void closeIfLeftOpen() const
    {
        struct stat status {};
        if (m_fd >= 0 && ::fstat(m_fd, &status) == 0 && status.st_dev == m_device && status.st_ino == m_inode
            && status.st_nlink == 0)
            ::close(m_fd);
    }

private:
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

// The workbook until it is closed; freed without writing when the sheet
// cannot be completed.
struct OpenWorkbook {
    lxw_workbook *book = nullptr;
    ~OpenWorkbook()
    {
        if (book)
            lxw_workbook_free(book);
    }
};

} // namespace

Cell Cell::textOf(const QString &text)
{
    if (text.isEmpty())
        return {};
    return {Kind::Text, text, 0};
}

Cell Cell::amountOf(double amount)
{
    return {Kind::Amount, QString(), amount};
}

Sheet ledgerSheet(const RowModel &lines, const QString &filter, const QString &from, const QString &to)
{
    const int iday = fieldOf(lines, "IDAY");
    const int gname = fieldOf(lines, "GNAME");
    const int mark = fieldOf(lines, "mTg");
    const int jkyu = fieldOf(lines, "JKYU");
    const int income = fieldOf(lines, "INMONY");
    const int expense = fieldOf(lines, "OTMONY");
    const int balance = fieldOf(lines, "SMMONY");
    const int etc = fieldOf(lines, "ETC");

    Sheet sheet;
    sheet.title = QStringLiteral(" ※구분[") + filter + QStringLiteral("]  출력구간: ") + from + QStringLiteral(" ~ ") + to;
    sheet.titleColumns = 13; // B to N
    sheet.columns = {{9, QStringLiteral("날  짜")},
                     {10, QStringLiteral("계정내용")},
                     {2, QStringLiteral("◎")},
                     {37, QStringLiteral("적                   요")},
                     {9, QStringLiteral("수    입")},
                     {9, QStringLiteral("지    출")},
                     {9, QStringLiteral("잔    액")},
                     {13, QStringLiteral("비    고")}};
    sheet.rowCount = lines.rowCount();
    sheet.cells = [&lines, iday, gname, mark, jkyu, income, expense, balance, etc](int row) {
        return std::vector<Cell>{Cell::textOf(lines.text(row, iday)),
                                 Cell::textOf(lines.text(row, gname)),
                                 // The mark stands a blank off the grid line.
                                 Cell::textOf(u' ' + lines.text(row, mark)),
                                 Cell::textOf(lines.text(row, jkyu)),
                                 amountCell(lines.number(row, income)),
                                 amountCell(lines.number(row, expense)),
                                 amountCell(lines.number(row, balance)),
                                 Cell::textOf(lines.text(row, etc))};
    };
    return sheet;
}

Sheet addressSheet(const RowModel &contacts, const QString &group)
{
    const int gubn = fieldOf(contacts, "GUBN");
    const int sangho = fieldOf(contacts, "SANGHO");
    const int mfax = fieldOf(contacts, "MFAX");
    const int mtel = fieldOf(contacts, "MTEL");
    const int postNo = fieldOf(contacts, "PostNo");
    const int addr = fieldOf(contacts, "ADDR");
    const int email = fieldOf(contacts, "EMAIL");

    Sheet sheet;
    sheet.title = QStringLiteral("구분:[") + group + QStringLiteral("] 주소록 목록");
    sheet.titleColumns = 8; // B to I
    sheet.columns = {{3, QStringLiteral("구분")},
                     {12, QStringLiteral("성    명")},
                     {13, QStringLiteral("핸 드 폰")},
                     {13, QStringLiteral("전    화")},
                     {6, QStringLiteral("우편번호")},
                     {37, QStringLiteral("주             소")},
                     {20, QStringLiteral("기    타")}};
    sheet.rowCount = contacts.rowCount();
    // Names, telephone numbers and addresses stand a blank off the grid line.
    const auto indented = [&contacts](int row, int column) {
        const QString text = contacts.text(row, column);
        return Cell::textOf(text.isEmpty() ? text : u' ' + text);
    };
    sheet.cells = [&contacts, indented, gubn, sangho, mfax, mtel, postNo, addr, email](int row) {
        return std::vector<Cell>{Cell::textOf(contacts.text(row, gubn)),
                                 indented(row, sangho),
                                 indented(row, mfax),
                                 indented(row, mtel),
                                 Cell::textOf(contacts.text(row, postNo)),
                                 indented(row, addr),
                                 Cell::textOf(contacts.text(row, email))};
    };
    return sheet;
}

QString createWorkbookFile(const QString &stem)
{
    // An empty answer means the folder named for temporary files is missing;
    // the file must then not land in the root folder.
    const QString cannotCreate = QStringLiteral("임시 폴더에 엑셀 파일을 만들 수 없습니다.");
    const QString folder = QDir::tempPath();
    if (folder.isEmpty())
        throw UserError(cannotCreate);
    QTemporaryFile file(folder + u'/' + stem + QStringLiteral("-XXXXXX.xlsx"));
    file.setAutoRemove(false);
    if (!file.open())
        throw UserError(cannotCreate);
    return file.fileName();
}

void writeWorkbook(const Sheet &sheet, const QString &path, bool pageSetup)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray fileName = QFile::encodeName(path);
    OpenWorkbook open;
    open.book = workbook_new_opt(fileName.constData(), &options);
    if (!open.book)
        throw UserError(kCannotWrite);
    lxw_worksheet *ws = workbook_add_worksheet(open.book, nullptr);
    if (!ws)
        throw UserError(kCannotWrite);
    writeSheet(open.book, ws, sheet, pageSetup);
    // The workbook is freed by its closing, whatever the outcome; the
    // closing writes the file, and its answer says whether all of it landed.
    const RowFile rows(ws);
    const lxw_error closed = workbook_close(std::exchange(open.book, nullptr));
    if (closed != LXW_NO_ERROR) {
        rows.closeIfLeftOpen();
        throw UserError(kCannotWrite);
    }
    // A write the device refuses only when the cached pages go out (a full
    // disk on some file systems) is told by the sync, as for every file
    // the program writes.
    QFile written(path);
    if (!written.open(QIODevice::ReadWrite) || ::fsync(written.handle()) != 0)
        throw UserError(kCannotWrite);
}

bool openWorkbook(const QString &path)
{
    const QString opener = g_opener.isEmpty() ? QStringLiteral("xdg-open") : g_opener;
    const QString program = opener.contains(u'/') ? opener : QStandardPaths::findExecutable(opener);
    if (program.isEmpty())
        return false;
    ChildProcess::keepOpenFilesFromChildren();
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    if (!process->waitForFinished(g_openerWaitMs)) {
        // Still running: it has the workbook. It is left to run (deleting
        // the process object would end it) and cleared up when it ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened;
}

void setWorkbookOpener(const QString &program, int waitMs)
{
    g_opener = program;
    g_openerWaitMs = program.isEmpty() ? 3000 : waitMs;
}

} // namespace SheetExport
