#pragma once
// Ends the program through its event loop when the session or a user asks
// it to stop (SIGTERM, SIGINT, SIGHUP), leaving every loop it runs, a modal
// one included.
//
// The database client library answers the same signals by shutting its
// engine down on a thread of its own, closing every attachment; the program
// must neither run on with dead connections nor end while that thread is
// still unloading the engine. So the program ends when the engine reports
// its shutdown finished, or, when no engine shutdown has begun shortly
// after the signal (nothing attached yet, or the library left the signal
// alone), by itself, closing its connections as on any other exit. Should
// neither come within a few seconds, the process ends at once.

#include <QObject>
#include <QTimer>

class QSocketNotifier;

class QuitOnSignal : public QObject
{
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;

private:
    static void handler(int signal);
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_ownExit;
};
