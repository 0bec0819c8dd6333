// The automation interface's routes, answered on the user-interface thread
// over the console's own objects: the device list, the groups, the
// operations core's jobs (through the same builders and backend calls as the
// windows), the mirror manager and the renderers' pictures. Knows nothing of
// HTTP; the server hands each request here and carries the reply back.
#pragma once

#include "automation/eventhub.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class AppManagerBridge;
class QmlDevice;
class QTemporaryDir;
class VarelActions;

namespace operations {
class Job;
}

namespace automation {

struct ApiRequest
{
    QByteArray method;             // "GET", "POST", …
    QString path;                  // decoded, without the query
    QHash<QString, QString> query; // decoded
    QByteArray body;
};

struct ApiReply
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    // A picture still to be encoded as PNG, off the user-interface thread.
    QImage image;

    static ApiReply json(int status, const QJsonObject &object);
    // {"error": message, "field": field} (no field when empty).
    static ApiReply error(int status, const QString &message, const QString &field = QString());
};

struct Route
{
    const char *method;
    const char *pattern; // segments in braces are parameters: "/api/v1/phones/{id}"
};

class ApiService : public QObject
{
    Q_OBJECT

public:
    using Respond = std::function<void(const ApiReply &)>;
    // The largest file a request may carry (decoded).
    static constexpr qint64 kMaxUploadBytes = 256LL * 1024 * 1024;
    static constexpr int kScreencapMs = 10000;
    // The most one phone's text may hold (input and text distribution), and a distribution's whole input.
    static constexpr int kMaxTextChars = 4000;
    static constexpr int kMaxDistributedChars = 1000000;
    // A screen size or density, as the phone-parameters popup takes them.
    static constexpr int kMaxScreenValue = 99999;

    explicit ApiService(EventHub *events, QObject *parent = nullptr);
    ~ApiService() override;

    // Every route this service answers, for the server and the interface document's check.
    static const QVector<Route> &routes();
    // The kinds a job request may name.
    static const QStringList &jobKinds();

    // User-interface thread. `respond` is called exactly once, now or later
    // (a phone's own screen capture).
    void handle(const ApiRequest &request, const Respond &respond);

    // Cancels every job still running (the service is going down); the ids.
    QStringList cancelRunningJobs();

    static QJsonObject jobJson(const operations::Job *job, bool withPhones);
    static QJsonObject phoneJson(const QmlDevice *device);
    static QString stateName(int deviceState);

private:
    using Params = QHash<QString, QString>;
    struct Problem;

    void dispatch(int route, const Params &params, const ApiRequest &request, const Respond &respond);

    ApiReply listPhones(const QHash<QString, QString> &query) const;
    ApiReply onePhone(const QString &id) const;
    ApiReply changePhone(const QString &id, const QJsonObject &body);
    ApiReply listGroups() const;
    ApiReply createGroup(const QJsonObject &body);
    ApiReply deleteGroup(const QString &id);
    ApiReply startJob(const QJsonObject &body);
    // Checked input: each target's piece of it as a job; the pieces no phone took are in the reply.
    ApiReply distributeText(const QStringList &serials, int mode, const QString &input, const QString &separator,
                            int column);
    ApiReply listJobs() const;
    ApiReply oneJob(const QString &id) const;
    ApiReply cancelJob(const QString &id);
    ApiReply mirror(const QJsonObject &body, bool start);
    ApiReply input(const QJsonObject &body);
    void screen(const QString &id, const Respond &respond);

    QmlDevice *phoneById(const QString &id) const;
    // The phones a request names in "targets"; a problem names the field.
    // With `withOffline`, groups, the selection and all keep the phones that are not connected.
    QStringList resolveTargets(const QJsonValue &targets, ApiReply *problem, bool withOffline = false) const;
    // Group id by name or number; -1 when unknown.
    int groupIdOf(const QJsonValue &group) const;
    QString groupName(int id) const;
    // The captured job of a backend call that makes one through the core.
    operations::Job *captureJob(const std::function<void()> &call);
    void watchJob(operations::Job *job);
    void watchPhone(QmlDevice *device);

    EventHub *m_events;
    AppManagerBridge *m_apps;
    VarelActions *m_actions;
    // Uploaded files of running jobs, removed when their job ends.
    QHash<QString, std::shared_ptr<QTemporaryDir>> m_uploads;
};

} // namespace automation
