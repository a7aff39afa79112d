#pragma once
// A print service on the loopback address for tests: it speaks just enough
// of the Internet Printing Protocol over HTTP for a client to list its one
// queue (the default), create a job on it and send the document. The queue
// takes jobs or refuses them, as the test sets it; what it was sent is
// kept. Made silent, it takes every connection and request and never
// answers, as a print service that hangs.
//
// It runs on a thread of its own, since the client blocks the thread that
// prints until it has the answer. It stops when the object goes.

#include "PrintService.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTimer>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class FakePrintQueue
{
public:
    explicit FakePrintQueue(QByteArray queueName)
        : m_queue(std::move(queueName))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&address), size) != 0
            || ::listen(m_listen, 8) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &size) != 0
            || ::pipe(m_stop) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~FakePrintQueue() { stop(); }

    // Hangs up: every connection is closed and no new one is taken. Safe to
    // call from any thread but the service's own, more than once.
    void stop()
    {
        const std::lock_guard lock(m_stopping);
        if (m_thread.joinable()) {
            const char stop = 0;
            (void)!::write(m_stop[1], &stop, 1);
            m_thread.join();
        }
        for (int *fd : {&m_listen, &m_stop[0], &m_stop[1]}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

    bool listening() const { return m_port != 0; }
    // The print service's address as a client names it: "127.0.0.1:port".
    QByteArray address() const { return "127.0.0.1:" + QByteArray::number(m_port); }

    std::atomic<bool> acceptJobs {true};
    std::atomic<bool> silent {false};

    // The documents of the jobs the queue took.
    QList<QByteArray> documents() const
    {
        const std::lock_guard lock(m_mutex);
        return m_documents;
    }

    static constexpr int kJobId = 42;

private:
    enum : quint16 {
        PrintJob = 0x0002,
        CreateJob = 0x0005,
        SendDocument = 0x0006,
        GetPrinterAttributes = 0x000B,
        CupsGetDefault = 0x4001,
        CupsGetPrinters = 0x4002,
    };
    enum : quint16 {
        Ok = 0x0000,
        OperationNotSupported = 0x0501,
        NotAcceptingJobs = 0x0506,
    };

    struct Client {
        QByteArray buffer;
        bool continued = false;
    };

    void serve()
    {
        std::map<int, Client> clients;
        for (;;) {
            std::vector<pollfd> watched {{m_stop[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
            for (const auto &entry : clients)
                watched.push_back({entry.first, POLLIN, 0});
            if (::poll(watched.data(), watched.size(), -1) < 0)
                return;
            if (watched[0].revents)
                break;
            if (watched[1].revents & POLLIN) {
                const int fd = ::accept(m_listen, nullptr, nullptr);
                if (fd >= 0)
                    clients[fd];
            }
            for (size_t i = 2; i < watched.size(); ++i) {
                if (!watched[i].revents)
                    continue;
                const int fd = watched[i].fd;
                char chunk[65536];
                const ssize_t got = ::read(fd, chunk, sizeof chunk);
                if (got <= 0) {
                    ::close(fd);
                    clients.erase(fd);
                    continue;
                }
                if (silent)
                    continue;
                clients[fd].buffer.append(chunk, got);
                answerWhatIsComplete(fd, clients[fd]);
            }
        }
        for (const auto &entry : clients)
            ::close(entry.first);
    }

    static void send(int fd, const QByteArray &bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + sent, bytes.size() - sent);
            if (n <= 0)
                return;
            sent += n;
        }
    }

    // Answers every whole request in the client's buffer.
    void answerWhatIsComplete(int fd, Client &client)
    {
        for (;;) {
            const qsizetype headerEnd = client.buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QByteArray header = client.buffer.left(headerEnd).toLower();
            if (header.contains("expect: 100-continue") && !client.continued) {
                send(fd, "HTTP/1.1 100 Continue\r\n\r\n");
                client.continued = true;
            }
            QByteArray body;
            qsizetype consumed = 0;
            const qsizetype bodyStart = headerEnd + 4;
            if (header.contains("transfer-encoding: chunked")) {
                if (!dechunk(client.buffer, bodyStart, body, consumed))
                    return;
            } else {
                const qsizetype lengthAt = header.indexOf("content-length:");
                const qsizetype length =
                    lengthAt < 0 ? 0 : header.mid(lengthAt + 15, header.indexOf('\r', lengthAt) - lengthAt - 15).trimmed().toLongLong();
                if (client.buffer.size() < bodyStart + length)
                    return;
                body = client.buffer.mid(bodyStart, length);
                consumed = bodyStart + length;
            }
            client.buffer.remove(0, consumed);
            client.continued = false;
            const QByteArray answer = answerIpp(body);
            send(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: "
                         + QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
        }
    }

    // The body of a chunked message from start; false while it is not whole.
    static bool dechunk(const QByteArray &buffer, qsizetype start, QByteArray &body, qsizetype &consumed)
    {
        qsizetype at = start;
        for (;;) {
            const qsizetype lineEnd = buffer.indexOf("\r\n", at);
            if (lineEnd < 0)
                return false;
            bool ok = false;
            const qsizetype size = buffer.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&ok, 16);
            if (!ok)
                return false;
            at = lineEnd + 2;
            if (size == 0) {
                // No trailers: the blank line ends the message.
                if (buffer.size() < at + 2)
                    return false;
                consumed = at + 2;
                return true;
            }
            if (buffer.size() < at + size + 2)
                return false;
            body += buffer.mid(at, size);
            at += size + 2;
        }
    }

    static void putShort(QByteArray &out, quint16 value)
    {
        out += char(value >> 8);
        out += char(value & 0xff);
    }

    static void putAttribute(QByteArray &out, quint8 tag, const QByteArray &name, const QByteArray &value)
    {
        out += char(tag);
        putShort(out, quint16(name.size()));
        out += name;
        putShort(out, quint16(value.size()));
        out += value;
    }

    static QByteArray integer(quint32 value)
    {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = char(value >> (24 - 8 * i));
        return bytes;
    }

    // What follows the attributes of a request: the document, if any.
    static QByteArray documentOf(const QByteArray &request)
    {
        qsizetype at = 8;
        while (at < request.size()) {
            const quint8 tag = quint8(request[at++]);
            if (tag == 0x03)
                return request.mid(at);
            if (tag < 0x10)
                continue; // the start of a group
            if (at + 2 > request.size())
                break;
            const int nameLength = (quint8(request[at]) << 8) | quint8(request[at + 1]);
            at += 2 + nameLength;
            if (at + 2 > request.size())
                break;
            const int valueLength = (quint8(request[at]) << 8) | quint8(request[at + 1]);
            at += 2 + valueLength;
        }
        return QByteArray();
    }

    QByteArray answerIpp(const QByteArray &request)
    {
        if (request.size() < 8)
            return QByteArray();
        const quint16 operation = quint16((quint8(request[2]) << 8) | quint8(request[3]));
        const QByteArray requestId = request.mid(4, 4);

        quint16 status = Ok;
        bool job = false;
        switch (operation) {
        case GetPrinterAttributes:
        case CupsGetDefault:
        case CupsGetPrinters:
            break;
        case CreateJob:
            status = acceptJobs ? Ok : NotAcceptingJobs;
            job = acceptJobs;
            break;
        case PrintJob:
        case SendDocument:
            if (operation == PrintJob && !acceptJobs) {
                status = NotAcceptingJobs;
                break;
            }
            {
                const std::lock_guard lock(m_mutex);
                m_documents.append(documentOf(request));
            }
            job = true;
            break;
        default:
            status = OperationNotSupported;
        }

        QByteArray out;
        putShort(out, 0x0200);
        putShort(out, status);
        out += requestId;
        out += char(0x01); // operation attributes
        putAttribute(out, 0x47, "attributes-charset", "utf-8");
        putAttribute(out, 0x48, "attributes-natural-language", "en");
        const QByteArray printerUri = "ipp://" + address() + "/printers/" + m_queue;
        if (operation == GetPrinterAttributes || operation == CupsGetDefault || operation == CupsGetPrinters) {
            out += char(0x04); // printer attributes
            putAttribute(out, 0x45, "printer-uri-supported", printerUri);
            putAttribute(out, 0x44, "uri-security-supported", "none");
            putAttribute(out, 0x44, "uri-authentication-supported", "none");
            putAttribute(out, 0x42, "printer-name", m_queue);
            putAttribute(out, 0x23, "printer-type", integer(0x1000)); // a queue of this service
            putAttribute(out, 0x23, "printer-state", integer(3)); // idle
            putAttribute(out, 0x22, "printer-is-accepting-jobs", QByteArray(1, acceptJobs ? 1 : 0));
            putAttribute(out, 0x49, "document-format-supported", "application/pdf");
            putAttribute(out, 0x49, "", "application/octet-stream");
        } else if (job) {
            out += char(0x02); // job attributes
            putAttribute(out, 0x21, "job-id", integer(kJobId));
            putAttribute(out, 0x45, "job-uri", "ipp://" + address() + "/jobs/" + QByteArray::number(kJobId));
            putAttribute(out, 0x23, "job-state", integer(3)); // pending
        }
        out += char(0x03);
        return out;
    }

    QByteArray m_queue;
    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    quint16 m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::mutex m_stopping;
    QList<QByteArray> m_documents;
};

// A print service that takes every connection and never answers, standing
// in for the system's while the object lives; calls to it end by a
// deadline of one second. Should a call know no deadline, the service hangs
// up after six, so that the call ends (too late for the test) instead of
// the test hanging. The turns of the event loop are counted meanwhile.
class HangingPrintService
{
public:
    HangingPrintService()
        : m_service("Label")
        , m_previousServer(qgetenv("CUPS_SERVER"))
        , m_previousDeadline(PrintService::deadline())
    {
        m_service.silent = true;
        // For the threads to come, and for this one, whose library state
        // may already hold the system's service.
        qputenv("CUPS_SERVER", m_service.address());
        cupsSetServer(m_service.address().constData());
        PrintService::setDeadline(std::chrono::seconds(1));
        // On a thread of its own: a call blocking the event loop's thread
        // must end too.
        m_hangUp = std::thread([this] {
            std::unique_lock lock(m_hangUpMutex);
            if (!m_hangUpCall.wait_for(lock, std::chrono::seconds(6), [this] { return m_gone; }))
                m_service.stop();
        });
        QObject::connect(&m_tick, &QTimer::timeout, [this] { ++m_ticks; });
        m_tick.start(20);
        m_clock.start();
    }
    ~HangingPrintService()
    {
        {
            const std::lock_guard lock(m_hangUpMutex);
            m_gone = true;
        }
        m_hangUpCall.notify_one();
        m_hangUp.join();
        qputenv("CUPS_SERVER", m_previousServer);
        cupsSetServer(nullptr);
        PrintService::setDeadline(m_previousDeadline);
    }
    HangingPrintService(const HangingPrintService &) = delete;
    HangingPrintService &operator=(const HangingPrintService &) = delete;

    bool listening() const { return m_service.listening(); }
    // Milliseconds since it stood in, and the turns of the event loop
    // meanwhile (one each 20 ms).
    qint64 elapsed() const { return m_clock.elapsed(); }
    int ticks() const { return m_ticks; }

private:
    FakePrintQueue m_service;
    QByteArray m_previousServer;
    std::chrono::milliseconds m_previousDeadline;
    std::thread m_hangUp;
    std::mutex m_hangUpMutex;
    std::condition_variable m_hangUpCall;
    bool m_gone = false;
    QTimer m_tick;
    QElapsedTimer m_clock;
    int m_ticks = 0;
};
