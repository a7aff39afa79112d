#pragma once
// A vertical bar gauge: the share of progress in maximum, filled from the
// bottom in the fore colour, with the percentage written across it. The
// minimum is always 0; progress is kept within 0 and the maximum.

#include <QColor>
#include <QWidget>

class TGauge : public QWidget
{
    Q_OBJECT
public:
    explicit TGauge(QWidget *parent = nullptr);

    qint64 maxValue() const { return m_maxValue; }
    // A negative maximum counts as 0; progress above it is lowered to it.
    void setMaxValue(qint64 value);
    qint64 progress() const { return m_progress; }
    void setProgress(qint64 value);

    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor &colour);

    // Whole percent, truncated; 0 when the maximum is 0.
    int percentDone() const { return percentOf(m_progress, m_maxValue); }
    static int percentOf(qint64 progress, qint64 maximum);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont fittingFont(const QString &text, int width) const;

    qint64 m_maxValue = 100;
    qint64 m_progress = 0;
    QColor m_foreColor = Qt::black;
};
