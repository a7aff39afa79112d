#pragma once
// The logic of the scrolling-text control: sizes, where each frame draws
// its lines, and the step machine behind the timer. Text metrics come in
// through MoveTextMetrics so that this runs (and is tested) without a
// widget; the widget TMoveText mirrors the timer state onto a QTimer and
// draws the glyph runs of each frame.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

enum TTextStyle : int { tsNormal, tsRaised, tsLowered, tsShaddow };
enum TMoveDirection : int { mdStatic, mdRightToLeft, mdLeftToRight, mdTopToBottom, mdBottomToTop };
enum TAlignment : int { taCenter, taLeftJustify, taRightJustify };

class MoveTextMetrics
{
public:
    virtual ~MoveTextMetrics() = default;
    // Height of one line: character height plus internal leading.
    virtual int lineHeight() const = 0;
    virtual int textWidth(const QString &text) const = 0;
};

struct MoveTextLayout {
    int lineHeight = 0;
    int widest = 0;      // widest line, with the style's depth allowance
    int totalHeight = 0;
    int centredX = 0;    // 0 when the block is wider than the control
    int centredY = 0;    // 0 when the block is taller than the control
};

// One text drawn in one colour at one place; a frame is a list of these,
// drawn in order (effect copies first, the text itself on top).
struct GlyphRun {
    enum Ink { Text, Highlight, Shadow };
    int x = 0;
    int y = 0; // top of the line
    Ink ink = Text;
    QString text;
    bool operator==(const GlyphRun &) const = default;
};

class MoveTextEngine
{
public:
    MoveTextEngine();

    // What the engine tells its owner.
    std::function<void()> timerChanged; // running() or speed() changed
    std::function<void()> paintNow;     // draw the current frame at once
    std::function<void()> changed;      // re-measure and repaint later
    std::function<void()> onBegin;
    std::function<void()> onStep;
    std::function<void()> onEnd;

    const QStringList &items() const { return m_items; }
    void setItems(const QStringList &items);
    TTextStyle textStyle() const { return m_textStyle; }
    void setTextStyle(TTextStyle style);
    int steps() const { return m_steps; }
    // Values below 1 count as 1 (a run needs at least one step).
    void setSteps(int steps);
    int speed() const { return m_speed; }
    // Milliseconds per step, kept within 1..1000.
    void setSpeed(int speed);
    bool continuous() const { return m_continuous; }
    void setContinuous(bool continuous);
    TAlignment alignment() const { return m_alignment; }
    void setAlignment(TAlignment alignment);
    TMoveDirection moveDirection() const { return m_moveDirection; }
    // Also when unchanged: mdStatic stops, a moving direction starts.
    void setMoveDirection(TMoveDirection direction);
    int depth() const { return m_depth; }
    void setDepth(int depth);

    bool running() const { return m_running; }
    int currentStep() const { return m_step; }

    // Runs from step (when within 0..steps(), else from the current step);
    // nothing when already running.
    void start(int step);
    // Halts; the current step stays.
    void stop();
    // One timer tick: the next frame and its events.
    void tick();

    MoveTextLayout measure(const MoveTextMetrics &metrics, int width, int height) const;
    // The glyph runs of the current frame in a control of this size.
    QList<GlyphRun> frame(const MoveTextMetrics &metrics, int width, int height) const;

private:
    void notifyTimer();
    void notifyChanged();
    int styleAllowance() const;

    QStringList m_items;
    TTextStyle m_textStyle = tsNormal;
    int m_steps = 80;
    int m_speed = 100;
    bool m_continuous = true;
    TAlignment m_alignment = taCenter;
    TMoveDirection m_moveDirection = mdRightToLeft;
    int m_depth = 1;
    bool m_running = false;
    int m_step = 0;
};
