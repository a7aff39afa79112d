#include "PrintService.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <atomic>
#include <sys/socket.h>

namespace PrintService {

namespace {

std::atomic<qint64> g_deadlineMs {10000};

// How often a wait for the service's answer looks at the deadline.
constexpr double kWaitStepSeconds = 0.25;

// A connection to the print service that gives up once the deadline has
// passed: the connect itself, and every later wait for data, which asks
// keepWaiting() after each step without any.
class Connection
{
public:
    Connection()
        : m_deadline(std::chrono::milliseconds(g_deadlineMs.load()))
    {
        // A service that asks for a password gets none: the library's own
        // way would wait for one typed at a terminal, past any deadline.
        cupsSetPasswordCB2(&Connection::noPassword, nullptr);
        const int left = int(qMax<qint64>(1, m_deadline.remainingTime()));
        m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, left, nullptr);
        if (m_http)
            httpSetTimeout(m_http, kWaitStepSeconds, &Connection::keepWaiting, this);
    }
    ~Connection()
    {
        if (m_http)
            httpClose(m_http);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    http_t *http() const { return m_http; }
    // Whether the deadline passed before the service answered.
    bool timedOut() const { return m_deadline.hasExpired(); }

private:
    static const char *noPassword(const char *, http_t *, const char *, const char *, void *) { return nullptr; }

    static int keepWaiting(http_t *, void *self)
    {
        return static_cast<Connection *>(self)->m_deadline.hasExpired() ? 0 : 1;
    }

    QDeadlineTimer m_deadline;
    http_t *m_http = nullptr;
};

} // namespace

PrinterList printers()
{
    PrinterList list;
    const Connection service;
    if (!service.http()) {
        list.timedOut = service.timedOut();
        return list;
    }
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(service.http(), &dests);
    for (int i = 0; i < count; ++i) {
        // Instances are option sets of a queue, not queues of their own.
        if (dests[i].instance)
            continue;
        const QString name = QString::fromUtf8(dests[i].name);
        list.names << name;
        if (dests[i].is_default)
            list.defaultName = name;
    }
    cupsFreeDests(count, dests);
    list.timedOut = count == 0 && service.timedOut();
    return list;
}

QueueAnswer submitPdf(const QString &queue, const QByteArray &pdf, const QString &title)
{
    QueueAnswer answer;
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) {
        answer.reason = file.errorString();
        return answer;
    }
    const Connection service;
    if (!service.http()) {
        answer.timedOut = service.timedOut();
        answer.reason = QString::fromUtf8(cupsLastErrorString());
        return answer;
    }

    // One Print-Job request on this connection: the library's own job
    // calls look the queue up on a connection of their own, which knows
    // no deadline.
    char uri[HTTP_MAX_URI];
    const QByteArray name = queue.toUtf8();
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     name.constData());
    ipp_t *request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.toUtf8().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
    // The label's sheet: A4, one side, one copy.
    cups_option_t *options = nullptr;
    int count = 0;
    count = cupsAddOption("media", "iso_a4_210x297mm", count, &options);
    count = cupsAddOption("sides", "one-sided", count, &options);
    count = cupsAddOption("copies", "1", count, &options);
    cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
    cupsFreeOptions(count, options);

    const QByteArray resource = "/printers/" + name;
    ipp_t *response = cupsDoFileRequest(service.http(), request, resource.constData(),
                                        QFile::encodeName(file.fileName()).constData());
    if (response && cupsLastError() <= IPP_STATUS_OK_CONFLICTING) {
        if (ipp_attribute_t *id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
            answer.jobId = ippGetInteger(id, 0);
    }
    ippDelete(response);

    answer.accepted = answer.jobId > 0;
    if (!answer.accepted) {
        answer.jobId = 0;
        answer.timedOut = service.timedOut();
        answer.reason = QString::fromUtf8(cupsLastErrorString());
    }
    return answer;
}

DefaultServiceOff::DefaultServiceOff()
{
    // Not a socket: every connection is refused at once.
    cupsSetServer("/dev/null");
}

DefaultServiceOff::~DefaultServiceOff()
{
    // Back to the system's own choice.
    cupsSetServer(nullptr);
}

std::chrono::milliseconds deadline()
{
    return std::chrono::milliseconds(g_deadlineMs.load());
}

void setDeadline(std::chrono::milliseconds deadline)
{
    g_deadlineMs = deadline.count();
}

} // namespace PrintService
