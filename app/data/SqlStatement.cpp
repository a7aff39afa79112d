#include "SqlStatement.h"

#include "PlatformError.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

struct PositionalSql {
    QString text;      // the statement with each ":NAME" replaced by "?"
    QStringList names; // upper-case names in the order of the "?"s
};

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

PositionalSql toPositional(const QString &sql)
{
    PositionalSql result;
    result.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        result.text += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A doubled quote inside ends one literal and starts the next,
            // which copies the same characters.
            qsizetype end = sql.indexOf(c, i + 1);
            copyUntil(end < 0 ? n : end + 1);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype end = sql.indexOf(u'\n', i);
            copyUntil(end < 0 ? n : end);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            copyUntil(end < 0 ? n : end + 2);
        } else if (c == u':' && i + 1 < n && isNameStart(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < n && isNamePart(sql[end]))
                ++end;
            result.names << sql.mid(i + 1, end - i - 1).toUpper();
            result.text += u'?';
            i = end;
        } else {
            result.text += c;
            ++i;
        }
    }
    return result;
}

QVariantList orderedValues(const PositionalSql &statement, const SqlParams &params)
{
    QHash<QString, QVariant> byName;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString name = it.key().toUpper();
        if (name.startsWith(u':'))
            name.remove(0, 1);
        byName.insert(name, it.value());
    }
    QVariantList values;
    values.reserve(statement.names.size());
    for (const QString &name : statement.names) {
        auto it = byName.constFind(name);
        if (it == byName.cend())
            throw PlatformError(QStringLiteral("Parameter '%1' not found").arg(name));
        values << it.value();
    }
    const QSet<QString> used(statement.names.cbegin(), statement.names.cend());
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        if (!used.contains(it.key()))
            throw PlatformError(QStringLiteral("Parameter '%1' not found").arg(it.key()));
    }
    return values;
}

} // namespace

SqlValues::SqlValues(std::initializer_list<std::pair<QString, QVariant>> named)
{
    for (const auto &[name, value] : named)
        m_named.insert(name, value);
}

SqlValues::SqlValues(const SqlParams &named)
    : m_named(named)
{
}

SqlValues::SqlValues(const QVariantList &positional)
    : m_inOrder(positional)
    , m_positional(true)
{
}

BoundSql bindValues(const QString &sql, const SqlValues &values)
{
    if (values.isPositional())
        return {sql, values.inOrder()};
    const PositionalSql statement = toPositional(sql);
    return {statement.text, orderedValues(statement, values.named())};
}
