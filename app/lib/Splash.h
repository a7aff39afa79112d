#pragma once
// The wait window: a borderless strip with one bold line of text, shown on
// top of everything while a long job keeps the GUI thread busy.

#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

class TSprSfm : public QWidget
{
    Q_OBJECT

public:
    explicit TSprSfm(QWidget *parent = nullptr);

    QProgressBar *GaugeBar;
    QLabel *MessageLabel;
    QTimer *GaugeTimer;

private:
    void GaugeTimerTimer();

    int m_gaugeStep = 0;
};

// Shows the wait window with text in colour (a Windows colour value: red in
// the low byte, then green, then blue), painted before it returns. A wait
// window already up is replaced.
void ShowWait(quint32 colour, const QString &text);
// Hides and frees the wait window; nothing happens when none is up.
void HideWait();
