#pragma once
// An in-memory, read-only list of rows with named, typed columns: the lists
// of the program (ledger lines, contacts, account titles, small query
// results) are loaded into it whole and reloaded after every change; it is
// never edited in place.
//
// Storage is per column and compact, since a ledger list may hold 100,000
// lines: numbers in plain arrays, texts as UTF-8 in an arena with one end
// position per row. A QString is made only when a value is asked for.
//
// The model has a current row (the list's cursor), announced by
// currentRowChanged() after every move and after every load.

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class RowModel : public QAbstractTableModel
{
    Q_OBJECT
    struct Column;
    struct Storage;

public:
    enum class ColumnType { String, Integer, Double, Memo, Calculated };
    enum class DisplayFormat { Plain, Amount };
    // A calculated column's value for one row, worked out when asked for.
    using Calculation = std::function<QVariant(const RowModel &model, int row)>;

    explicit RowModel(QObject *parent = nullptr);
    ~RowModel() override;

    // Column definitions; a loader fills the columns by name. A model with
    // no columns of its own takes the columns of whatever it is loaded from.
    int addStringColumn(const QString &name, int size);
    int addIntegerColumn(const QString &name);
    int addDoubleColumn(const QString &name, DisplayFormat format = DisplayFormat::Plain);
    int addMemoColumn(const QString &name);
    int addCalculatedColumn(const QString &name, int size, Calculation calculation);
    void setColumnTitle(int column, const QString &title);
    void setColumnAlignment(int column, Qt::Alignment alignment);

    int columnIndex(const QString &name) const; // case-insensitive; -1 when absent
    QString columnName(int column) const;
    ColumnType columnType(int column) const;
    int columnSize(int column) const; // declared text size; 0 for numbers

    // Open: loaded at least once since the last close (possibly empty).
    bool isOpen() const { return m_open; }
    bool isEmpty() const { return m_rowCount == 0; }
    // Drops the rows and leaves the model closed.
    void close();

    // Values. Rows out of range (such as the current row -1 of an empty
    // list) give empty texts and zeros.
    bool isNull(int row, int column) const;
    // The field's text: numbers as plain decimal text, no display format.
    QString text(int row, int column) const;
    QString text(int row, const QString &name) const;
    // The text as the list shows it (amount format applied).
    QString displayText(int row, int column) const;
    double number(int row, int column) const;
    double number(int row, const QString &name) const;
    qint64 integer(int row, int column) const;
    qint64 integer(int row, const QString &name) const;
    // The typed value (QString, qlonglong or double); invalid for NULL.
    QVariant value(int row, int column) const;
    // The stored UTF-8 bytes of a text field; empty for NULL, for other
    // columns and for rows out of range.
    std::string_view utf8(int row, int column) const;

    // The cursor: -1 on an empty or closed list.
    int currentRow() const { return m_currentRow; }
    // Moves the cursor; rows out of range are ignored.
    void setCurrentRow(int row);
    // Moves the cursor to the first row whose field text equals value
    // exactly (case-sensitive); when there is none the cursor stays.
    // False also when the field is missing or the list is not open.
    bool locate(const QString &name, const QString &value);

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Fills a model: rows are appended into fresh storage and replace the
    // model's rows in one step by install(). Every stored (non-calculated)
    // column takes exactly one value per row, in any column order.
    class Builder
    {
    public:
        // Uses the model's own columns; when it has none, define them
        // with the add...Column functions of the builder first.
        explicit Builder(const RowModel &model);
        ~Builder();
        Builder(Builder &&) noexcept;

        // True when the model had no columns and the builder defines them.
        bool definesColumns() const { return m_definesColumns; }
        int addStringColumn(const QString &name, int size);
        int addIntegerColumn(const QString &name);
        int addDoubleColumn(const QString &name);
        int addMemoColumn(const QString &name);

        int columnCount() const;
        int columnIndex(const QString &name) const;
        RowModel::ColumnType columnType(int column) const;

        void appendNull(int column);
        void appendText(int column, const char *utf8, qsizetype size);
        void appendText(int column, QStringView text);
        void appendInteger(int column, qint64 value);
        void appendDouble(int column, double value);
        // The value (or NULL) of a field of another model with the same
        // columns, copied as it is stored.
        void appendCopy(int column, const RowModel &source, int row);
        // Ends the row; throws when a stored column was left without a value.
        void endRow();
        int rowCount() const { return m_rows; }

    private:
        friend class RowModel;
        Column &column(int index);
        std::unique_ptr<Storage> m_storage;
        bool m_definesColumns = false;
        int m_rows = 0;
    };

    // Puts the builder's rows (and columns, when it defined them) in place,
    // opens the model and sets the cursor on the first row.
    void install(Builder &&builder);

signals:
    // The cursor moved, or the list was (re)loaded or closed.
    void currentRowChanged(int row);

private:
    const Column *columnAt(int column) const;
    bool inRange(int row, int column) const;
    QVariant calculated(int row, const Column &c) const;

    std::unique_ptr<Storage> m_storage;
    int m_rowCount = 0;
    int m_currentRow = -1;
    bool m_open = false;
    bool m_columnsFromSource = true;
};

// The amount format "##,###,###": whole units with thousands separators,
// nothing at all for zero.
QString formatAmount(double value);
