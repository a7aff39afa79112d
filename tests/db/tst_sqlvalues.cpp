// Binding values to statements: named parameters become "?" only where
// they are parameters, never inside literals, quoted names or comments.

#include "PlatformError.h"
#include "SqlStatement.h"

#include <QTest>

class TestSqlValues : public QObject
{
    Q_OBJECT
private slots:
    void named_data();
    void named();
    void missingOrUnusedValueIsRefused();
    void positionalPassesThrough();
};

void TestSqlValues::named_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<SqlParams>("values");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QVariantList>("expectedValues");
    const SqlParams both{{QStringLiteral("A"), 1}, {QStringLiteral("b"), QStringLiteral("x")}};
    const SqlParams onlyB{{QStringLiteral("B"), QStringLiteral("x")}};
    QTest::newRow("in order, repeated, any case")
        << "a=:A and b=:B or c=:a" << both << "a=? and b=? or c=?" << QVariantList{1, QStringLiteral("x"), 1};
    QTest::newRow("literal") << "x=':A' and y=:B" << onlyB << "x=':A' and y=?" << QVariantList{QStringLiteral("x")};
    QTest::newRow("doubled quote in a literal")
        << "x='it'':A' and y=:B" << onlyB << "x='it'':A' and y=?" << QVariantList{QStringLiteral("x")};
    QTest::newRow("quoted name") << "\"x:A\"=:B" << onlyB << "\"x:A\"=?" << QVariantList{QStringLiteral("x")};
    QTest::newRow("line comment") << "-- :A\nx=:B" << onlyB << "-- :A\nx=?" << QVariantList{QStringLiteral("x")};
    QTest::newRow("block comment") << "/* :A */ x=:B" << onlyB << "/* :A */ x=?" << QVariantList{QStringLiteral("x")};
}

void TestSqlValues::named()
{
    QFETCH(QString, sql);
    QFETCH(SqlParams, values);
    QFETCH(QString, expectedText);
    QFETCH(QVariantList, expectedValues);
    const BoundSql bound = bindValues(sql, values);
    QCOMPARE(bound.text, expectedText);
    QCOMPARE(bound.values, expectedValues);
}

void TestSqlValues::missingOrUnusedValueIsRefused()
{
    QVERIFY_THROWS_EXCEPTION(PlatformError, bindValues(QStringLiteral("x=:A and y=:B"), {{QStringLiteral("A"), 1}}));
    QVERIFY_THROWS_EXCEPTION(PlatformError,
                             bindValues(QStringLiteral("x=:A"), {{QStringLiteral("A"), 1}, {QStringLiteral("C"), 2}}));
}

void TestSqlValues::positionalPassesThrough()
{
    const BoundSql bound = bindValues(QStringLiteral("x=? and y=':A'"), QVariantList{5});
    QCOMPARE(bound.text, QStringLiteral("x=? and y=':A'"));
    QCOMPARE(bound.values, QVariantList{5});
}

QTEST_MAIN(TestSqlValues)
#include "tst_sqlvalues.moc"
