// The system's print service, here one on the loopback address: a queue
// that takes the job gets the whole document; one that refuses is told
// apart, not taken for a printed label; the printers are listed with the
// default one. A service that takes the connection and never answers ends
// each call by its deadline while the event loop goes on.

#include "FakePrintQueue.h"
#include "PaintedWait.h"
#include "PrintService.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

class TestPrintQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void submit_data();
    void submit();
    void listPrinters();
    void serviceThatNeverAnswers_data();
    void serviceThatNeverAnswers();

private:
    std::unique_ptr<FakePrintQueue> m_service;
};

void TestPrintQueue::initTestCase()
{
    m_service = std::make_unique<FakePrintQueue>("Label");
    QVERIFY(m_service->listening());
    qputenv("CUPS_SERVER", m_service->address());
    // A user's own choice of default would stand before the service's.
    qputenv("HOME", QByteArray("/nonexistent"));
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
}

void TestPrintQueue::init()
{
    PrintService::setDeadline(10s);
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
    const PrintService::QueueAnswer answer = PrintService::submitPdf(QStringLiteral("Label"), pdf, QStringLiteral("DM라벨"));

    QCOMPARE(answer.accepted, accepting);
    QVERIFY(!answer.timedOut);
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

void TestPrintQueue::listPrinters()
{
    const PrintService::PrinterList list = PrintService::printers();
    QCOMPARE(list.names, QStringList{QStringLiteral("Label")});
    QCOMPARE(list.defaultName, QStringLiteral("Label"));
    QVERIFY(!list.timedOut);
}

void TestPrintQueue::serviceThatNeverAnswers_data()
{
    QTest::addColumn<bool>("job");
    QTest::newRow("the printers") << false;
    QTest::newRow("a job") << true;
}

void TestPrintQueue::serviceThatNeverAnswers()
{
    QFETCH(bool, job);
    const HangingPrintService service;
    QVERIFY(service.listening());

    bool timedOut = false;
    bool answered = false;
    runKeepingPainted([&] {
        if (job) {
            const PrintService::QueueAnswer answer =
                PrintService::submitPdf(QStringLiteral("Label"), QByteArray("%PDF-1.4\n"), QStringLiteral("DM라벨"));
            timedOut = answer.timedOut;
            answered = answer.accepted;
        } else {
            const PrintService::PrinterList list = PrintService::printers();
            timedOut = list.timedOut;
            answered = !list.names.isEmpty();
        }
    });

    QVERIFY(timedOut);
    QVERIFY(!answered);
    // Ended by its deadline, while the event loop went on.
    QVERIFY2(service.elapsed() >= 900 && service.elapsed() < 4000, qPrintable(QString::number(service.elapsed())));
    QVERIFY2(service.ticks() >= 20, qPrintable(QString::number(service.ticks())));
}

QTEST_GUILESS_MAIN(TestPrintQueue)
#include "tst_printqueue.moc"
