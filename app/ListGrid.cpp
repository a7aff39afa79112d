#include "ListGrid.h"

#include "RowModel.h"
#include "umain.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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

namespace {

// The width a column needs to show text whole: the item view's text
// margins on both sides, the grid line the cell gives up, and a pixel for
// the rounding of the text's width.
int columnWidthFor(const QTableView *grid, const QString &text, int designWidth)
{
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const int needed = grid->fontMetrics().horizontalAdvance(text) + margins + (grid->showGrid() ? 1 : 0) + 1;
    return std::max(designWidth, needed);
}

class AmountColumns final : public QObject
{
public:
    AmountColumns(QTableView *grid, QList<int> columns, int designWidth, std::function<void()> changed)
        : QObject(grid)
        , m_grid(grid)
        , m_model(grid->model())
        , m_rows(qobject_cast<RowModel *>(m_model))
        , m_designWidth(designWidth)
        , m_changed(std::move(changed))
    {
        for (int column : columns)
            m_columns.push_back({column});
        // Inserted rows can only widen a column; changed values may also
        // have been the widest, and removed rows may have taken it: those
        // rescan the list once the changes of the moment are all in.
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] { rescan(); });
        connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { rescan(); });
        connect(m_model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { widen(first, last); });
        connect(m_model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    widen(topLeft.row(), bottomRight.row());
                    rescanLater();
                });
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { rescanLater(); });
        // The caller lays the grid out once it is built.
        const std::function<void()> changedLater = std::exchange(m_changed, {});
        rescan();
        m_changed = changedLater;
    }

private:
    // The largest and the smallest amount of a column: the two that may
    // show widest.
    struct Column {
        int index;
        double highest = 0;
        double lowest = 0;
        void take(double value)
        {
            if (std::isfinite(value)) {
                highest = std::max(highest, value);
                lowest = std::min(lowest, value);
            }
        }
    };

    double value(int row, int column) const
    {
        if (m_rows)
            return m_rows->number(row, column);
        return m_model->index(row, column).data(Qt::EditRole).toDouble();
    }

    void rescan()
    {
        for (Column &c : m_columns) {
            c.highest = c.lowest = 0;
            for (int row = 0; row < m_model->rowCount(); ++row)
                c.take(value(row, c.index));
        }
        apply();
    }

    void rescanLater()
    {
        if (m_rescanPending)
            return;
        m_rescanPending = true;
        QMetaObject::invokeMethod(this, [this] {
            m_rescanPending = false;
            rescan();
        }, Qt::QueuedConnection);
    }

    void widen(int first, int last)
    {
        for (Column &c : m_columns) {
            for (int row = std::max(0, first); row <= last; ++row)
                c.take(value(row, c.index));
        }
        apply();
    }

    void apply()
    {
        // Digits drawn as the widest one: amounts of one shape (sign and
        // number of digits) then need one width.
        QChar widestDigit = u'0';
        const QFontMetrics metrics = m_grid->fontMetrics();
        for (char16_t d = u'1'; d <= u'9'; ++d) {
            if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widestDigit))
                widestDigit = QChar(d);
        }
        bool changed = false;
        for (const Column &c : m_columns) {
            int width = m_designWidth;
            for (double extreme : {c.highest, c.lowest}) {
                QString shape = formatAmount(extreme);
                for (QChar &ch : shape) {
                    if (ch.isDigit())
                        ch = widestDigit;
                }
                width = std::max(width, columnWidthFor(m_grid, shape, m_designWidth));
            }
            if (m_grid->columnWidth(c.index) != width) {
                m_grid->setColumnWidth(c.index, width);
                changed = true;
            }
        }
        if (changed && m_changed)
            m_changed();
    }

    QTableView *m_grid;
    QAbstractItemModel *m_model;
    RowModel *m_rows; // read directly when the list is one
    int m_designWidth;
    std::function<void()> m_changed;
    std::vector<Column> m_columns;
    bool m_rescanPending = false;
};

} // namespace

void fitColumnTo(QTableView *grid, int column, int designWidth, const QString &sample)
{
    grid->setColumnWidth(column, columnWidthFor(grid, sample, designWidth));
}

void fitAmountColumns(QTableView *grid, QList<int> columns, int designWidth, std::function<void()> changed)
{
    new AmountColumns(grid, std::move(columns), designWidth, std::move(changed));
}
