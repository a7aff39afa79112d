#pragma once
// One running copy of the program per user. The first copy holds a lock
// file and listens on a local socket, both in the user's private runtime
// folder; a later copy finds the lock taken and asks the first one, over
// that socket, to come forward. The socket understands that one request
// and nothing else.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // folder: where lock and socket live; empty means the user's runtime
    // folder.
    explicit SingleInstance(const QString &name, const QString &folder = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy: the lock is ours and requests are
    // listened for. False when another copy holds the lock.
    bool claim();
    // Asks the running copy to come forward; true when it took the request.
    bool askRunningCopyToComeForward(int timeoutMs = 2000);

signals:
    // Another copy asked this one to come forward.
    void comeForwardRequested();

private:
    void readRequest(class QLocalSocket *socket);

    QString m_lockPath;
    QString m_socketPath;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

// The start-up's answer to a copy already running: the box that says so,
// then the running copy is told to come forward.
void reportAlreadyRunning(SingleInstance &guard);
