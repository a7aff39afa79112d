#include "SingleInstance.h"
#include "Dialogs.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

// The one request the socket understands.
const QByteArray kComeForward = QByteArrayLiteral("come-forward\n");

QString placeIn(const QString &folder, const QString &name, const QString &suffix)
{
    const QString base = folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder;
    return QDir(base).filePath(name + suffix);
}

} // namespace

SingleInstance::SingleInstance(const QString &name, const QString &folder, QObject *parent)
    : QObject(parent)
    , m_lockPath(placeIn(folder, name, QStringLiteral(".lock")))
    , m_socketPath(placeIn(folder, name, QStringLiteral(".socket")))
    , m_lock(m_lockPath)
{
    // A lock is stale only when the copy that holds it has ended.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    if (!m_lock.tryLock(0)) {
        // Another copy holds the lock. Any other failure (no runtime folder)
        // must not keep the program from running.
        return m_lock.error() != QLockFile::LockFailedError;
    }
    // Ours now: whatever socket is left belongs to a copy that has ended.
    QLocalServer::removeServer(m_socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(4);
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
            readRequest(socket);
        }
    });
    m_server->listen(m_socketPath);
    return true;
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < kComeForward.size())
        return;
    // One short request per connection; anything else is dropped.
    const QByteArray request = socket->read(kComeForward.size());
    socket->abort();
    if (request == kComeForward)
        emit comeForwardRequested();
}

bool SingleInstance::askRunningCopyToComeForward(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kComeForward);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

void reportAlreadyRunning(SingleInstance &guard)
{
    dialogs().show({QStringLiteral(" 프로그램이 이미 실행중입니다."), QStringLiteral(" 확인!!"),
                    MessageIcon::Information, MessageButtons::Ok});
    guard.askRunningCopyToComeForward();
}
