#include "QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <fcntl.h>
#include <ibase.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
int g_watchdogPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How long the engine may take to begin its own shutdown after a signal.
constexpr int kEngineGraceMs = 1500;
// How long the whole orderly end may take before the process just ends: a
// signal that arrives while the engine is being attached can leave its
// shutdown waiting on the window's thread.
constexpr auto kLastResort = std::chrono::seconds(8);
std::atomic<bool> g_engineShuttingDown{false};

void exitProgram()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

// Runs on the client library's shutdown thread.
int onEngineShutdown(const int reason, const int mask, void *)
{
    if (reason != fb_shutrsn_signal)
        return 0;
    if (mask == fb_shut_finish)
        exitProgram();
    else
        g_engineShuttingDown = true;
    return 0;
}

} // namespace

QuitOnSignal::QuitOnSignal(QObject *parent)
    : QObject(parent)
{
    ISC_STATUS_ARRAY status{};
    fb_shutdown_callback(status, onEngineShutdown, fb_shut_preproviders | fb_shut_finish, nullptr);

    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    if (g_watchdogPipe[0] < 0 && ::pipe2(g_watchdogPipe, O_CLOEXEC) == 0) {
        std::thread([] {
            char byte;
            if (::read(g_watchdogPipe[0], &byte, 1) != 1)
                return;
            std::this_thread::sleep_for(kLastResort);
            ::_exit(0);
        }).detach();
    }
    m_ownExit.setSingleShot(true);
    m_ownExit.setInterval(kEngineGraceMs);
    connect(&m_ownExit, &QTimer::timeout, this, [] {
        if (!g_engineShuttingDown)
            QCoreApplication::exit(0);
    });
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char drained[16];
        while (::read(g_pipe[0], drained, sizeof drained) > 0) {
        }
        if (!m_ownExit.isActive())
            m_ownExit.start();
    });
    struct sigaction action {};
    action.sa_handler = &QuitOnSignal::handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal() = default;

void QuitOnSignal::handler(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(g_pipe[1], &byte, 1);
    if (g_watchdogPipe[1] >= 0)
        written = ::write(g_watchdogPipe[1], &byte, 1);
}
