// A finished label handed to a print queue through the system's print
// service, here one on the loopback address: a queue that takes the job
// gets the whole document; one that refuses is told apart, not taken for
// a printed label.

#include "FakePrintQueue.h"
#include "PrintQueue.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>

class TestPrintQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void submit_data();
    void submit();

private:
    std::unique_ptr<FakePrintQueue> m_service;
};

void TestPrintQueue::initTestCase()
{
    m_service = std::make_unique<FakePrintQueue>("Label");
    QVERIFY(m_service->listening());
    // Before the first request: the client reads it once.
    qputenv("CUPS_SERVER", m_service->address());
}

void TestPrintQueue::submit_data()
{
    QTest::addColumn<bool>("accepting");
    QTest::newRow("queue takes the job") << true;
    QTest::newRow("queue refuses jobs") << false;
}

void TestPrintQueue::submit()
{
    QFETCH(bool, accepting);
    m_service->acceptJobs = accepting;
    const qsizetype documentsBefore = m_service->documents().size();

    // Larger than one piece of the transfer, with every byte value.
    QByteArray pdf("%PDF-1.4\n");
    for (int i = 0; i < 200000; ++i)
        pdf += char(QRandomGenerator::global()->bounded(256));
    const QueueAnswer answer = submitToQueue(QStringLiteral("Label"), pdf, QStringLiteral("DM라벨"));

    QCOMPARE(answer.accepted, accepting);
    if (accepting) {
        QCOMPARE(answer.jobId, FakePrintQueue::kJobId);
        const QList<QByteArray> documents = m_service->documents();
        QCOMPARE(documents.size(), documentsBefore + 1);
        QVERIFY(documents.last() == pdf);
    } else {
        QCOMPARE(answer.jobId, 0);
        QVERIFY(!answer.reason.isEmpty());
        QCOMPARE(m_service->documents().size(), documentsBefore);
    }
}

QTEST_GUILESS_MAIN(TestPrintQueue)
#include "tst_printqueue.moc"
