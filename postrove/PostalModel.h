#pragma once
// The postal list: the rows of post.cds in ascending PDONG order, read
// only, with the search result as a list of row numbers. The columns are
// those the search dialog shows: postno, PADDR, DDD.

#include "PostalData.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

class PostalModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { PostNoColumn, AddressColumn, DddColumn, ColumnCount };

    explicit PostalModel(QObject *parent = nullptr);

    // Reads the file and lists every row in PDONG order. On an error the
    // model is left empty and the error (PlatformError) goes to the caller.
    void open(const QString &path);
    // Takes rows already read; they are ordered by PDONG here.
    void setRows(QList<PostalRow> rows);
    void close();

    // Lists the rows whose PADDR contains text as a literal substring
    // (case-sensitive; no wildcard or expression characters). An empty text
    // lists every row. The PDONG order is kept.
    void search(const QString &text);

    // A row as listed now (0 .. rowCount()-1).
    const PostalRow &listedRow(int row) const { return m_rows[m_listed[row]]; }
    // The clipboard answer for a listed row; "Non" when there is no such row.
    QString pickTextAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void listAll();

    QList<PostalRow> m_rows; // PDONG order
    QList<int> m_listed;     // indexes into m_rows, ascending
};
