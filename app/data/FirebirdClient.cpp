/*
 * Wraps the Firebird client library's C calls: it turns a failed status vector into a
 * DatabaseError carrying the engine's messages, makes descriptor areas, binds QVariant values as
 * typed input, and holds transaction and statement handles that destructors give back. A Statement
 * keeps a reference to its Transaction and runs on its handle, so the transaction must outlive
 * every statement prepared in it. Statement::execute describes the "?"s, binds each value into an
 * InputBuffer and then executes; fetch and rowsChanged read results afterwards.
 */
#include "FirebirdClient.h"

#include "PlatformError.h"

#include <cstdlib>
#include <new>

namespace FirebirdClient {

QString statusText(const ISC_STATUS *status)
{
    QString text;
    char buffer[1024];
    const ISC_STATUS *cursor = status;
    // fb_interpret moves cursor past one message per call and returns 0 when none remain; the
    // messages are joined with spaces.
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!text.isEmpty())
            text += u' ';
        text += QString::fromUtf8(buffer);
    }
    return text;
}

bool failed(const ISC_STATUS *status)
{
    // A vector reports an error when its first element is 1 and the error code after it is
    // nonzero; {1, 0, ...} is success.
    return status[0] == 1 && status[1] != 0;
}

void check(const ISC_STATUS *status)
{
    if (failed(status))
        throw DatabaseError(statusText(status));
}

void SqldaDeleter::operator()(XSQLDA *da) const
{
    std::free(da);
}

Sqlda makeSqlda(int count)
{
    // A count of zero or less still gets room for one variable, so a valid area can always be
    // handed over.
    const int n = count > 0 ? count : 1;
    // calloc zeroes every variable, leaving data and indicator pointers null; SqldaDeleter frees
    // it with free to match.
    auto *da = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
    if (!da)
        throw std::bad_alloc();
    da->version = SQLDA_VERSION1;
    da->sqln = short(n);
    return Sqlda(da);
}

void pointAt(XSQLVAR &var, double *value, short *indicator)
{
    // Or-ing in 1 marks the variable nullable, so the engine reads and writes the indicator.
    var.sqltype = SQL_DOUBLE | 1;
    var.sqlscale = 0;
    var.sqllen = sizeof *value;
    var.sqldata = reinterpret_cast<char *>(value);
    var.sqlind = indicator;
}

void pointAt(XSQLVAR &var, qint64 *value, short *indicator)
{
    var.sqltype = SQL_INT64 | 1;
    var.sqlscale = 0;
    var.sqllen = sizeof *value;
    var.sqldata = reinterpret_cast<char *>(value);
    var.sqlind = indicator;
}

void InputBuffer::bind(XSQLVAR &var, const QVariant &value)
{
    // Slots are reserved once; letting the vector grow would move earlier slots and leave
    // variables already bound pointing at freed bytes, so a bind beyond the count given to the
    // constructor throws instead.
    if (m_slots.size() == m_slots.capacity())
        throw PlatformError(QStringLiteral("More parameters than expected"));
    Slot &slot = m_slots.emplace_back();
    var.sqlind = &slot.indicator;
    if (value.isNull()) {
        slot.indicator = -1;
        // A NULL keeps the described type, so its data is zeroed at the described length plus two
        // bytes, enough for a varying text's length prefix.
        slot.bytes.assign(size_t(var.sqllen) + 2, '\0');
        var.sqltype |= 1;
        var.sqldata = slot.bytes.data();
        return;
    }
    slot.indicator = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool: {
        // Every integer kind and bool travels as a 64-bit integer of scale 0; true binds as 1.
        const qint64 number = value.toLongLong();
        slot.bytes.assign(reinterpret_cast<const char *>(&number), sizeof number);
        var.sqltype = SQL_INT64 | 1;
        var.sqlscale = 0;
        var.sqllen = sizeof number;
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        slot.bytes.assign(reinterpret_cast<const char *>(&number), sizeof number);
        var.sqltype = SQL_DOUBLE | 1;
        var.sqlscale = 0;
        var.sqllen = sizeof number;
        break;
    }
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        // Longer texts are refused rather than cut, since the length goes into the short sqllen.
        if (utf8.size() > 32765)
            throw PlatformError(QStringLiteral("Parameter value too long"));
        slot.bytes.assign(utf8.constData(), size_t(utf8.size()));
        var.sqltype = SQL_TEXT | 1;
        var.sqlsubtype = kUtf8CharsetId;
        var.sqllen = short(utf8.size());
        break;
    }
    }
    var.sqldata = slot.bytes.data();
}

Transaction::Transaction(isc_db_handle db, Mode mode)
    : m_db(db)
{
    // Static so the parameter blocks stay alive for the call; both modes use read committed with
    // record versions and no wait, so a conflicting lock fails at once.
    static char read[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                          isc_tpb_nowait};
    static char write[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                           isc_tpb_nowait};
    char *tpb = mode == Mode::Read ? read : write;
    const short size = mode == Mode::Read ? short(sizeof read) : short(sizeof write);
    ISC_STATUS_ARRAY status{};
    isc_start_transaction(status, &m_tr, 1, &m_db, size, tpb);
    check(status);
}

Transaction::~Transaction()
{
    // The library clears the handle on a successful commit, so only a transaction not committed is
    // rolled back here; its status is ignored because a destructor should not throw.
    if (m_tr) {
        ISC_STATUS_ARRAY ignored{};
        isc_rollback_transaction(ignored, &m_tr);
    }
}

void Transaction::commit()
{
    ISC_STATUS_ARRAY status{};
    isc_commit_transaction(status, &m_tr);
    check(status);
}

Statement::Statement(Transaction &transaction, const QString &sql, XSQLDA *out)
    : m_transaction(transaction)
{
    const QByteArray text = sql.toUtf8();
    isc_dsql_allocate_statement(m_status, transaction.db(), &m_stmt);
    check(m_status);
    isc_dsql_prepare(m_status, transaction.tr(), &m_stmt, 0, text.constData(), kDialect, out);
    check(m_status);
}

Statement::~Statement()
{
    if (m_stmt) {
        ISC_STATUS_ARRAY ignored{};
        isc_dsql_free_statement(ignored, &m_stmt, DSQL_drop);
    }
}

void Statement::describe(XSQLDA *out)
{
    isc_dsql_describe(m_status, &m_stmt, SQLDA_VERSION1, out);
    check(m_status);
}

void Statement::describeInput(XSQLDA *in)
{
    isc_dsql_describe_bind(m_status, &m_stmt, SQLDA_VERSION1, in);
    check(m_status);
}

void Statement::execute(const QVariantList &values)
{
    Sqlda in;
    InputBuffer input(int(values.size()));
    if (!values.isEmpty()) {
        in = makeSqlda(int(values.size()));
        describeInput(in.get());
        // The count of "?"s must equal the values given; three markers with two values throws
        // before anything runs.
        if (in->sqld != values.size())
            throw PlatformError(QStringLiteral("The statement takes %1 parameters, %2 given")
                                    .arg(in->sqld)
                                    .arg(values.size()));
        for (int i = 0; i < in->sqld; ++i)
            input.bind(in->sqlvar[i], values[i]);
    }
    // With no values, in stays null and the statement runs without an input area.
    executeBound(in.get());
}

void Statement::executeBound(XSQLDA *in)
{
    isc_dsql_execute(m_status, m_transaction.tr(), &m_stmt, SQLDA_VERSION1, in);
    check(m_status);
}

bool Statement::fetch(XSQLDA *out)
{
    const ISC_STATUS rc = isc_dsql_fetch(m_status, &m_stmt, SQLDA_VERSION1, out);
    // 100 is the engine's end-of-cursor code, answered as false rather than checked as an error.
    if (rc == 100)
        return false;
    check(m_status);
    return true;
}

int Statement::rowsChanged()
{
    char items[] = {isc_info_sql_records};
    char answer[64] = {};
    isc_dsql_sql_info(m_status, &m_stmt, sizeof items, items, sizeof answer, answer);
    check(m_status);
    if (answer[0] != isc_info_sql_records)
        return 0;
    // The counts of the four kinds of row, each as item, length, value.
    int changed = 0;
    // Skips the records item and its two-byte length to reach the first count item; each item is
    // one byte, a little-endian two-byte length, then its value.
    const char *cursor = answer + 3;
    const char *end = answer + sizeof answer;
    while (cursor + 3 <= end && *cursor != isc_info_end) {
        const char item = *cursor;
        const short length = short(isc_vax_integer(cursor + 1, 2));
        // A length running past the buffer stops the walk, answering what was summed so far.
        if (length < 0 || cursor + 3 + length > end)
            break;
        const ISC_LONG count = isc_vax_integer(cursor + 3, length);
        // Select counts are skipped; 2 updated and 1 deleted rows answer 3.
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count
            || item == isc_info_req_delete_count)
            changed += int(count);
        cursor += 3 + length;
    }
    return changed;
}

} // namespace FirebirdClient
