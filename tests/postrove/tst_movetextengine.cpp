// The marquee engine: speed limits, the run of Steps + 1 frames and its
// events, restarts, where each direction puts the text, styles, alignment.

#include "MoveTextEngine.h"

#include <QtTest>

namespace {

// Every character 5 pixels wide, lines 10 high.
class FixedMetrics final : public MoveTextMetrics
{
public:
    int lineHeight() const override { return 10; }
    int textWidth(const QString &text) const override { return 5 * int(text.size()); }
};

// Records the engine's notifications in order: B(egin), P(aint), S(tep), E(nd).
struct EventLog {
    explicit EventLog(MoveTextEngine &engine)
    {
        engine.onBegin = [this] { text += u'B'; };
        engine.paintNow = [this] { text += u'P'; };
        engine.onStep = [this] { text += u'S'; };
        engine.onEnd = [this] { text += u'E'; };
    }
    QString text;
};

} // namespace

using Runs = QList<GlyphRun>;
Q_DECLARE_METATYPE(GlyphRun)

class TestMoveTextEngine : public QObject
{
    Q_OBJECT

private slots:
    void newEngineRuns();
    void speedIsClamped_data();
    void speedIsClamped();
    void oneRunDrawsStepsPlusOneFrames();
    void continuousRunRestarts();
    void stepsBelowOneCountAsOne();
    void startAndDirectionKeepTheRun();

    void positions_data();
    void positions();
    void textWiderThanControl();
    void styles_data();
    void styles();
    void alignment_data();
    void alignment();

private:
    FixedMetrics m_metrics;
};

void TestMoveTextEngine::newEngineRuns()
{
    MoveTextEngine engine;
    QVERIFY(engine.running());
    QCOMPARE(engine.currentStep(), 0);
    QCOMPARE(engine.moveDirection(), mdRightToLeft);
    QCOMPARE(engine.steps(), 80);
    QCOMPARE(engine.speed(), 100);
    QVERIFY(engine.continuous());
}

void TestMoveTextEngine::speedIsClamped_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("negative") << -50 << 1;
    QTest::newRow("lowest") << 1 << 1;
    QTest::newRow("within") << 250 << 250;
    QTest::newRow("highest") << 1000 << 1000;
    QTest::newRow("above") << 1001 << 1000;
}

void TestMoveTextEngine::speedIsClamped()
{
    QFETCH(int, set);
    QFETCH(int, expected);
    MoveTextEngine engine;
    int timerInterval = -1;
    engine.timerChanged = [&] { timerInterval = engine.speed(); };
    engine.setSpeed(set);
    QCOMPARE(engine.speed(), expected);
    QCOMPARE(timerInterval, expected);
}

void TestMoveTextEngine::oneRunDrawsStepsPlusOneFrames()
{
    MoveTextEngine engine;
    engine.setSteps(4);
    engine.setContinuous(false);
    EventLog log(engine);
    QList<int> xs;
    engine.paintNow = [&] {
        log.text += u'P';
        xs << engine.frame(m_metrics, 100, 30).constFirst().x;
    };

    for (int i = 0; i < 5; ++i)
        engine.tick();
    QCOMPARE(log.text, QStringLiteral("BPSPSPSPSPSE"));
    QVERIFY(!engine.running());
    QCOMPARE(engine.currentStep(), 0);
    // Text "텍스트를 움직입니다." is 11 characters: 55 wide. p runs 1/4 .. 5/4.
    QCOMPARE(xs, (QList<int>{61, 23, -16, -55, -94}));

    engine.tick(); // a late tick after the end changes nothing
    QCOMPARE(log.text, QStringLiteral("BPSPSPSPSPSE"));
    // At rest at step 0 the text is out of view, beyond the right edge.
    QCOMPARE(engine.frame(m_metrics, 100, 30).constFirst().x, 100);
}

void TestMoveTextEngine::continuousRunRestarts()
{
    MoveTextEngine engine;
    engine.setSteps(2);
    EventLog log(engine);
    for (int i = 0; i < 6; ++i)
        engine.tick();
    QCOMPARE(log.text, QStringLiteral("BPSPSPSEBPSPSPSE"));
    QVERIFY(engine.running());
    QCOMPARE(engine.currentStep(), 0);
}

void TestMoveTextEngine::stepsBelowOneCountAsOne()
{
    for (int steps : {0, -3}) {
        MoveTextEngine engine;
        engine.setContinuous(false);
        engine.setSteps(steps);
        QCOMPARE(engine.steps(), 1);
        EventLog log(engine);
        engine.paintNow = [&] {
            log.text += u'P';
            // p = step / 1: the text is at the left edge, then past it.
            const int x = engine.frame(m_metrics, 100, 30).constFirst().x;
            QVERIFY(x == -55 || x == -210);
        };
        engine.tick();
        engine.tick();
        QCOMPARE(log.text, QStringLiteral("BPSPSE"));
    }
}

void TestMoveTextEngine::startAndDirectionKeepTheRun()
{
    MoveTextEngine engine;
    engine.setSteps(10);
    engine.tick();
    engine.tick();
    engine.tick();
    QCOMPARE(engine.currentStep(), 3);

    // A moving direction set while running continues the run.
    engine.setMoveDirection(mdLeftToRight);
    QVERIFY(engine.running());
    QCOMPARE(engine.currentStep(), 3);
    engine.start(0); // already running: nothing
    QCOMPARE(engine.currentStep(), 3);

    engine.setMoveDirection(mdStatic);
    QVERIFY(!engine.running());
    QCOMPARE(engine.currentStep(), 3);
    engine.tick(); // ignored while stopped
    QCOMPARE(engine.currentStep(), 3);

    engine.start(11); // outside 0..Steps: the current step stays
    QVERIFY(engine.running());
    QCOMPARE(engine.currentStep(), 3);
    engine.stop();
    engine.start(7);
    QCOMPARE(engine.currentStep(), 7);

    // Continuous changed while stopped starts again for a moving direction.
    engine.stop();
    engine.setMoveDirection(mdLeftToRight);
    engine.stop();
    engine.setContinuous(false);
    QVERIFY(engine.running());
}

void TestMoveTextEngine::positions_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("step");
    QTest::addColumn<QPoint>("expected");

    // One line "abcd" (20 x 10) in a 100 x 30 control, 4 steps:
    // centred at (40, 10).
    QTest::newRow("right to left, start") << int(mdRightToLeft) << 100 << 0 << QPoint(100, 10);
    QTest::newRow("right to left, half") << int(mdRightToLeft) << 100 << 2 << QPoint(40, 10);
    QTest::newRow("right to left, end") << int(mdRightToLeft) << 100 << 4 << QPoint(-20, 10);
    QTest::newRow("left to right, start") << int(mdLeftToRight) << 100 << 0 << QPoint(-20, 10);
    QTest::newRow("left to right, quarter") << int(mdLeftToRight) << 100 << 1 << QPoint(10, 10);
    QTest::newRow("left to right, end") << int(mdLeftToRight) << 100 << 4 << QPoint(100, 10);
    QTest::newRow("top to bottom, start") << int(mdTopToBottom) << 100 << 0 << QPoint(40, -10);
    QTest::newRow("top to bottom, end") << int(mdTopToBottom) << 100 << 4 << QPoint(40, 30);
    QTest::newRow("bottom to top, start") << int(mdBottomToTop) << 100 << 0 << QPoint(40, 30);
    QTest::newRow("bottom to top, end") << int(mdBottomToTop) << 100 << 4 << QPoint(40, -10);
    QTest::newRow("static") << int(mdStatic) << 100 << 3 << QPoint(40, 10);
    // 0.5 x 121 = 60.5 rounds to the even 60.
    QTest::newRow("half rounds to even") << int(mdRightToLeft) << 101 << 2 << QPoint(40, 10);
}

void TestMoveTextEngine::positions()
{
    QFETCH(int, direction);
    QFETCH(int, width);
    QFETCH(int, step);
    QFETCH(QPoint, expected);

    MoveTextEngine engine;
    engine.setItems({QStringLiteral("abcd")});
    engine.setSteps(4);
    engine.stop();
    engine.start(step);
    engine.setMoveDirection(TMoveDirection(direction));
    const Runs runs = engine.frame(m_metrics, width, 30);
    QCOMPARE(runs.size(), 1);
    QCOMPARE(QPoint(runs[0].x, runs[0].y), expected);
}

void TestMoveTextEngine::textWiderThanControl()
{
    MoveTextEngine engine;
    engine.setItems({QString(30, u'x')}); // 150 wide in a 100 wide control
    engine.setSteps(4);
    QCOMPARE(engine.measure(m_metrics, 100, 30).centredX, 0);

    // The run enters from beyond the right edge and leaves completely.
    QCOMPARE(engine.frame(m_metrics, 100, 30).constFirst().x, 100);
    for (int i = 0; i < 4; ++i)
        engine.tick();
    QCOMPARE(engine.frame(m_metrics, 100, 30).constFirst().x, -150);

    engine.setMoveDirection(mdStatic);
    QCOMPARE(engine.frame(m_metrics, 100, 30).constFirst().x, 0);
}

void TestMoveTextEngine::styles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<Runs>("expected");

    // "ab" (10 x 10) with depth 2, static in a 100 x 30 control.
    using G = GlyphRun;
    QTest::newRow("normal") << int(tsNormal) << Runs{{45, 10, G::Text, "ab"}};
    // Raised and lowered grow by 4: block 14 x 14 at (43, 8), text 2 in.
    QTest::newRow("raised") << int(tsRaised)
                            << Runs{{43, 6, G::Highlight, "ab"}, {47, 10, G::Shadow, "ab"}, {45, 8, G::Text, "ab"}};
    QTest::newRow("lowered") << int(tsLowered)
                             << Runs{{43, 6, G::Shadow, "ab"}, {47, 10, G::Highlight, "ab"}, {45, 8, G::Text, "ab"}};
    // The shadow grows by 2: block 12 x 12 at (44, 9), text 1 in.
    QTest::newRow("shadow") << int(tsShaddow) << Runs{{47, 11, G::Shadow, "ab"}, {45, 9, G::Text, "ab"}};
}

void TestMoveTextEngine::styles()
{
    QFETCH(int, style);
    QFETCH(Runs, expected);
    MoveTextEngine engine;
    engine.setItems({QStringLiteral("ab")});
    engine.setDepth(2);
    engine.setTextStyle(TTextStyle(style));
    engine.setMoveDirection(mdStatic);
    QCOMPARE(engine.frame(m_metrics, 100, 30), expected);
}

void TestMoveTextEngine::alignment_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QList<int>>("xs");

    // Lines of 20, 10 and 15 pixels: the block (20 x 30) sits at x 40.
    QTest::newRow("centre") << int(taCenter) << QList<int>{40, 45, 42}; // 2.5 rounds to even
    QTest::newRow("left") << int(taLeftJustify) << QList<int>{40, 40, 40};
    QTest::newRow("right") << int(taRightJustify) << QList<int>{40, 50, 45};
}

void TestMoveTextEngine::alignment()
{
    QFETCH(int, alignment);
    QFETCH(QList<int>, xs);
    MoveTextEngine engine;
    engine.setItems({QStringLiteral("abcd"), QStringLiteral("ab"), QStringLiteral("abc")});
    engine.setAlignment(TAlignment(alignment));
    engine.setMoveDirection(mdStatic);
    const Runs runs = engine.frame(m_metrics, 100, 40);
    QList<int> gotX, gotY;
    for (const GlyphRun &run : runs) {
        gotX << run.x;
        gotY << run.y;
    }
    QCOMPARE(gotX, xs);
    QCOMPARE(gotY, (QList<int>{5, 15, 25})); // the block moves as one
}

QTEST_APPLESS_MAIN(TestMoveTextEngine)
#include "tst_movetextengine.moc"
