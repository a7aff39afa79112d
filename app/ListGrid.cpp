#include "ListGrid.h"

#include "RowModel.h"
#include "umain.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

QTableView *makeListGrid(QWidget *parent, RowModel *model, std::initializer_list<GridColumn> columns,
                         const QString &hint)
{
    auto *grid = new QTableView(parent);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setShowGrid(true);
    grid->setWordWrap(false);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(17);
    grid->verticalHeader()->setFixedWidth(11);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->horizontalHeader()->setHighlightSections(false);
    setHint(grid, hint, false);

    for (int column = 0; column < model->columnCount(); ++column)
        grid->setColumnHidden(column, true);
    QHeaderView *header = grid->horizontalHeader();
    int visual = 0;
    for (const GridColumn &c : columns) {
        const int logical = model->columnIndex(QString::fromLatin1(c.field));
        header->moveSection(header->visualIndex(logical), visual++);
        grid->setColumnHidden(logical, false);
        grid->setColumnWidth(logical, c.width);
    }
    return grid;
}

void fitColumnTo(QTableView *grid, int column, int designWidth, const QString &sample)
{
    grid->setColumnWidth(column, std::max(designWidth, grid->fontMetrics().horizontalAdvance(sample) + 12));
}
