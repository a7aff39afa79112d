#pragma once
// TMoveText: a few lines of text travelling across the control in timed
// steps (a marquee for short hints). The engine holds the logic; this
// widget runs its timer and draws its frames.

#include "MoveTextEngine.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

class TMoveText : public QWidget
{
    Q_OBJECT
public:
    explicit TMoveText(QWidget *parent = nullptr);

    // Items, Steps, Speed, Continuous, MoveDirection, TextStyle, Alignment,
    // Depth, Start and Stop. The font is the widget's font, the text colour
    // its palette's window text.
    MoveTextEngine &engine() { return m_engine; }
    const MoveTextEngine &engine() const { return m_engine; }

    // The background of the control.
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    bool timerActive() const { return m_timer.isActive(); }

signals:
    void begun();   // before the first step of a run
    void stepped(); // after each step has been drawn
    void ended();   // when a run has ended, before any restart

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void syncTimer();

    MoveTextEngine m_engine;
    QColor m_color;
    QTimer m_timer;
};
