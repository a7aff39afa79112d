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

    // The list's cursor and the grid's current row move together.
    QObject::connect(model, &RowModel::currentRowChanged, grid, [grid, model](int row) {
        QItemSelectionModel *selection = grid->selectionModel();
        if (row < 0 || row == selection->currentIndex().row())
            return;
        const int column = std::max(selection->currentIndex().column(), grid->horizontalHeader()->logicalIndex(0));
        const QModelIndex index = model->index(row, column);
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid->scrollTo(index);
    });
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
                     [model](const QModelIndex &current) {
                         if (current.isValid())
                             model->setCurrentRow(current.row());
                     });
    return grid;
}

void fitColumnTo(QTableView *grid, int column, int designWidth, const QString &sample)
{
    grid->setColumnWidth(column, std::max(designWidth, grid->fontMetrics().horizontalAdvance(sample) + 12));
}
