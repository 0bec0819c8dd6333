// The automation interface's HTTP side: listens (on 127.0.0.1 unless told
// otherwise), refuses every request without the token, bounds bodies, and
// hands each request to the ApiService on its thread with a time limit, so a
// stuck user interface never holds a client for ever. The event stream is
// served here, from the event hub, without going through the service.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace automation {

class ApiService;
class EventHub;
struct ApiReply;
struct ApiRequest;

class AutomationServer
{
public:
    struct Options
    {
        QString address = QStringLiteral("127.0.0.1");
        quint16 port = 0; // 0: any free port
        QByteArray token;
        size_t maxBodyBytes = 384ull * 1024 * 1024; // an uploaded build in Base64 fits
        int threads = 64;                           // event streams hold one each
        int maxStreams = 40;
        int callTimeoutMs = 10000; // for the service to take a request up
    };

    // `service` lives on another thread (the user interface's); both outlive this object.
    AutomationServer(ApiService *service, EventHub *events);
    ~AutomationServer();

    // Binds and starts serving; false with `*error` when the address cannot be taken.
    bool start(const Options &options, QString *error = nullptr);
    // Ends every stream and request and waits for the server's threads.
    void stop();
    bool running() const { return m_thread.joinable(); }
    quint16 port() const { return m_port; }

    static bool isLoopback(const QString &address);

private:
    ApiReply call(const ApiRequest &request);
    bool authorised(const httplib::Request &req, httplib::Response &res) const;

    QPointer<ApiService> m_service;
    EventHub *m_events;
    Options m_options;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_streams{0};
    quint16 m_port = 0;
};

} // namespace automation
