/*
 * Holds a read-only table column by column: numbers in chunked arrays, texts as UTF-8 in an arena
 * with one end position per row, and NULL flags in a bit vector that a column gets only at its
 * first NULL. A Builder fills fresh Storage value by value, and endRow checks that every stored
 * column got exactly one value for the row. install then swaps that storage into the model inside
 * one model reset, opens it and puts the cursor on row 0. Readers check row and column range first
 * and convert types on the way out. Calculated columns store nothing and run their Calculation on
 * every read.
 */
#include "RowModel.h"

#include "PlatformError.h"

#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// Values of one column in fixed-size chunks: growing never copies or frees
// a block, so a long list leaves no freed, half-used blocks in the heap.
template <typename T>
class ChunkedArray
{
public:
    // Counted in elements, not bytes: index i lives in chunk i / 8192 at slot i % 8192, so index
    // 10000 is chunk 1, slot 1808.
    static constexpr size_t kChunk = 8192;

    void push_back(T value)
    {
        // A new chunk is needed exactly when the size is a multiple of kChunk (no chunk yet, or
        // the last one full). Its slots are left uninitialised, which is harmless because only
        // slots below m_size are ever read.
        if (m_size % kChunk == 0)
            m_chunks.push_back(std::make_unique_for_overwrite<T[]>(kChunk));
        m_chunks.back()[m_size % kChunk] = value;
        ++m_size;
    }
    // No bounds check: callers must pass an index below size().
    T operator[](size_t index) const { return m_chunks[index / kChunk][index % kChunk]; }
    size_t size() const { return m_size; }
    void clear()
    {
        m_chunks.clear();
        m_size = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> m_chunks;
    size_t m_size = 0;
};

// The texts of one column back to back in 64 KB chunks. A row keeps only
// the position where its text ends; a text that does not fit in the rest of
// a chunk starts at the next one, so each text lies in one piece, and its
// start follows from the previous row's end (see textAt). A text longer
// than a chunk gets a block spanning several chunk positions.
class TextArena
{
public:
    static constexpr quint32 kChunk = 1u << 16;

    // Stores bytes; answers the position after them.
    quint32 append(const char *bytes, size_t size)
    {
        // Example: m_end 65530 and 10 bytes: used is 65530, 65530 + 10 > 65536, so start moves to
        // 65536 and end becomes 65546; the 6 bytes skipped stay unused.
        size_t start = m_end;
        const size_t used = start % kChunk;
        if (used != 0 && used + size > kChunk)
            start += kChunk - used;
        const size_t end = start + size;
        // Ends are kept as quint32 in textEnds, so the arena, padding included, must stay below 4
        // GiB.
        if (end > std::numeric_limits<quint32>::max())
            throw PlatformError(QStringLiteral("Too much text in one list column"));
        // The number of chunk positions needed to cover [0, end); 65546 needs 2, and an end of 0
        // needs none.
        const size_t chunks = end == 0 ? 0 : (end - 1) / kChunk + 1;
        if (chunks > m_chunks.size()) {
            const size_t added = chunks - m_chunks.size();
            // All missing positions come from one block, and the text's start chunk is always the
            // first of them, so a text longer than 64 KB lies contiguously across the positions
            // and one memcpy can write it.
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(added * kChunk));
            for (size_t i = 0; i < added; ++i)
                m_chunks.push_back(m_blocks.back().get() + i * kChunk);
        }
        if (size > 0)
            std::memcpy(m_chunks[start / kChunk] + start % kChunk, bytes, size);
        m_end = end;
        return quint32(end);
    }

    // The text that ends at end, the previous one having ended at previousEnd.
    std::string_view textAt(quint32 previousEnd, quint32 end) const
    {
        // Repeats the move decision of append from the two ends alone: the text was moved exactly
        // when it ends beyond the chunk in which previousEnd lies. With 65530 and 65546 the chunk
        // ends at 65536, so the view starts at 65536 and is 10 bytes long.
        quint64 start = previousEnd;
        const quint64 used = start % kChunk;
        if (used != 0 && end > start - used + kChunk)
            start += kChunk - used; // it did not fit and moved to the next chunk
        // An empty text must not index m_chunks, which is empty while nothing has been stored.
        if (end == start)
            return {};
        return std::string_view(m_chunks[start / kChunk] + start % kChunk, end - start);
    }

    void clear()
    {
        m_chunks.clear();
        m_blocks.clear();
        m_end = 0;
    }

private:
    // Several positions can point into the same block; m_blocks owns the memory.
    std::vector<char *> m_chunks; // by chunk position
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_end = 0;
};

} // namespace

// One column's definition and its values. Column is move-only (its arrays own unique_ptr chunks),
// which is why definition() copies fields one by one.
struct RowModel::Column {
    QString name;
    QString title;
    ColumnType type = ColumnType::String;
    int size = 0;
    DisplayFormat format = DisplayFormat::Plain;
    Qt::Alignment alignment;
    Calculation calculation;

    // Values; only the vectors of the column's type are used.
    ChunkedArray<double> doubles;
    ChunkedArray<qint64> integers;
    TextArena arena;                 // texts, UTF-8
    ChunkedArray<quint32> textEnds;  // where each row's text ends in arena
    // Until the first NULL this stays empty and every row counts as non-NULL, so columns without
    // NULLs pay nothing.
    std::vector<bool> nulls;         // kept from the first NULL on
    bool hasNulls = false;

    bool isText() const { return type == ColumnType::String || type == ColumnType::Memo; }
    bool isStored() const { return type != ColumnType::Calculated; }

    // The number of rows stored so far, read from the array of the column's type. A calculated
    // column always answers 0.
    size_t filled() const
    {
        switch (type) {
        case ColumnType::Double:
            return doubles.size();
        case ColumnType::Integer:
            return integers.size();
        case ColumnType::String:
        case ColumnType::Memo:
            return textEnds.size();
        case ColumnType::Calculated:
            break;
        }
        return 0;
    }

    // Called before the row's value is stored.
    void markNull(bool null)
    {
        // Must run before the value is pushed, so filled() counts only earlier rows. Example: rows
        // 0 to 2 stored, row 3 NULL: nulls becomes three false entries, then true is pushed.
        if (null && !hasNulls) {
            nulls.assign(filled(), false);
            hasNulls = true;
        }
        if (hasNulls)
            nulls.push_back(null);
    }

    // Rows past the end of nulls, which is every row of a column never NULL, count as non-NULL.
    bool isNullAt(int row) const { return size_t(row) < nulls.size() && nulls[size_t(row)]; }

    std::string_view textAt(int row) const
    {
        // Row 0 starts at arena position 0; any other row starts where the previous row's text
        // ended.
        return arena.textAt(row == 0 ? 0 : textEnds[size_t(row) - 1], textEnds[size_t(row)]);
    }

    void clearValues()
    {
        doubles.clear();
        integers.clear();
        arena.clear();
        textEnds.clear();
        // Swapping with an empty vector also releases the capacity, which clear() would keep.
        std::vector<bool>().swap(nulls);
        hasNulls = false;
    }

    Column definition() const
    {
        Column copy;
        copy.name = name;
        copy.title = title;
        copy.type = type;
        copy.size = size;
        copy.format = format;
        copy.alignment = alignment;
        copy.calculation = calculation;
        return copy;
    }
};

struct RowModel::Storage {
    std::vector<Column> columns;

    // Linear, case-insensitive scan: "Amount" and "AMOUNT" name the same column, which add rejects
    // as a duplicate.
    int indexOf(const QString &name) const
    {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }

    int add(const QString &name, ColumnType type, int size)
    {
        if (indexOf(name) >= 0)
            throw PlatformError(QStringLiteral("Duplicate field name '%1'").arg(name));
        Column c;
        c.name = name;
        c.type = type;
        c.size = size;
        columns.push_back(std::move(c));
        return int(columns.size()) - 1;
    }
};

namespace {

// At most 15 significant digits in %g style: 0.1 gives "0.1" and 1e20 gives "1e+20". The same text
// is used for display and for storing doubles in text columns.
QString doubleText(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

// Example: 1234567.6 rounds to 1234568, giving 7 digits. A separator goes before the digits at i =
// 1 and i = 4, where (7 - i) % 3 == 0, giving "1,234,568" with a comma separator. Values that
// round to zero, -0.4 included, give an empty text; NaN and infinities get QString::number's
// spelling.
QString formatAmount(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const double rounded = std::round(value);
    if (rounded == 0)
        return {};
    const QString digits = QString::number(std::fabs(rounded), 'f', 0);
    const QString separator = QLocale().groupSeparator();
    QString result;
    result.reserve(digits.size() + digits.size() / 3 + 1);
    if (rounded < 0)
        result += u'-';
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += separator;
        result += digits[i];
    }
    return result;
}

// --- RowModel

RowModel::RowModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_storage(std::make_unique<Storage>())
{
}

RowModel::~RowModel() = default;

// Clearing m_columnsFromSource makes every later Builder copy these definitions instead of
// defining its own columns; each add...Column below does the same.
int RowModel::addStringColumn(const QString &name, int size)
{
    m_columnsFromSource = false;
    return m_storage->add(name, ColumnType::String, size);
}

int RowModel::addIntegerColumn(const QString &name)
{
    m_columnsFromSource = false;
    return m_storage->add(name, ColumnType::Integer, 0);
}

int RowModel::addDoubleColumn(const QString &name, DisplayFormat format)
{
    m_columnsFromSource = false;
    const int index = m_storage->add(name, ColumnType::Double, 0);
    m_storage->columns[size_t(index)].format = format;
    return index;
}

int RowModel::addMemoColumn(const QString &name)
{
    m_columnsFromSource = false;
    return m_storage->add(name, ColumnType::Memo, 0);
}

int RowModel::addCalculatedColumn(const QString &name, int size, Calculation calculation)
{
    m_columnsFromSource = false;
    const int index = m_storage->add(name, ColumnType::Calculated, size);
    m_storage->columns[size_t(index)].calculation = std::move(calculation);
    return index;
}

// Views are told about the new title; an alignment change below emits nothing.
void RowModel::setColumnTitle(int column, const QString &title)
{
    if (column >= 0 && column < columnCount()) {
        m_storage->columns[size_t(column)].title = title;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
}

void RowModel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column >= 0 && column < columnCount())
        m_storage->columns[size_t(column)].alignment = alignment;
}

int RowModel::columnIndex(const QString &name) const
{
    return m_storage->indexOf(name);
}

QString RowModel::columnName(int column) const
{
    const Column *c = columnAt(column);
    return c ? c->name : QString();
}

RowModel::ColumnType RowModel::columnType(int column) const
{
    const Column *c = columnAt(column);
    return c ? c->type : ColumnType::String;
}

int RowModel::columnSize(int column) const
{
    const Column *c = columnAt(column);
    return c ? c->size : 0;
}

// The values are dropped but the column definitions stay. The cursor becomes -1 and the signal
// fires even when it already was -1.
void RowModel::close()
{
    beginResetModel();
    for (Column &c : m_storage->columns)
        c.clearValues();
    m_rowCount = 0;
    m_open = false;
    endResetModel();
    m_currentRow = -1;
    emit currentRowChanged(m_currentRow);
}

const RowModel::Column *RowModel::columnAt(int column) const
{
    if (column < 0 || size_t(column) >= m_storage->columns.size())
        return nullptr;
    return &m_storage->columns[size_t(column)];
}

bool RowModel::inRange(int row, int column) const
{
    return row >= 0 && row < m_rowCount && columnAt(column) != nullptr;
}

// No caching: a calculated column runs its Calculation on every read. A column without one reads
// as an invalid, null QVariant.
QVariant RowModel::calculated(int row, const Column &c) const
{
    return c.calculation ? c.calculation(*this, row) : QVariant();
}

bool RowModel::isNull(int row, int column) const
{
    if (!inRange(row, column))
        return true;
    const Column &c = m_storage->columns[size_t(column)];
    // Calculated columns have no NULL flags; they are NULL when the calculation's result is.
    if (c.type == ColumnType::Calculated)
        return calculated(row, c).isNull();
    return c.isNullAt(row);
}

QString RowModel::text(int row, int column) const
{
    if (!inRange(row, column))
        return {};
    const Column &c = m_storage->columns[size_t(column)];
    if (c.type == ColumnType::Calculated)
        return calculated(row, c).toString();
    if (c.isNullAt(row))
        return {};
    switch (c.type) {
    case ColumnType::String:
    case ColumnType::Memo: {
        const std::string_view bytes = c.textAt(row);
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    case ColumnType::Integer:
        return QString::number(c.integers[size_t(row)]);
    case ColumnType::Double:
        return doubleText(c.doubles[size_t(row)]);
    case ColumnType::Calculated:
        break;
    }
    return {};
}

QString RowModel::text(int row, const QString &name) const
{
    return text(row, columnIndex(name));
}

// Only Amount-format double columns differ from text(): a zero there shows as an empty cell where
// text() gives "0".
QString RowModel::displayText(int row, int column) const
{
    const Column *c = columnAt(column);
    if (c && c->type == ColumnType::Double && c->format == DisplayFormat::Amount) {
        if (!inRange(row, column) || c->isNullAt(row))
            return {};
        return formatAmount(c->doubles[size_t(row)]);
    }
    return text(row, column);
}

double RowModel::number(int row, int column) const
{
    if (!inRange(row, column))
        return 0;
    const Column &c = m_storage->columns[size_t(column)];
    if (c.isNullAt(row))
        return 0;
    switch (c.type) {
    case ColumnType::Double:
        return c.doubles[size_t(row)];
    case ColumnType::Integer:
        return double(c.integers[size_t(row)]);
    case ColumnType::Calculated:
        return calculated(row, c).toDouble();
    case ColumnType::String:
    case ColumnType::Memo:
        return text(row, column).toDouble();
    }
    return 0;
}

double RowModel::number(int row, const QString &name) const
{
    return number(row, columnIndex(name));
}

qint64 RowModel::integer(int row, int column) const
{
    if (!inRange(row, column))
        return 0;
    const Column &c = m_storage->columns[size_t(column)];
    if (c.isNullAt(row))
        return 0;
    switch (c.type) {
    case ColumnType::Integer:
        return c.integers[size_t(row)];
    case ColumnType::Double:
        // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return qint64(std::llround(c.doubles[size_t(row)]));
    case ColumnType::Calculated:
        return calculated(row, c).toLongLong();
    case ColumnType::String:
    case ColumnType::Memo:
        return text(row, column).toLongLong();
    }
    return 0;
}

qint64 RowModel::integer(int row, const QString &name) const
{
    return integer(row, columnIndex(name));
}

// Unlike text(), the result keeps the type. String and Memo fall to the default branch and come
// back as QString.
QVariant RowModel::value(int row, int column) const
{
    if (!inRange(row, column))
        return {};
    const Column &c = m_storage->columns[size_t(column)];
    if (c.type == ColumnType::Calculated)
        return calculated(row, c);
    if (c.isNullAt(row))
        return {};
    switch (c.type) {
    case ColumnType::Integer:
        return QVariant(qlonglong(c.integers[size_t(row)]));
    case ColumnType::Double:
        return QVariant(c.doubles[size_t(row)]);
    default:
        return QVariant(text(row, column));
    }
}

// The view points into the column's arena and is valid only until close() or install() replaces or
// clears that storage.
std::string_view RowModel::utf8(int row, int column) const
{
    if (!inRange(row, column))
        return {};
    const Column &c = m_storage->columns[size_t(column)];
    if (!c.isText() || c.isNullAt(row))
        return {};
    return c.textAt(row);
}

void RowModel::setCurrentRow(int row)
{
    // A move to the row already current emits nothing.
    if (row < 0 || row >= m_rowCount || row == m_currentRow)
        return;
    m_currentRow = row;
    emit currentRowChanged(m_currentRow);
}

bool RowModel::locate(const QString &name, const QString &value)
{
    const int column = columnIndex(name);
    if (!m_open || column < 0)
        return false;
    const Column &c = m_storage->columns[size_t(column)];
    int found = -1;
    // A NULL text field is stored as an empty text, so locating an empty value in a text column
    // also finds NULL rows.
    if (c.isText()) {
        // Compare the stored bytes: no QString per row.
        const QByteArray wanted = value.toUtf8();
        const std::string_view key(wanted.constData(), size_t(wanted.size()));
        for (int row = 0; row < m_rowCount && found < 0; ++row) {
            if (c.textAt(row) == key)
                found = row;
        }
    } else {
        // Other columns compare text(), so a double must be given as doubleText spells it: "1.5",
        // not "1.50". NULL rows are skipped.
        for (int row = 0; row < m_rowCount && found < 0; ++row) {
            if (!c.isNullAt(row) && text(row, column) == value)
                found = row;
        }
    }
    if (found < 0)
        return false;
    setCurrentRow(found);
    return true;
}

int RowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int RowModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_storage->columns.size());
}

QVariant RowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !inRange(index.row(), index.column()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole:
        return value(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const Column &c = m_storage->columns[size_t(index.column())];
        // An explicit alignment wins; otherwise numbers align right and everything else,
        // calculated columns included, aligns left, all centred vertically.
        if (c.alignment)
            return QVariant(int(c.alignment));
        const bool numeric = c.type == ColumnType::Double || c.type == ColumnType::Integer;
        return QVariant(int((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    default:
        return {};
    }
}

QVariant RowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const Column *c = columnAt(section);
    if (!c)
        return {};
    // The title when one is set, else the column's name.
    return c->title.isEmpty() ? c->name : c->title;
}

void RowModel::install(Builder &&builder)
{
    // Only a builder that defined its own columns switches the model to taking columns from its
    // source; otherwise the model's own definitions came back through the builder.
    if (builder.m_definesColumns)
        m_columnsFromSource = true;
    beginResetModel();
    m_storage = std::move(builder.m_storage);
    // The moved-from builder gets empty storage so it stays usable and is destroyed cleanly.
    builder.m_storage = std::make_unique<Storage>();
    m_rowCount = builder.m_rows;
    builder.m_rows = 0;
    m_open = true;
    endResetModel();
    // Set after endResetModel so currentRowChanged listeners see the new rows.
    m_currentRow = m_rowCount > 0 ? 0 : -1;
    emit currentRowChanged(m_currentRow);
}

// --- RowModel::Builder

RowModel::Builder::Builder(const RowModel &model)
    : m_storage(std::make_unique<Storage>())
    , m_definesColumns(model.m_columnsFromSource)
{
    // Copies definitions without values when the model has columns of its own. Otherwise the
    // builder starts empty and the caller adds columns.
    if (!m_definesColumns) {
        for (const Column &c : model.m_storage->columns)
            m_storage->columns.push_back(c.definition());
    }
}

RowModel::Builder::~Builder() = default;
RowModel::Builder::Builder(Builder &&) noexcept = default;

// Every append goes through here, so a bad index throws PlatformError rather than writing out of
// range.
RowModel::Column &RowModel::Builder::column(int index)
{
    if (index < 0 || size_t(index) >= m_storage->columns.size())
        throw PlatformError(QStringLiteral("Field index %1 out of range").arg(index));
    return m_storage->columns[size_t(index)];
}

int RowModel::Builder::addStringColumn(const QString &name, int size)
{
    return m_storage->add(name, ColumnType::String, size);
}

int RowModel::Builder::addIntegerColumn(const QString &name)
{
    return m_storage->add(name, ColumnType::Integer, 0);
}

int RowModel::Builder::addDoubleColumn(const QString &name)
{
    return m_storage->add(name, ColumnType::Double, 0);
}

int RowModel::Builder::addMemoColumn(const QString &name)
{
    return m_storage->add(name, ColumnType::Memo, 0);
}

int RowModel::Builder::columnCount() const
{
    return int(m_storage->columns.size());
}

int RowModel::Builder::columnIndex(const QString &name) const
{
    return m_storage->indexOf(name);
}

RowModel::ColumnType RowModel::Builder::columnType(int column) const
{
    // at() throws std::out_of_range for a bad index, not PlatformError.
    return m_storage->columns.at(size_t(column)).type;
}

void RowModel::Builder::appendNull(int index)
{
    // NULL is flagged first, then a placeholder (0 or an empty text at the arena's end) is stored
    // so filled() still advances by one.
    Column &c = column(index);
    c.markNull(true);
    switch (c.type) {
    case ColumnType::Double:
        c.doubles.push_back(0);
        break;
    case ColumnType::Integer:
        c.integers.push_back(0);
        break;
    case ColumnType::String:
    case ColumnType::Memo:
        c.textEnds.push_back(c.arena.append(nullptr, 0));
        break;
    case ColumnType::Calculated:
        throw PlatformError(QStringLiteral("Field '%1' is calculated").arg(c.name));
    }
}

void RowModel::Builder::appendText(int index, const char *utf8, qsizetype size)
{
    Column &c = column(index);
    switch (c.type) {
    case ColumnType::String:
    case ColumnType::Memo:
        c.markNull(false);
        c.textEnds.push_back(c.arena.append(utf8, size_t(size)));
        break;
    case ColumnType::Integer:
    case ColumnType::Double: {
        bool ok = false;
        const double number = QString::fromUtf8(utf8, size).trimmed().toDouble(&ok);
        if (!ok)
            appendNull(index);
        else if (c.type == ColumnType::Double)
            appendDouble(index, number);
        else
            appendInteger(index, qint64(std::llround(number)));
        break;
    }
    case ColumnType::Calculated:
        throw PlatformError(QStringLiteral("Field '%1' is calculated").arg(c.name));
    }
}

void RowModel::Builder::appendText(int index, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    appendText(index, utf8.constData(), utf8.size());
}

void RowModel::Builder::appendInteger(int index, qint64 value)
{
    Column &c = column(index);
    switch (c.type) {
    case ColumnType::Integer:
        c.markNull(false);
        c.integers.push_back(value);
        break;
    case ColumnType::Double:
        c.markNull(false);
        c.doubles.push_back(double(value));
        break;
    case ColumnType::String:
    case ColumnType::Memo: {
        // Text columns take the plain decimal digits, so 42 is stored as "42".
        const QByteArray digits = QByteArray::number(value);
        appendText(index, digits.constData(), digits.size());
        break;
    }
    case ColumnType::Calculated:
        throw PlatformError(QStringLiteral("Field '%1' is calculated").arg(c.name));
    }
}

void RowModel::Builder::appendDouble(int index, double value)
{
    Column &c = column(index);
    switch (c.type) {
    case ColumnType::Double:
        c.markNull(false);
        c.doubles.push_back(value);
        break;
    case ColumnType::Integer:
        c.markNull(false);
        c.integers.push_back(qint64(std::llround(value)));
        break;
    case ColumnType::String:
    case ColumnType::Memo:
        // Text columns store doubleText's spelling, up to 15 significant digits.
        appendText(index, doubleText(value));
        break;
    case ColumnType::Calculated:
        throw PlatformError(QStringLiteral("Field '%1' is calculated").arg(c.name));
    }
}

void RowModel::Builder::appendCopy(int index, const RowModel &source, int row)
{
    const Column &c = column(index);
    // The source column is found by position, not by name, so both models must have their columns
    // in the same order with the same types.
    const Column *from = source.columnAt(index);
    if (!from || from->type != c.type || row < 0 || row >= source.m_rowCount)
        throw PlatformError(QStringLiteral("Field '%1' cannot be copied").arg(c.name));
    // A NULL stays NULL rather than becoming the stored placeholder.
    if (from->isNullAt(row)) {
        appendNull(index);
        return;
    }
    switch (c.type) {
    case ColumnType::Double:
        appendDouble(index, from->doubles[size_t(row)]);
        break;
    case ColumnType::Integer:
        appendInteger(index, from->integers[size_t(row)]);
        break;
    case ColumnType::String:
    case ColumnType::Memo: {
        const std::string_view bytes = from->textAt(row);
        appendText(index, bytes.data(), qsizetype(bytes.size()));
        break;
    }
    case ColumnType::Calculated:
        throw PlatformError(QStringLiteral("Field '%1' is calculated").arg(c.name));
    }
}

void RowModel::Builder::endRow()
{
    // After 2 finished rows each stored column must hold exactly 3 values. Both a missing and a
    // doubled value throw, the message counting rows from 1, and m_rows stays unchanged.
    const size_t expected = size_t(m_rows) + 1;
    for (const Column &c : m_storage->columns) {
        if (c.isStored() && c.filled() != expected)
            throw PlatformError(QStringLiteral("Field '%1' has no value in row %2").arg(c.name).arg(m_rows + 1));
    }
    ++m_rows;
}
