// The automation interface of this console as one object: the settings
// (on/off, port, address), the token, the event hub, the service and the
// server, started and stopped together. The windowed console follows the
// settings; the headless service starts it whatever they say. Also what the
// settings section shows ("Automation"). User-interface thread only.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace automation {

class ApiService;
class AutomationServer;
class EventHub;

class AutomationControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY changed)
    Q_PROPERTY(QString address READ address NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString token READ token NOTIFY changed)
    Q_PROPERTY(QString commandLine READ commandLine NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    // One per process: backend::automationControl().
    explicit AutomationControl(QObject *parent = nullptr);
    ~AutomationControl() override;

    bool enabled() const;
    void setEnabled(bool on);
    int port() const;
    void setPort(int port);
    QString address() const;
    bool running() const;
    // Made on first use (the settings section shows it).
    QString token() const;
    QString commandLine() const;
    QString errorText() const { return m_error; }
    quint16 listeningPort() const;

    // Starts or stops as the setting says (the windowed console, at start).
    void applySettings();
    // Starts on `address`:`port` (empty / 0: the settings'); false with errorText().
    bool start(const QString &address = QString(), int port = 0);
    // Cancels nothing: the headless service cancels its jobs itself.
    void stop();

    ApiService *service() const { return m_service.get(); }
    EventHub *events() const { return m_events.get(); }

    // Where a running console writes its address for varelctl: <state folder>/automation-endpoint.
    static QString endpointFilePath();

signals:
    void changed();

private:
    std::unique_ptr<EventHub> m_events;
    std::unique_ptr<ApiService> m_service;
    std::unique_ptr<AutomationServer> m_server;
    mutable QByteArray m_token;
    QString m_error;
    QString m_address;
};

} // namespace automation
