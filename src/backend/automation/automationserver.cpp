/*
 * Serves the automation interface over HTTP with cpp-httplib, on a listening thread and a pool of
 * worker threads. Each authorised request except the event stream is queued onto ApiService's
 * thread, and the worker blocks until the reply arrives or a time limit passes. A PendingCall is
 * shared between the blocked worker and the queued lambda. Whichever side moves it out of Waiting
 * first decides the outcome, so a request the worker gave up on is never run later. /api/v1/events
 * streams EventHub events as server-sent events straight from a worker thread, up to a limit on
 * open streams. stop() sets m_stopping, which both waits and streams poll, then stops and joins
 * the listener.
 */
#include "automation/automationserver.h"

#include "automation/apiservice.h"
#include "automation/automationtoken.h"
#include "automation/eventhub.h"

#include <QBuffer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace automation {

namespace {

// One request handed to the service: whoever moves it first from Waiting
// decides, so a request the client gave up on never runs later.
class PendingCall
{
public:
    // Waiting until the service thread picks the call up; Running while it handles it; Done once a
    // reply is stored; Abandoned when the worker gave up before pickup.
    enum Phase { Waiting, Running, Done, Abandoned };

    // Runs on the service thread. false means the worker has already abandoned the call, and the
    // caller must do nothing.
    bool begin()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_phase != Waiting)
            return false;
        m_phase = Running;
        return true;
    }
    void finish(const ApiReply &reply)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Only the first reply is kept. The notification is sent after the lock is released.
            if (m_phase == Done)
                return;
            m_reply = reply;
            m_phase = Done;
        }
        m_changed.notify_all();
    }
    // The reply; or a refusal when the service did not take the request up
    // within `takeUpMs`, or gave no answer within `answerMs` after that.
    ApiReply wait(int takeUpMs, int answerMs, const std::atomic<bool> &stopping)
    {
        using namespace std::chrono;
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto takeUp = steady_clock::now() + milliseconds(takeUpMs);
        // Polling in 100 ms slices notices m_stopping, which changes without a notification,
        // within one slice. With takeUpMs 5000 a call that is never picked up waits about 5 s.
        while (m_phase == Waiting && !stopping && steady_clock::now() < takeUp)
            m_changed.wait_for(lock, milliseconds(100));
        if (m_phase == Waiting) {
            // The phase changes under the same mutex begin() takes, so a queued lambda that runs
            // later sees Abandoned and returns without handling.
            m_phase = Abandoned;
            return ApiReply::error(503, stopping ? QStringLiteral("the console is stopping; nothing was done")
                                                 : QStringLiteral("the console is busy; nothing was done"));
        }
        // The answer clock starts after pickup, so the longest wait is takeUpMs plus answerMs.
        const auto answer = steady_clock::now() + milliseconds(answerMs);
        while (m_phase != Done && !stopping && steady_clock::now() < answer)
            m_changed.wait_for(lock, milliseconds(100));
        // Unlike the 503 replies, the work may already have been done here. The phase stays
        // Running, so a late finish() stores a reply that nobody reads.
        if (m_phase != Done)
            return ApiReply::error(504, QStringLiteral("the console gave no answer in time"));
        return m_reply;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Phase m_phase = Waiting;
    ApiReply m_reply;
};

void sendReply(httplib::Response &res, const ApiReply &reply)
{
    res.status = reply.status;
    // An image takes precedence over body and contentType.
    if (!reply.image.isNull()) {
        // Encoded here, on the server's thread: a phone's full-size PNG takes a while.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        reply.image.save(&buffer, "PNG");
        res.set_content(png.constData(), size_t(png.size()), "image/png");
        return;
    }
    res.set_content(reply.body.constData(), size_t(reply.body.size()), reply.contentType.constData());
}

void sendError(httplib::Response &res, int status, const QString &message)
{
    sendReply(res, ApiReply::error(status, message));
}

} // namespace

AutomationServer::AutomationServer(ApiService *service, EventHub *events)
    : m_service(service)
    , m_events(events)
{
}

AutomationServer::~AutomationServer()
{
    stop();
}

bool AutomationServer::isLoopback(const QString &address)
{
    // QHostAddress does not parse host names, so "localhost" is compared as text.
    return QHostAddress(address).isLoopback() || address == QLatin1String("localhost");
}

// Checked once the body has been read (within the body limit): a refusal
// that leaves a body unread in the connection would be taken for the next
// request on it.
bool AutomationServer::authorised(const httplib::Request &req, httplib::Response &res) const
{
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // compare() on a header shorter than the prefix returns nonzero, so a short or empty header
    // counts as carrying no token.
    const bool carries = header.compare(0, prefix.size(), prefix) == 0;
    if (carries && tokenMatches(QByteArray::fromStdString(header.substr(prefix.size())), m_options.token))
        return true;
    // Both refusals carry the challenge header, whether the token was missing or wrong.
    res.set_header("WWW-Authenticate", "Bearer");
    sendError(res, 401,
              carries ? QStringLiteral("the token is wrong")
                      : QStringLiteral("no token: send \"Authorization: Bearer <token>\""));
    return false;
}

ApiReply AutomationServer::call(const ApiRequest &request)
{
    // Shared, so the PendingCall lives as long as either the blocked worker or the queued lambda
    // and its respond callback.
    auto pending = std::make_shared<PendingCall>();
    // The QPointer lets the queued lambda check whether the service still exists when it finally
    // runs.
    QPointer<ApiService> service = m_service;
    if (!service)
        return ApiReply::error(503, QStringLiteral("the console is stopping; nothing was done"));
    // Queued onto the service's thread; dropped with the service when it goes.
    QMetaObject::invokeMethod(
        service.data(),
        [service, pending, request] {
            if (!service || !pending->begin())
                return;
            // The respond callback holds its own copy of pending, so a reply given later, after
            // handle() returns, still reaches the waiter.
            service->handle(request, [pending](const ApiReply &reply) { pending->finish(reply); });
        },
        Qt::QueuedConnection);
    // A phone's own screen capture may take its whole time limit after the start.
    return pending->wait(m_options.callTimeoutMs, ApiService::kScreencapMs + 5000, m_stopping);
}

bool AutomationServer::start(const Options &options, QString *error)
{
    stop();
    m_options = options;
    m_stopping = false;
    m_server = std::make_unique<httplib::Server>();
    httplib::Server &svr = *m_server;
    const int threads = options.threads;
    // Each server gets a pool of options.threads workers. The event streams and the blocked calls
    // both occupy them.
    svr.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    svr.set_payload_max_length(options.maxBodyBytes);
    // Short, so that stop() does not wait long for idle kept-alive connections.
    svr.set_keep_alive_timeout(1);
    svr.set_read_timeout(30, 0);
    svr.set_write_timeout(30, 0);

    // httplib tries handlers in the order they were registered, so this route must come before the
    // catch-all ".*" GET.
    svr.Get("/api/v1/events", [this](const httplib::Request &req, httplib::Response &res) {
        if (!authorised(req, res))
            return;
        // fetch_add returns the previous count. With maxStreams 4, the fifth stream sees 4, is
        // refused and takes back its increment.
        if (m_streams.fetch_add(1) >= m_options.maxStreams) {
            m_streams.fetch_sub(1);
            sendError(res, 503, QStringLiteral("too many event streams are open"));
            return;
        }
        // From the client's last event on (a reconnect), else from now.
        quint64 start = m_events->lastId();
        const std::string last =
            req.has_header("Last-Event-ID") ? req.get_header_value("Last-Event-ID") : req.get_param_value("after");
        if (!last.empty())
            start = QByteArray::fromStdString(last).toULongLong();
        // The provider is called many times on one connection, so its state lives in shared
        // pointers that the copies of the lambda share.
        auto cursor = std::make_shared<quint64>(start);
        auto greeted = std::make_shared<bool>(false);
        auto quiet = std::make_shared<int>(0);
        res.set_header("Cache-Control", "no-cache");
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, cursor, greeted, quiet](size_t, httplib::DataSink &sink) {
                // The first call only sends "hello", carrying the cursor the stream starts from.
                if (!*greeted) {
                    *greeted = true;
                    const std::string hello = "event: hello\ndata: {\"last\":" + std::to_string(*cursor) + "}\n\n";
                    return sink.write(hello.data(), hello.size());
                }
                // When stopping, events already published are sent without waiting, then done()
                // ends the response.
                if (m_stopping || m_events->closed()) {
                    // What was published before the stop still goes out (the cancelled jobs).
                    std::string rest;
                    for (const EventHub::Event &e : m_events->takeAfter(*cursor, std::chrono::milliseconds(0)))
                        rest += "id: " + std::to_string(e.id) + "\nevent: " + e.kind.toStdString() +
                                "\ndata: " + e.data.toStdString() + "\n\n";
                    if (!rest.empty())
                        sink.write(rest.data(), rest.size());
                    sink.done();
                    return true;
                }
                bool missed = false;
                // Waits up to 500 ms for events after the cursor. A missed flag from the hub is
                // passed on as a "missed" event before them.
                const auto events = m_events->takeAfter(*cursor, std::chrono::milliseconds(500), &missed);
                if (missed) {
                    const std::string note = "event: missed\ndata: {}\n\n";
                    if (!sink.write(note.data(), note.size()))
                        return false;
                }
                if (events.empty()) {
                    // A comment now and then finds a client that has gone.
                    if (++*quiet >= 20) {
                        *quiet = 0;
                        return sink.write(": idle\n\n", 8);
                    }
                    return sink.is_writable();
                }
                *quiet = 0;
                std::string chunk;
                for (const EventHub::Event &e : events) {
                    chunk += "id: " + std::to_string(e.id) + "\nevent: " + e.kind.toStdString() +
                             "\ndata: " + e.data.toStdString() + "\n\n";
                    *cursor = e.id;
                }
                return sink.write(chunk.data(), chunk.size());
            },
            [this](bool) { m_streams.fetch_sub(1); });
    });

    auto handler = [this](const httplib::Request &req, httplib::Response &res) {
        if (!authorised(req, res))
            return;
        ApiRequest request;
        request.method = QByteArray::fromStdString(req.method);
        request.path = QString::fromStdString(req.path);
        for (const auto &param : req.params)
            request.query.insert(QString::fromStdString(param.first), QString::fromStdString(param.second));
        // httplib has already read the body within the payload limit, so authorised() saw the
        // whole request.
        request.body = QByteArray::fromStdString(req.body);
        sendReply(res, call(request));
    };
    // Every method matches any path here, so ApiService does the routing.
    svr.Get(".*", handler);
    svr.Post(".*", handler);
    svr.Patch(".*", handler);
    svr.Put(".*", handler);
    svr.Delete(".*", handler);
    svr.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        // httplib's own refusals (413 over the body limit, 400 unreadable requests) in our form.
        if (res.body.empty()) {
            sendError(res, res.status,
                      res.status == 413 ? QStringLiteral("the body is over the limit") : QStringLiteral("bad request"));
        }
    });

    const std::string host = options.address.toStdString();
    // With port 0 the system picks a port and bind_to_any_port returns it. bind_to_port only
    // reports success, so it is mapped to the requested port or -1.
    const int port =
        options.port == 0 ? svr.bind_to_any_port(host) : (svr.bind_to_port(host, options.port) ? options.port : -1);
    if (port <= 0) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2").arg(options.address).arg(options.port);
        m_server.reset();
        return false;
    }
    // The port actually bound, which differs from options.port when that was 0.
    m_port = quint16(port);
    if (!isLoopback(options.address)) {
        qWarning().noquote() << "[automation] listening on" << options.address << "port" << m_port
                             << ": every machine that reaches this address may try the token; only a token "
                                "holder is served";
    } else {
        qInfo().noquote() << "[automation] listening on" << options.address << "port" << m_port;
    }
    // Binding was done on the caller's thread, so a bind failure is reported from start(); only
    // the accept loop runs on the new thread.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    return true;
}

void AutomationServer::stop()
{
    if (!m_server)
        return;
    // Set before stopping the server, so blocked calls and event streams leave their loops within
    // one 100 ms or 500 ms slice and the join below can finish.
    m_stopping = true;
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
    m_port = 0;
}

} // namespace automation
