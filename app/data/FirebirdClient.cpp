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
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!text.isEmpty())
            text += u' ';
        text += QString::fromUtf8(buffer);
    }
    return text;
}

bool failed(const ISC_STATUS *status)
{
    return status[0] == 1 && status[1] != 0;
}

void check(const ISC_STATUS *status)
{
    if (failed(status))
        throw PlatformError(statusText(status));
}

void SqldaDeleter::operator()(XSQLDA *da) const
{
    std::free(da);
}

Sqlda makeSqlda(int count)
{
    const int n = count > 0 ? count : 1;
    auto *da = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
    if (!da)
        throw std::bad_alloc();
    da->version = SQLDA_VERSION1;
    da->sqln = short(n);
    return Sqlda(da);
}

void InputBuffer::bind(XSQLVAR &var, const QVariant &value)
{
    if (m_slots.size() == m_slots.capacity())
        throw PlatformError(QStringLiteral("More parameters than expected"));
    Slot &slot = m_slots.emplace_back();
    var.sqlind = &slot.indicator;
    if (value.isNull()) {
        slot.indicator = -1;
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

} // namespace FirebirdClient
