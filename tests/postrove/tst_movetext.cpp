// The marquee widget: its timer follows the engine, a run ends by itself,
// and a stopped control keeps no timer running.

#include "MoveText.h"

#include <QSignalSpy>
#include <QtTest>

class TestMoveText : public QObject
{
    Q_OBJECT

private slots:
    void runsOnceAndStops();
    void continuousKeepsRunning();
    void staticStopsTheTimer();
};

void TestMoveText::runsOnceAndStops()
{
    TMoveText text;
    text.show();
    QVERIFY(text.timerActive()); // a new control runs at once
    text.engine().setSteps(3);
    text.engine().setSpeed(0); // clamped to one millisecond a step
    text.engine().setContinuous(false);
    QSignalSpy begun(&text, &TMoveText::begun);
    QSignalSpy stepped(&text, &TMoveText::stepped);
    QSignalSpy ended(&text, &TMoveText::ended);

    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(begun.size(), 1);
    QCOMPARE(stepped.size(), 4);
    QVERIFY(!text.timerActive());
    QCOMPARE(text.engine().currentStep(), 0);
}

void TestMoveText::continuousKeepsRunning()
{
    TMoveText text;
    text.engine().setSteps(2);
    text.engine().setSpeed(1);
    QSignalSpy begun(&text, &TMoveText::begun);
    QSignalSpy ended(&text, &TMoveText::ended);
    QTRY_VERIFY(ended.size() >= 2);
    QVERIFY(begun.size() >= 2);
    QVERIFY(text.timerActive());
}

void TestMoveText::staticStopsTheTimer()
{
    TMoveText text;
    text.engine().setMoveDirection(mdStatic);
    QVERIFY(!text.timerActive());
    text.engine().setMoveDirection(mdTopToBottom);
    QVERIFY(text.timerActive());
    text.engine().stop();
    QVERIFY(!text.timerActive());
}

QTEST_MAIN(TestMoveText)
#include "tst_movetext.moc"
