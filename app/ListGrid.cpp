#include "ListGrid.h"

#include "RowModel.h"
#include "umain.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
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

namespace {

class FocusMark final : public QWidget
{
public:
    explicit FocusMark(QWidget *window)
        : QWidget(window)
    {
        setObjectName(QStringLiteral("focusMark"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
        window->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Black dots on white: seen on the blue panel and on white alike.
        QPainter painter(this);
        const QRectF frame = QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0);
        painter.setPen(QPen(Qt::white, kWidth));
        painter.drawRect(frame);
        painter.setPen(QPen(Qt::black, kWidth, Qt::DotLine));
        painter.drawRect(frame);
    }

    // The controls move only when the window is laid out anew: the frame
    // follows once that is done.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            QMetaObject::invokeMethod(this, [this] { place(); }, Qt::QueuedConnection);
        return false;
    }

private:
    static constexpr int kWidth = 2;

    // Focus that leaves the window (for a dialog, another window) changes
    // nothing: the frame stays where the keys will go when it comes back.
    void follow(QWidget *focused)
    {
        QWidget *framed = focused;
        // A combo box's edit has the focus for it.
        if (framed && qobject_cast<QComboBox *>(framed->parentWidget()))
            framed = framed->parentWidget();
        if (!framed || !parentWidget()->isAncestorOf(framed))
            return;
        m_framed = framed;
        place();
    }

    void place()
    {
        if (!m_framed || !m_framed->isVisible()) {
            hide();
            return;
        }
        const QPoint at = m_framed->mapTo(parentWidget(), QPoint(0, 0));
        setGeometry(QRect(at, m_framed->size()).adjusted(-kWidth, -kWidth, kWidth, kWidth));
        raise();
        show();
    }

    QPointer<QWidget> m_framed;
};

} // namespace

void markFocusWithin(QWidget *window)
{
    new FocusMark(window);
}

void fitColumnTo(QTableView *grid, int column, int designWidth, const QString &sample)
{
    grid->setColumnWidth(column, std::max(designWidth, grid->fontMetrics().horizontalAdvance(sample) + 12));
}
