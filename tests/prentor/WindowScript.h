#pragma once
// Acts on windows while a call runs its own loop (an export's modal dialog,
// the label preview's run): every message box is read and confirmed, and
// each step runs once, in order, as soon as a visible window of its name is
// there (for a modal step: the active modal window). After the deadline
// every window is closed, so that a broken script cannot hang the test.

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class WindowScript : public QObject
{
public:
    struct Step {
        QString windowName;
        std::function<void(QWidget *)> run;
    };

    explicit WindowScript(QList<Step> steps, int deadlineMs = 20000)
        : m_steps(std::move(steps))
        , m_deadlineMs(deadlineMs)
    {
        m_clock.start();
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    bool finished() const { return m_next == m_steps.size(); }

    QStringList boxTexts;
    bool timedOut = false;

private:
    static QWidget *visibleWindow(const QString &name)
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == name)
                return w;
        }
        return nullptr;
    }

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
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxTexts << box->text();
            if (QPushButton *ok = box->defaultButton())
                ok->click();
            else
                box->reject();
            return;
        }
        if (m_pending || finished())
            return;
        QWidget *found = visibleWindow(m_steps[m_next].windowName);
        if (!found)
            return;
        // A step may open a loop of its own (a box, a nested dialog, the
        // preview's run): it runs from a timer of its own, so that this poll
        // goes on inside that loop and the next steps find their windows.
        m_pending = true;
        const qsizetype index = m_next;
        QTimer::singleShot(0, this, [this, index, window = QPointer<QWidget>(found)] {
            m_pending = false;
            if (!window || !window->isVisible())
                return; // gone meanwhile: looked for again
            m_next = index + 1;
            m_steps[index].run(window);
        });
    }

    QList<Step> m_steps;
    qsizetype m_next = 0;
    int m_deadlineMs;
    bool m_pending = false;
    QElapsedTimer m_clock;
    QTimer m_timer;
};
