// The copy of the database file that a restore or a data reset keeps, and
// puts back when the job fails.

#include "DatabaseCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestDatabaseCopy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void putBackRestoresFileAndMode();
    void copyGoesWhenNotPutBack();
    void noLocalFileKeepsNothing_data();
    void noLocalFileKeepsNothing();

private:
    QStringList filesBeside() const { return QDir(m_dir->path()).entryList(QDir::Files); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

void TestDatabaseCopy::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = m_dir->filePath(QStringLiteral("hAcunt.gdb"));
    QVERIFY(writeFile(m_file, "live database"));
}

void TestDatabaseCopy::putBackRestoresFileAndMode()
{
    QVERIFY(QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const QFile::Permissions permissions = QFile::permissions(m_file);
    {
        DatabaseCopy kept(m_file);
        QVERIFY(kept.isKept());
        // The copy's name is taken by no database mask.
        for (const QString &name : filesBeside())
            QVERIFY(name == QStringLiteral("hAcunt.gdb") || !name.endsWith(QStringLiteral(".gdb")));
        QVERIFY(writeFile(m_file, "replaced by a job"));
        kept.putBack();
        QVERIFY(!kept.isKept());
    }
    QCOMPARE(readFile(m_file), QByteArray("live database"));
    QCOMPARE(QFile::permissions(m_file), permissions);
    QCOMPARE(filesBeside(), QStringList{QStringLiteral("hAcunt.gdb")});
}

void TestDatabaseCopy::copyGoesWhenNotPutBack()
{
    {
        DatabaseCopy kept(m_file);
        QCOMPARE(filesBeside().size(), 2);
        QVERIFY(writeFile(m_file, "the job went well"));
    }
    QCOMPARE(readFile(m_file), QByteArray("the job went well"));
    QCOMPARE(filesBeside(), QStringList{QStringLiteral("hAcunt.gdb")});
}

void TestDatabaseCopy::noLocalFileKeepsNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("missing file") << QStringLiteral("<dir>/none.gdb");
    QTest::newRow("server") << QStringLiteral("localhost:<dir>/hAcunt.gdb");
}

void TestDatabaseCopy::noLocalFileKeepsNothing()
{
    QFETCH(QString, target);
    target.replace(QStringLiteral("<dir>"), m_dir->path());
    DatabaseCopy kept(target);
    QVERIFY(!kept.isKept());
    kept.putBack();
    QCOMPARE(filesBeside(), QStringList{QStringLiteral("hAcunt.gdb")});
    QCOMPARE(readFile(m_file), QByteArray("live database"));
}

QTEST_GUILESS_MAIN(TestDatabaseCopy)
#include "tst_databasecopy.moc"
