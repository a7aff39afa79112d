#pragma once
// Answers modal windows while a call that runs its own modal loop (an
// export's dialog) is in progress: every message box is read and
// confirmed, and a script runs once when the named dialog is the active
// modal window. After the deadline every window is closed so that a broken
// script cannot hang the caller.

#include <QPushButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class ModalDriver : public QObject
{
public:
    ModalDriver(QString dialogName, std::function<void(QWidget *)> script, int deadlineMs = 15000)
        : m_dialogName(std::move(dialogName))
        , m_script(std::move(script))
        , m_deadlineMs(deadlineMs)
    {
        m_clock.start();
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    QStringList boxTexts;
    bool scriptRan = false;
    bool timedOut = false;

private:
    void poll()
    {
        if (m_clock.hasExpired(m_deadlineMs)) {
            timedOut = true;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isVisible())
                    w->close();
            }
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxTexts << box->text();
            if (QPushButton *ok = box->defaultButton())
                ok->click();
            else
                box->reject();
            return;
        }
        if (!scriptRan && modal->objectName() == m_dialogName) {
            scriptRan = true;
            m_script(modal);
        }
    }

    QString m_dialogName;
    std::function<void(QWidget *)> m_script;
    int m_deadlineMs;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

// Types text the way an input method does for Hangul: one committed string.
inline void typeText(QWidget *widget, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}
