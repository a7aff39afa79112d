#pragma once
// The grid of a docked list: a read-only view of a row model, whole rows
// selected, 17-pixel rows under centred titles, showing the named columns in
// the given order and widths and hiding every other column.

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>

class QTableView;
class QWidget;
class RowModel;

struct GridColumn {
    const char *field;
    int width;
};

QTableView *makeListGrid(QWidget *parent, RowModel *model, std::initializer_list<GridColumn> columns,
                         const QString &hint);

// Widens a column so that a sample text (a whole date, a postal code) shows
// in the grid's font, which may be wider than the designed one.
void fitColumnTo(QTableView *grid, int column, int designWidth, const QString &sample);

// Keeps amount columns (shown as formatAmount shows them) as wide as the
// widest amount the list holds, never narrower than designWidth, however
// the list is brought up to date: reloaded, or rows inserted, changed or
// removed in place. changed runs whenever a width changed.
void fitAmountColumns(QTableView *grid, QList<int> columns, int designWidth, std::function<void()> changed);

// Frames whichever control inside window has the focus (a combo box as a
// whole, also while its edit has it), so that the list window shows where
// the keys go: the grid and the account list select their rows alike
// whether or not they have it. The frame is a child of window.
void markFocusWithin(QWidget *window);
