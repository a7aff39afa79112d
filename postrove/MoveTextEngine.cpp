#include "MoveTextEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest integer, halves to even.
int nearest(double v)
{
    return int(std::nearbyint(v));
}

} // namespace

MoveTextEngine::MoveTextEngine()
    : m_items{QStringLiteral("텍스트를 움직입니다.")}
{
    // A new control is already running, right to left from step 0.
    setMoveDirection(mdRightToLeft);
}

void MoveTextEngine::notifyTimer()
{
    if (timerChanged)
        timerChanged();
}

void MoveTextEngine::notifyChanged()
{
    if (changed)
        changed();
}

void MoveTextEngine::setItems(const QStringList &items)
{
    m_items = items;
    notifyChanged();
}

void MoveTextEngine::setTextStyle(TTextStyle style)
{
    if (style == m_textStyle)
        return;
    m_textStyle = style;
    notifyChanged();
}

void MoveTextEngine::setSteps(int steps)
{
    // The progress of a frame is step / steps: zero steps would divide by zero.
    m_steps = std::max(steps, 1);
}

void MoveTextEngine::setSpeed(int speed)
{
    if (speed == m_speed)
        return;
    m_speed = std::clamp(speed, 1, 1000);
    notifyTimer();
}

void MoveTextEngine::setContinuous(bool continuous)
{
    if (continuous == m_continuous)
        return;
    m_continuous = continuous;
    if (m_moveDirection != mdStatic)
        start(m_step);
}

void MoveTextEngine::setAlignment(TAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    notifyChanged();
}

void MoveTextEngine::setMoveDirection(TMoveDirection direction)
{
    m_moveDirection = direction;
    if (direction == mdStatic)
        stop();
    else
        start(m_step);
}

void MoveTextEngine::setDepth(int depth)
{
    if (depth == m_depth)
        return;
    m_depth = depth;
    notifyChanged();
}

void MoveTextEngine::start(int step)
{
    if (m_running)
        return;
    if (step >= 0 && step <= m_steps)
        m_step = step;
    m_running = true;
    notifyTimer();
}

void MoveTextEngine::stop()
{
    m_running = false;
    notifyTimer();
}

void MoveTextEngine::tick()
{
    if (!m_running)
        return; // a tick that was already queued when the run stopped
    if (m_step == 0 && onBegin)
        onBegin();
    ++m_step;
    if (paintNow)
        paintNow();
    if (onStep)
        onStep();
    if (m_step > m_steps) {
        m_running = false;
        notifyTimer();
        if (onEnd)
            onEnd();
        m_step = 0;
        if (m_continuous)
            start(0);
    }
}

int MoveTextEngine::styleAllowance() const
{
    switch (m_textStyle) {
    case tsRaised:
    case tsLowered:
        return 2 * m_depth;
    case tsShaddow:
        return m_depth;
    case tsNormal:
        break;
    }
    return 0;
}

MoveTextLayout MoveTextEngine::measure(const MoveTextMetrics &metrics, int width, int height) const
{
    MoveTextLayout l;
    l.lineHeight = metrics.lineHeight() + styleAllowance();
    for (const QString &line : m_items)
        l.widest = std::max(l.widest, metrics.textWidth(line) + styleAllowance());
    l.totalHeight = int(m_items.size()) * l.lineHeight;
    l.centredX = width > l.widest ? (width - l.widest) / 2 : 0;
    l.centredY = height > l.totalHeight ? (height - l.totalHeight) / 2 : 0;
    return l;
}

QList<GlyphRun> MoveTextEngine::frame(const MoveTextMetrics &metrics, int width, int height) const
{
    const MoveTextLayout l = measure(metrics, width, height);
    const double p = double(m_step) / m_steps;

    int x = l.centredX;
    int y = l.centredY;
    switch (m_moveDirection) {
    case mdRightToLeft: x = nearest((1 - p) * (l.widest + width)) - l.widest; break;
    case mdLeftToRight: x = nearest(p * (l.widest + width)) - l.widest; break;
    case mdTopToBottom: y = nearest(p * (l.totalHeight + height)) - l.totalHeight; break;
    case mdBottomToTop: y = nearest((1 - p) * (l.totalHeight + height)) - l.totalHeight; break;
    case mdStatic: break;
    }

    const int d = m_depth;
    QList<GlyphRun> runs;
    for (const QString &line : m_items) {
        // Each line is placed within the widest one; the block moves as one.
        const int textWidth = metrics.textWidth(line);
        int a = 0;
        if (m_alignment == taCenter)
            a = nearest(l.widest / 2.0 - textWidth / 2.0);
        else if (m_alignment == taRightJustify)
            a = l.widest - textWidth;
        const int lx = x + a;
        switch (m_textStyle) {
        case tsRaised:
            runs.append({lx - d, y - d, GlyphRun::Highlight, line});
            runs.append({lx + d, y + d, GlyphRun::Shadow, line});
            break;
        case tsLowered:
            runs.append({lx - d, y - d, GlyphRun::Shadow, line});
            runs.append({lx + d, y + d, GlyphRun::Highlight, line});
            break;
        case tsShaddow:
            runs.append({lx + d, y + d, GlyphRun::Shadow, line});
            break;
        case tsNormal:
            break;
        }
        runs.append({lx, y, GlyphRun::Text, line});
        y += l.lineHeight;
    }
    return runs;
}
