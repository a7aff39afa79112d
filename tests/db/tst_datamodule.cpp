// The data module on a fresh copy of the delivered database per test: the
// key makers, the write pattern and its failure messages, the list
// connection and the text round trips.

#include "dMdul.h"
#include "IniFile.h"
#include "PlatformError.h"
#include "RecordingDialogs.h"
#include "RowModel.h"
#include "SharedKeys.h"
#include "TempProgramFolder.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

const QString kInsertLine = QStringLiteral(
    "insert into AcntBook (IDAY,JKYU,InMony, OtMony,smMony,JPNO,ETC,GCD2) Values "
    "(:IDAY,:JKYU, :InMony,:OtMony,:smMony,:JPNO,:ETC,:GCD2)");

SqlParams line(const QString &jpno, int code, const QString &text = QStringLiteral("적요"))
{
    return {{QStringLiteral("IDAY"), QStringLiteral("2009.03.07")},
            {QStringLiteral("JKYU"), text},
            {QStringLiteral("InMony"), 0.0},
            {QStringLiteral("OtMony"), 1000.0},
            {QStringLiteral("smMony"), 0.0},
            {QStringLiteral("JPNO"), jpno},
            {QStringLiteral("ETC"), QString()},
            {QStringLiteral("GCD2"), code}};
}

} // namespace

class TestDataModule : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void deliveredTitles();
    void keysOfEmptyTables();
    void sameSecondTakesNextKey();
    void accountCode_data();
    void accountCode();
    void failedWriteShowsItsMessage_data();
    void failedWriteShowsItsMessage();
    void writeCountsChangedRows();
    void unreachableDatabaseThrowsBeforeTheWrite();
    void listSeesCommittedRowsOnly();
    void textRoundTrip_data();
    void textRoundTrip();
    void memoRoundTrip();
    void ledgerListFillsDefinedColumns();

private:
    qint64 count(const QString &table);

    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<TdMf> m_dm;
};

void TestDataModule::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    QVERIFY(m_folder->copyDeliveredDatabase());
    m_dm = std::make_unique<TdMf>();
}

void TestDataModule::cleanup()
{
    m_dm.reset();
    m_folder.reset();
}

qint64 TestDataModule::count(const QString &table)
{
    // Table names come from the test itself, never from input.
    QSqlQuery query = m_dm->openQTmp(QStringLiteral("select count(*) from ") + table);
    query.next();
    return query.value(0).toLongLong();
}

void TestDataModule::deliveredTitles()
{
    QCOMPARE(m_dm->databasePath(), m_folder->file(QStringLiteral("DbData/hAcunt.gdb")));
    m_dm->openList(m_dm->sQTmp(), QStringLiteral("select GNAME from ACCOUNT where CD1=1 and Cd2<>0 Order By ODER"));
    const RowModel &titles = m_dm->sQTmp();
    QVERIFY(titles.rowCount() >= 20);
    QCOMPARE(titles.text(0, 0), QStringLiteral("급여"));
    // The reserved codes carry no title, and there are no ledger lines.
    QSqlQuery reserved = m_dm->openQTmp(QStringLiteral("select count(*) from ACCOUNT where CD2 in (0, 999) or CD1<>1"));
    QVERIFY(reserved.next());
    QCOMPARE(reserved.value(0).toInt(), 0);
    QCOMPARE(count(QStringLiteral("ACNTBOOK")), 0);
    QCOMPARE(count(QStringLiteral("CUSTOMER")), 0);
}

void TestDataModule::keysOfEmptyTables()
{
    QVERIFY(m_dm->write(WriteKind::Delete, QStringLiteral("Delete from ACCOUNT")).ok);
    const AccountKeys keys = m_dm->newAccountKeys();
    QCOMPARE(keys.code, 1);
    QCOMPARE(keys.order, 1);
    QCOMPARE(m_dm->newMcd(), 1);
    const QDateTime moment(QDate(2009, 3, 7), QTime(0, 30, 15));
    QCOMPARE(m_dm->newJpno(moment), QStringLiteral("090307123015A"));

    // The next contact follows the highest code.
    QVERIFY(m_dm->write(WriteKind::Insert, QStringLiteral("insert into CUSTOMER (MCD, TAG) values (:MCD, 'C')"),
                        {{QStringLiteral("MCD"), 41}}).ok);
    QCOMPARE(m_dm->newMcd(), 42);
}

void TestDataModule::sameSecondTakesNextKey()
{
    const QDateTime moment(QDate(2009, 3, 7), QTime(11, 59, 59));
    const QString first = m_dm->newJpno(moment);
    QCOMPARE(first, QStringLiteral("090307115959A"));
    QVERIFY(m_dm->write(WriteKind::Insert, kInsertLine, line(first, 5)).ok);

    // Saved in the same second: the next second's key (here past noon).
    const QString second = m_dm->newJpno(moment);
    QCOMPARE(second, QStringLiteral("090307120000P"));
    QVERIFY(m_dm->write(WriteKind::Insert, kInsertLine, line(second, 5)).ok);
    QCOMPARE(m_dm->newJpno(moment), QStringLiteral("090307120001P"));

    // Each line now has a key of its own: a delete by key removes one line.
    const WriteResult deleted = m_dm->write(WriteKind::Delete, QStringLiteral("Delete from ACNTBOOK\nwhere JPNO=:KeyA"),
                                            {{QStringLiteral("KeyA"), first}});
    QVERIFY(deleted.ok);
    QCOMPARE(deleted.rowsAffected, 1);
    QCOMPARE(count(QStringLiteral("ACNTBOOK")), 1);
}

void TestDataModule::accountCode_data()
{
    QTest::addColumn<QList<int>>("ledgerCodes");
    QTest::addColumn<int>("extraTitleCode");
    QTest::addColumn<int>("expected");
    const int delivered = 25;
    QTest::newRow("above the titles") << QList<int>{} << 0 << delivered + 1;
    QTest::newRow("above a deleted title's lines") << QList<int>{3, 40} << 0 << 41;
    QTest::newRow("reserved lines left out") << QList<int>{999} << 0 << delivered + 1;
    QTest::newRow("reserved title left out") << QList<int>{} << 999 << delivered + 1;
    QTest::newRow("999 is skipped") << QList<int>{998, 999} << 0 << 1000;
    QTest::newRow("above codes beyond 999") << QList<int>{} << 1200 << 1201;
}

void TestDataModule::accountCode()
{
    QFETCH(QList<int>, ledgerCodes);
    QFETCH(int, extraTitleCode);
    QFETCH(int, expected);

    int second = 0;
    for (int code : ledgerCodes) {
        const QString key = jpnoText(QDateTime(QDate(2009, 3, 7), QTime(9, 0, second++)));
        QVERIFY(m_dm->write(WriteKind::Insert, kInsertLine, line(key, code)).ok);
    }
    if (extraTitleCode) {
        QVERIFY(m_dm->write(WriteKind::Insert,
                            QStringLiteral("insert into ACCOUNT (GNAME,ODER, CD1,CD2) Values (:GNAME,:ODER,:CD1,:CD2)"),
                            {{QStringLiteral("GNAME"), QStringLiteral("예약")}, {QStringLiteral("ODER"), 90},
                             {QStringLiteral("CD1"), 1}, {QStringLiteral("CD2"), extraTitleCode}})
                    .ok);
    }
    const AccountKeys keys = m_dm->newAccountKeys();
    QCOMPARE(keys.code, expected);
    QCOMPARE(keys.order, extraTitleCode ? 91 : 26);
}

void TestDataModule::failedWriteShowsItsMessage_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("insert") << int(WriteKind::Insert) << "BEFORE INSERT"
                            << "insert into ACCOUNT (GNAME,ODER, CD1,CD2) Values ('새 계정',99,1,99)"
                            << "저장에 실패했습니다. 다시 시도해 주세요." << "저장실패";
    QTest::newRow("update") << int(WriteKind::Update) << "BEFORE UPDATE"
                            << "Update ACCOUNT Set GNAME='바뀜' where CD1=1"
                            << "수정에 실패했습니다. 다시 시도해 주세요." << "수정실패";
    QTest::newRow("delete") << int(WriteKind::Delete) << "BEFORE DELETE"
                            << "Delete from ACCOUNT where CD1=1"
                            << "삭제에 실패했습니다. 다시 시도해 주세요." << "삭제실패";
    QTest::newRow("recalculation") << int(WriteKind::Recalculation) << "AFTER UPDATE"
                                   << "Update ACCOUNT Set ODER=ODER+100"
                                   << "재계산에 실패했습니다." << "재계산실패";
}

void TestDataModule::failedWriteShowsItsMessage()
{
    QFETCH(int, kind);
    QFETCH(QString, event);
    QFETCH(QString, statement);
    QFETCH(QString, text);
    QFETCH(QString, caption);

    // The engine refuses the write from a trigger that raises an exception.
    QSqlQuery ddl = m_dm->QTmp();
    QVERIFY(ddl.exec(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused'")));
    QVERIFY(ddl.exec(QStringLiteral("CREATE TRIGGER T_REFUSE FOR ACCOUNT ") + event
                     + QStringLiteral(" AS BEGIN EXCEPTION E_REFUSED; END")));
    const QString before = QStringLiteral("select CD2, GNAME, ODER from ACCOUNT order by CD2");
    RowModel rowsBefore;
    m_dm->openQuery(rowsBefore, before);

    // A line written first in the same transaction must go with the rest.
    RecordingDialogs dialogs;
    const WriteResult result = m_dm->write(WriteKind(kind), [&](QSqlQuery &query) {
        return m_dm->execute(query, kInsertLine, line(QStringLiteral("090307080000A"), 1))
            + m_dm->execute(query, statement);
    });

    QVERIFY(!result.ok);
    QCOMPARE(result.rowsAffected, 0);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].text, text);
    QCOMPARE(dialogs.shown[0].caption, caption);
    QCOMPARE(dialogs.shown[0].icon, MessageIcon::None);
    QCOMPARE(dialogs.shown[0].buttons, MessageButtons::Ok);

    RowModel rowsAfter;
    m_dm->openList(rowsAfter, before);
    QCOMPARE(rowsAfter.rowCount(), rowsBefore.rowCount());
    for (int row = 0; row < rowsBefore.rowCount(); ++row) {
        for (int column = 0; column < 3; ++column)
            QCOMPARE(rowsAfter.text(row, column), rowsBefore.text(row, column));
    }
    QCOMPARE(count(QStringLiteral("ACNTBOOK")), 0);

    // The next write starts clean.
    QVERIFY(m_dm->write(WriteKind::Insert, kInsertLine, line(QStringLiteral("090307090000A"), 1)).ok);
}

void TestDataModule::writeCountsChangedRows()
{
    RecordingDialogs dialogs;
    const QString rename = QStringLiteral("Update ACCOUNT Set GNAME=:GNAME where CD1=1 and CD2=:CD2");
    const WriteResult none = m_dm->write(WriteKind::Update, rename,
                                         {{QStringLiteral("GNAME"), QStringLiteral("x")}, {QStringLiteral("CD2"), 500}});
    QVERIFY(none.ok);
    QCOMPARE(none.rowsAffected, 0);
    const WriteResult one = m_dm->write(WriteKind::Update, rename,
                                        {{QStringLiteral("GNAME"), QStringLiteral("월급")}, {QStringLiteral("CD2"), 1}});
    QVERIFY(one.ok);
    QCOMPARE(one.rowsAffected, 1);

    // A write of several statements answers what its body counted.
    const WriteResult both = m_dm->write(WriteKind::Recalculation, [&](QSqlQuery &query) {
        int changed = 0;
        for (int code : {1, 2})
            changed += m_dm->execute(query, QStringLiteral("Update ACCOUNT Set ODER=ODER+100 where CD2=:CD2"),
                                     {{QStringLiteral("CD2"), code}});
        return changed;
    });
    QVERIFY(both.ok);
    QCOMPARE(both.rowsAffected, 2);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestDataModule::unreachableDatabaseThrowsBeforeTheWrite()
{
    // The password must not reach the error text, even where the engine
    // repeats a target that happens to contain it.
    const QString secret = QStringLiteral("s3cret-pw");
    IniFile ini(m_folder->file(QStringLiteral("Pelvaro.ini")));
    QVERIFY(ini.write(QStringLiteral("Database"), QStringLiteral("Password"), secret));
    TdMf module;
    module.setDatabasePath(m_folder->file(secret + QStringLiteral("/missing.gdb")));

    RecordingDialogs dialogs;
    QString message;
    try {
        module.write(WriteKind::Insert, kInsertLine, line(QStringLiteral("090307090000A"), 1));
        QFAIL("the write went on without a database");
    } catch (const PlatformError &e) {
        message = e.message();
    }
    QVERIFY(!message.isEmpty());
    QVERIFY2(!message.contains(secret), qPrintable(message));
    QVERIFY(dialogs.shown.isEmpty()); // no write message: the write never started
    QVERIFY(!module.isWriteConnected());

    RowModel list;
    QVERIFY_THROWS_EXCEPTION(PlatformError, module.openList(list, QStringLiteral("select * from ACCOUNT")));
    QVERIFY(!list.isOpen());
}

void TestDataModule::listSeesCommittedRowsOnly()
{
    const QString key = QStringLiteral("090307090000A");
    const QString select = QStringLiteral("select JPNO from ACNTBOOK where JPNO=:JPNO");
    RowModel list;
    int seenInsideTransaction = -1;
    const WriteResult result = m_dm->write(WriteKind::Insert, [&](QSqlQuery &query) {
        const int rows = m_dm->execute(query, kInsertLine, line(key, 5));
        m_dm->openList(list, select, {{QStringLiteral("JPNO"), key}});
        seenInsideTransaction = list.rowCount();
        return rows;
    });
    QVERIFY(result.ok);
    QCOMPARE(seenInsideTransaction, 0);

    m_dm->openList(list, select, {{QStringLiteral("JPNO"), key}});
    QCOMPARE(list.rowCount(), 1);
    // No list query is open any more, so the list connection is closed.
    QVERIFY(!m_dm->isListConnected());
}

void TestDataModule::textRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("single quote") << QStringLiteral("O'Brien's 'shop'");
    QTest::newRow("korean") << QStringLiteral("마트 장보기 (한우, 채소)");
    QTest::newRow("korean at the byte limit") << QStringLiteral("가나다라마바사아자차카타파하가나다라마바사아");
    QTest::newRow("quote and parameter look-alike") << QStringLiteral("it's :JKYU -- not /* sql */");
    QTest::newRow("empty") << QString();
}

void TestDataModule::textRoundTrip()
{
    QFETCH(QString, text);
    const QString key = QStringLiteral("090307090000A");
    QVERIFY(m_dm->write(WriteKind::Insert, kInsertLine, line(key, 5, text)).ok);

    // Found by the text itself, through the list connection...
    RowModel list;
    m_dm->openList(list, QStringLiteral("select JKYU, JPNO from ACNTBOOK where JKYU=:JKYU"),
                   {{QStringLiteral("JKYU"), text}});
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.text(0, QStringLiteral("JKYU")), text);
    QVERIFY(LocateInClientData(list, QStringLiteral("JKYU"), text));

    // ...and through the write connection.
    QSqlQuery query = m_dm->openQTmp(QStringLiteral("select JKYU from ACNTBOOK where JPNO=:JPNO"),
                                     {{QStringLiteral("JPNO"), key}});
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), text);
}

void TestDataModule::memoRoundTrip()
{
    // Longer than one blob segment, several lines, Korean throughout.
    QString memo;
    for (int i = 0; memo.size() < 20000; ++i)
        memo += QStringLiteral("%1번째 줄: 메모 내용입니다.\r\n").arg(i);
    QVERIFY(m_dm->write(WriteKind::Insert,
                        QStringLiteral("insert into CUSTOMER (MCD, SANGHO, TAG, MMEMO) values (:MCD, :SANGHO, 'C', :MMEMO)"),
                        {{QStringLiteral("MCD"), 1}, {QStringLiteral("SANGHO"), QStringLiteral("홍길동")},
                         {QStringLiteral("MMEMO"), memo}})
                .ok);

    RowModel contacts;
    contacts.addIntegerColumn(QStringLiteral("MCD"));
    contacts.addStringColumn(QStringLiteral("SANGHO"), 20);
    contacts.addMemoColumn(QStringLiteral("MMEMO"));
    m_dm->openList(contacts, QStringLiteral("select * from CUSTOMER where TAG='C'"));
    QCOMPARE(contacts.rowCount(), 1);
    QCOMPARE(contacts.text(0, QStringLiteral("SANGHO")), QStringLiteral("홍길동"));
    QCOMPARE(contacts.text(0, QStringLiteral("MMEMO")), memo);
}

void TestDataModule::ledgerListFillsDefinedColumns()
{
    QVERIFY(m_dm->write(WriteKind::Insert, kInsertLine, line(QStringLiteral("090307090000A"), 5)).ok);
    QVERIFY(m_dm->write(WriteKind::Insert, kInsertLine, line(QStringLiteral("090307090001A"), 77)).ok);

    RowModel ledger;
    ledger.addStringColumn(QStringLiteral("IDAY"), 10);
    ledger.addStringColumn(QStringLiteral("JKYU"), 45);
    ledger.addDoubleColumn(QStringLiteral("INMONY"), RowModel::DisplayFormat::Amount);
    ledger.addDoubleColumn(QStringLiteral("OTMONY"), RowModel::DisplayFormat::Amount);
    ledger.addDoubleColumn(QStringLiteral("SMMONY"), RowModel::DisplayFormat::Amount);
    ledger.addStringColumn(QStringLiteral("GNAME"), 20);
    ledger.addStringColumn(QStringLiteral("ETC"), 15);
    ledger.addStringColumn(QStringLiteral("JPNO"), 13);
    ledger.addIntegerColumn(QStringLiteral("GCD2"));
    m_dm->openList(ledger, QStringLiteral("select a.ETC, a.GCD2, a.IDAY, a.INMONY, a.JKYU,\n"
                                          "a.JPNO, a.OTMONY, a.SMMONY, b.GNAME from ACNTBOOK\n"
                                          "a Left Outer Join ACCOUNT b on a.GCD2=b.CD2 where\n"
                                          "a.IDAY Between ? and ? and\n"
                                          "a.GCD2<>999\n"
                                          "Order By a.iDay,a.JPNO"),
                   QVariantList{QStringLiteral("2009.03.01"), QStringLiteral("2009.03.31")});

    QCOMPARE(ledger.rowCount(), 2);
    QCOMPARE(ledger.columnCount(), 9);
    QCOMPARE(ledger.text(0, QStringLiteral("GNAME")), QStringLiteral("식비"));
    QCOMPARE(ledger.displayText(0, ledger.columnIndex(QStringLiteral("OTMONY"))), QStringLiteral("1,000"));
    // A code without a title joins to nothing.
    QVERIFY(ledger.isNull(1, ledger.columnIndex(QStringLiteral("GNAME"))));
    QCOMPARE(ledger.integer(1, QStringLiteral("GCD2")), 77);

    // A column the statement does not give is an error, and leaves the list closed.
    RowModel wrong;
    wrong.addStringColumn(QStringLiteral("NOPE"), 5);
    QVERIFY_THROWS_EXCEPTION(PlatformError, m_dm->openList(wrong, QStringLiteral("select JPNO from ACNTBOOK")));
    QVERIFY(!wrong.isOpen());
}

QTEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
