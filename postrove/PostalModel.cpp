#include "PostalModel.h"

#include <QColor>
#include <QStringMatcher>

#include <algorithm>
#include <numeric>

PostalModel::PostalModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void PostalModel::open(const QString &path)
{
    close();
    setRows(readPostalFile(path));
}

void PostalModel::setRows(QList<PostalRow> rows)
{
    // Stable, so rows of one dong keep the file's order.
    std::stable_sort(rows.begin(), rows.end(), [](const PostalRow &a, const PostalRow &b) {
        return a.pdong < b.pdong;
    });
    beginResetModel();
    m_rows = std::move(rows);
    listAll();
    endResetModel();
}

void PostalModel::close()
{
    beginResetModel();
    m_rows.clear();
    m_listed.clear();
    endResetModel();
}

void PostalModel::listAll()
{
    m_listed.resize(m_rows.size());
    std::iota(m_listed.begin(), m_listed.end(), 0);
}

void PostalModel::search(const QString &text)
{
    beginResetModel();
    if (text.isEmpty()) {
        listAll();
    } else {
        m_listed.clear();
        const QStringMatcher matcher(text, Qt::CaseSensitive);
        for (int i = 0; i < m_rows.size(); ++i) {
            if (matcher.indexIn(m_rows[i].paddr) >= 0)
                m_listed.append(i);
        }
    }
    endResetModel();
}

QString PostalModel::pickTextAt(int row) const
{
    if (row < 0 || row >= m_listed.size())
        return kNoPick.toString();
    return pickText(listedRow(row));
}

int PostalModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_listed.size());
}

int PostalModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PostalModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_listed.size())
        return {};
    const PostalRow &row = listedRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case PostNoColumn: return postNo(row.pno);
        case AddressColumn: return row.paddr;
        case DddColumn: return row.ddd;
        }
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == PostNoColumn)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (index.column() == PostNoColumn)
            return QColor(0xFF, 0xFE, 0xDF); // pale yellow
        break;
    }
    return {};
}

QVariant PostalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case PostNoColumn: return QStringLiteral("우편번호");
        case AddressColumn: return QStringLiteral("주                 소");
        case DddColumn: return QStringLiteral("DDD");
        }
    } else if (role == Qt::TextAlignmentRole) {
        if (section == PostNoColumn || section == AddressColumn)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags PostalModel::flags(const QModelIndex &index) const
{
    // Selectable but never editable.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
