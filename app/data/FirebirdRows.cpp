#include "FirebirdRows.h"

#include "FirebirdClient.h"
#include "PlatformError.h"
#include "RowModel.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace FirebirdClient;

enum class Decode { Varying, Text, Integer, Scaled, Float, Double, Boolean, Blob };

struct ColumnDecoder {
    int var;
    int column;
    Decode how;
    double divisor = 1; // for scaled integers
};

Decode decodingOf(const XSQLVAR &var, const QString &name)
{
    switch (var.sqltype & ~1) {
    case SQL_VARYING:
        return Decode::Varying;
    case SQL_TEXT:
        return Decode::Text;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return var.sqlscale == 0 ? Decode::Integer : Decode::Scaled;
    case SQL_FLOAT:
        return Decode::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Decode::Double;
    case SQL_BOOLEAN:
        return Decode::Boolean;
    case SQL_BLOB:
        return Decode::Blob;
    default:
        throw PlatformError(QStringLiteral("Field '%1' has a type the lists cannot show").arg(name));
    }
}

// A new column of the result's own type, for a model that takes them.
int defineColumn(RowModel::Builder &builder, const XSQLVAR &var, Decode how, const QString &wanted)
{
    QString name = wanted;
    for (int n = 1; builder.columnIndex(name) >= 0; ++n)
        name = wanted + QStringLiteral("_%1").arg(n);
    switch (how) {
    case Decode::Varying:
    case Decode::Text: {
        const bool utf8 = (var.sqlsubtype & 0xFF) == kUtf8CharsetId;
        return builder.addStringColumn(name, utf8 ? var.sqllen / 4 : var.sqllen);
    }
    case Decode::Integer:
    case Decode::Boolean:
        return builder.addIntegerColumn(name);
    case Decode::Scaled:
    case Decode::Float:
    case Decode::Double:
        return builder.addDoubleColumn(name);
    case Decode::Blob:
        return builder.addMemoColumn(name);
    }
    return -1;
}

qint64 integerAt(const XSQLVAR &var)
{
    switch (var.sqltype & ~1) {
    case SQL_SHORT:
        return *reinterpret_cast<const ISC_SHORT *>(var.sqldata);
    case SQL_LONG:
        return *reinterpret_cast<const ISC_LONG *>(var.sqldata);
    default:
        return *reinterpret_cast<const ISC_INT64 *>(var.sqldata);
    }
}

void readBlob(Transaction &transaction, const XSQLVAR &var, std::string &into)
{
    into.clear();
    ISC_QUAD id;
    std::memcpy(&id, var.sqldata, sizeof id);
    ISC_STATUS_ARRAY status{};
    isc_blob_handle blob = 0;
    isc_open_blob2(status, transaction.db(), transaction.tr(), &blob, &id, 0, nullptr);
    check(status);
    char segment[16384];
    for (;;) {
        unsigned short length = 0;
        const ISC_STATUS rc = isc_get_segment(status, &blob, &length, sizeof segment, segment);
        if (rc != 0 && rc != isc_segment)
            break;
        into.append(segment, length);
    }
    const bool ended = status[1] == isc_segstr_eof;
    ISC_STATUS_ARRAY closing{};
    isc_close_blob(closing, &blob);
    if (!ended)
        check(status);
}

} // namespace

void loadRows(RowModel &model, isc_db_handle db, const QString &sql, const SqlValues &sqlValues)
{
    const BoundSql bound = bindValues(sql, sqlValues);

    Transaction transaction(db, Transaction::Mode::Read);
    Sqlda out = makeSqlda(32);
    Statement statement(transaction, bound.text, out.get());
    if (out->sqld > out->sqln) {
        out = makeSqlda(out->sqld);
        statement.describe(out.get());
    }

    // Output buffers, one block, every value aligned for its type.
    const int count = out->sqld;
    std::vector<short> indicators(static_cast<size_t>(count));
    std::vector<size_t> offsets(static_cast<size_t>(count));
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
        XSQLVAR &var = out->sqlvar[i];
        var.sqltype |= 1;
        total = (total + 7) & ~size_t(7);
        offsets[size_t(i)] = total;
        total += size_t(var.sqllen) + ((var.sqltype & ~1) == SQL_VARYING ? 2 : 0);
    }
    std::vector<std::int64_t> block(total / 8 + 1);
    for (int i = 0; i < count; ++i) {
        out->sqlvar[i].sqldata = reinterpret_cast<char *>(block.data()) + offsets[size_t(i)];
        out->sqlvar[i].sqlind = &indicators[size_t(i)];
    }

    RowModel::Builder builder(model);
    std::vector<ColumnDecoder> decoders;
    std::vector<bool> filled(size_t(builder.columnCount()), false);
    for (int i = 0; i < count; ++i) {
        const XSQLVAR &var = out->sqlvar[i];
        const QString name = QString::fromUtf8(var.aliasname, var.aliasname_length);
        const Decode how = decodingOf(var, name);
        int column = builder.definesColumns() ? defineColumn(builder, var, how, name)
                                              : builder.columnIndex(name);
        if (column < 0 || builder.columnType(column) == RowModel::ColumnType::Calculated)
            continue;
        if (size_t(column) < filled.size()) {
            if (filled[size_t(column)])
                continue; // the first result column of a name fills it
            filled[size_t(column)] = true;
        }
        decoders.push_back({i, column, how, std::pow(10.0, -var.sqlscale)});
    }
    for (size_t c = 0; c < filled.size(); ++c) {
        if (!filled[c] && builder.columnType(int(c)) != RowModel::ColumnType::Calculated)
            throw PlatformError(QStringLiteral("Field '%1' not found").arg(model.columnName(int(c))));
    }

    statement.execute(bound.values);

    std::string blobText;
    while (statement.fetch(out.get())) {
        for (const ColumnDecoder &d : decoders) {
            const XSQLVAR &var = out->sqlvar[d.var];
            if (*var.sqlind < 0) {
                builder.appendNull(d.column);
                continue;
            }
            const char *data = var.sqldata;
            switch (d.how) {
            case Decode::Varying: {
                ISC_USHORT length;
                std::memcpy(&length, data, sizeof length);
                builder.appendText(d.column, data + 2, length);
                break;
            }
            case Decode::Text: {
                // A fixed-length text arrives padded with blanks.
                qsizetype length = var.sqllen;
                while (length > 0 && data[length - 1] == ' ')
                    --length;
                builder.appendText(d.column, data, length);
                break;
            }
            case Decode::Integer:
                builder.appendInteger(d.column, integerAt(var));
                break;
            case Decode::Scaled:
                builder.appendDouble(d.column, double(integerAt(var)) / d.divisor);
                break;
            case Decode::Float:
                builder.appendDouble(d.column, *reinterpret_cast<const float *>(data));
                break;
            case Decode::Double:
                builder.appendDouble(d.column, *reinterpret_cast<const double *>(data));
                break;
            case Decode::Boolean:
                builder.appendInteger(d.column, *reinterpret_cast<const FB_BOOLEAN *>(data) ? 1 : 0);
                break;
            case Decode::Blob:
                readBlob(transaction, var, blobText);
                builder.appendText(d.column, blobText.data(), qsizetype(blobText.size()));
                break;
            }
        }
        builder.endRow();
    }
    transaction.commit();
    model.install(std::move(builder));
}
