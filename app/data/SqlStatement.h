#pragma once
// Statements and the values bound to them. Both connections bind through
// here, so a value never becomes part of the SQL text. A statement takes
// its values by name (":NAME", as the program's SQL texts write them) or in
// order ("?").

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <initializer_list>
#include <utility>

// Values by parameter name; names compare case-insensitively and are
// written without the colon: {{"IDAY", "2009.03.07"}, {"GCD2", 3}}.
// A text, null or not, is bound as text (an empty QString writes ''); an
// invalid QVariant() binds NULL.
using SqlParams = QVariantMap;

class SqlValues
{
public:
    SqlValues() = default;
    SqlValues(std::initializer_list<std::pair<QString, QVariant>> named);
    SqlValues(const SqlParams &named);
    // Values for the "?" placeholders, in order.
    SqlValues(const QVariantList &positional);

    bool isPositional() const { return m_positional; }
    const SqlParams &named() const { return m_named; }
    const QVariantList &inOrder() const { return m_inOrder; }

private:
    SqlParams m_named;
    QVariantList m_inOrder;
    bool m_positional = false;
};

struct BoundSql {
    QString text;        // the statement with "?" placeholders only
    QVariantList values; // in the order of the "?"s
};

// Replaces each ":NAME" outside string literals, quoted names and comments
// by "?" and lines the values up with them. Throws PlatformError when a
// parameter has no value or a named value has no parameter.
BoundSql bindValues(const QString &sql, const SqlValues &values);
