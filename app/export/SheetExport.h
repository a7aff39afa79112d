#pragma once
// The list window's lists as a print-ready spreadsheet: a bold title in
// row 1, a shaded heading line in row 2, one record per row from row 3, and
// a ruled grid that always runs to the last row of a printed page. Column A
// is an empty margin; the table starts in column B.
//
// A Sheet says what goes where; writeWorkbook() puts it into an .xlsx file.
// A sheet made from a list reads the list while it is written, so it must
// not outlive the list.

#include <QString>

#include <functional>
#include <vector>

class RowModel;

namespace SheetExport {

// One cell of a record row.
struct Cell {
    enum class Kind { Empty, Text, Amount };
    Kind kind = Kind::Empty;
    QString text;       // Text: stored as text whatever it looks like
    double amount = 0;  // Amount: a number shown with thousands separators

    static Cell textOf(const QString &text);
    static Cell amountOf(double amount);
};

struct Column {
    double width = 0; // in characters of the sheet's standard font
    QString heading;
};

struct Sheet {
    QString title;
    int titleColumns = 0;        // columns the title is merged over, from B
    std::vector<Column> columns; // the table's columns, from B
    int rowCount = 0;
    // The cells of record row (0-based), one per column, from B.
    std::function<std::vector<Cell>(int row)> cells;
};

// The ledger list as the list window has loaded it (fields IDAY, GNAME,
// mTg, JKYU, INMONY, OTMONY, SMMONY, ETC), titled with the filter and the
// date range as the window shows them. Throws UserError when the list
// lacks one of the fields.
Sheet ledgerSheet(const RowModel &lines, const QString &filter, const QString &from, const QString &to);

// The address list (fields GUBN, SANGHO, MFAX, MTEL, PostNo, ADDR, EMAIL),
// titled with the selected group. Throws UserError when the list lacks
// one of the fields.
Sheet addressSheet(const RowModel &contacts, const QString &group);

// Creates a new, empty file for a workbook in the temporary folder, named
// after stem with a unique part, and answers its path. Never reuses an
// existing file. Throws UserError when no file can be created.
QString createWorkbookFile(const QString &stem);

// Writes the sheet as the only worksheet of a workbook at path, replacing
// the file's contents. With pageSetup the sheet is set up for landscape A4
// with the list's margins; without, it keeps the spreadsheet's defaults.
// Throws UserError when the workbook cannot be written whole (the file is
// then no workbook to open).
void writeWorkbook(const Sheet &sheet, const QString &path, bool pageSetup);

// Hands the workbook at path to the desktop's opener (xdg-open) as its one
// argument, without a shell and without our open files, and waits a while
// for its answer. True when it opened the workbook: it ended with 0, or it
// is still running at the end of the wait (an opener that runs the
// spreadsheet program until it is closed). False when there is no opener,
// it cannot be started, or it ends in failure.
bool openWorkbook(const QString &path);

// For tests: the opener program (a name looked up in the search path, or a
// path) and how long to wait for it; an empty program puts the desktop's
// opener back.
void setWorkbookOpener(const QString &program, int waitMs);

} // namespace SheetExport
