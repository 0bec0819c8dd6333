/*
 * Answers a versioned JSON API over the console. handle() matches a request's path against the
 * route table and dispatch() parses the body and calls one handler per route. Each handler checks
 * all of its input before it touches phones, groups or jobs. Phones come from the shared device
 * model, groups from the group view model and jobs from the operations core. Work runs as jobs of
 * adb commands, or through the application manager and the quick actions, and the constructor
 * publishes every phone and job change to the event hub. Uploaded files stay in temporary folders
 * that are held until their job finishes.
 */
#include "automation/apiservice.h"

#include "actions/varelactions.h"
#include "apps/appmanagerbridge.h"
#include "batch/batchresultmodel.h"
#include "configtable.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/devicelistviewmodelbridge.h"
#include "devicelist/groupviewmodelbridge.h"
#include "devicelist/qmldevice.h"
#include "devicelist/scriptlines.h"
#include "discovery/devicemanager.h"
#include "logs/logcollection.h"
#include "mirror/mirrormanager.h"
#include "operations/commandunits.h"
#include "operations/job.h"
#include "operations/operations.h"
#include "operations/pushinstall.h"
#include "operator/shellviewmodel.h"
#include "operator/textdistributeviewmodel.h"
#include "operator/textsender.h"
#include "recording/recordingmanager.h"
#include "render/qmlvideorenderer.h"
#include "services.h"
#include "services/adbcommandbridge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

namespace automation {

namespace {

// Passed as the tag of each job this service creates through the command service.
constexpr char kTag[] = "automation";

// Each value is the index of its route in routes(), and dispatch() switches on that index, so a
// new route goes in at the same position in both.
enum RouteId {
    PhonesList,
    PhoneOne,
    PhoneChange,
    PhoneScreen,
    GroupsList,
    GroupCreate,
    GroupDelete,
    JobsList,
    JobStart,
    JobOne,
    JobCancel,
    MirrorStart,
    MirrorStop,
    Input,
    Events,
};

// Names accepted by the action and reboot job kinds, built once on first use. value() gives 0 for
// an unknown name, and startJob() takes 0 as no action.
const QHash<QString, int> &actionIds()
{
    static const QHash<QString, int> ids{
        {QStringLiteral("screen-on"), VarelActions::QAI_SCREEN_ON},
        {QStringLiteral("screen-off"), VarelActions::QAI_SCREEN_OFF},
        {QStringLiteral("power-on"), VarelActions::QAI_POWER_ON},
        {QStringLiteral("power-off"), VarelActions::QAI_POWER_OFF},
        {QStringLiteral("shutdown"), VarelActions::QAI_SHUTDOWN},
        {QStringLiteral("reboot"), VarelActions::QAI_REBOOT},
        {QStringLiteral("airplane-on"), VarelActions::QAI_OPEN_AIRPLANE_MODE},
        {QStringLiteral("airplane-off"), VarelActions::QAI_CLOSE_AIRPLANE_MODE},
    };
    return ids;
}

// Maps a per-phone state of a job's result model to its API name. Any other value gives "unknown".
QString resultStateName(int state)
{
    switch (state) {
    case BatchResultModel::Idle:
        return QStringLiteral("idle");
    case BatchResultModel::Waiting:
        return QStringLiteral("waiting");
    case BatchResultModel::Running:
        return QStringLiteral("running");
    case BatchResultModel::Succeeded:
        return QStringLiteral("succeeded");
    case BatchResultModel::Failed:
        return QStringLiteral("failed");
    case BatchResultModel::Cancelled:
        return QStringLiteral("cancelled");
    }
    return QStringLiteral("unknown");
}

// The same mapping for a job's own state. Both mappings serve jobJson().
QString jobStateName(int state)
{
    switch (state) {
    case operations::Job::Created:
        return QStringLiteral("created");
    case operations::Job::Running:
        return QStringLiteral("running");
    case operations::Job::Finished:
        return QStringLiteral("finished");
    case operations::Job::Cancelled:
        return QStringLiteral("cancelled");
    }
    return QStringLiteral("unknown");
}

// A file name an upload may carry: one plain name, nothing that leaves the folder.
bool isPlainFileName(const QString &name)
{
    // Example: "a.apk" passes, while "../a.apk", "dir\a.apk", "C:x", ".." and a 300-character name
    // fail, so filePath(name) in the upload folder always names a direct child of that folder.
    return !name.isEmpty() && name.size() <= 255 && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0)) &&
           !name.contains(QLatin1Char(':'));
}

// A whole number from `low` to `high` (a JSON number with no fraction).
bool isWholeIn(const QJsonValue &v, int low, int high)
{
    // A fraction fails because toInt() never returns 2.5 for 2.5, and a string fails isDouble().
    // Example: isWholeIn(1080, 1, max) holds and isWholeIn(0, 1, max) does not.
    return v.isDouble() && v.toDouble() == double(v.toInt()) && v.toInt() >= low && v.toInt() <= high;
}

bool isOnline(const QmlDevice *d)
{
    // Only these three states count as reachable for targets, screen captures and text
    // distribution. Offline and unauthorized phones are left out.
    const int s = d->deviceState();
    return s == QmlDevice::Connected || s == QmlDevice::Starting || s == QmlDevice::Mirroring;
}

GroupViewModelBridge *groups()
{
    return backend::groupViewModel();
}

DeviceListViewModelBridge *deviceList()
{
    return backend::deviceListViewModel();
}

// Path segments of `pattern` matched against `path`; parameters into `params`.
bool matches(const char *pattern, const QString &path, QHash<QString, QString> *params)
{
    // Both texts are split on '/', so the leading slash gives an empty first segment on each side,
    // and a trailing slash adds one more segment: "/api/v1/phones/" does not match
    // "/api/v1/phones".
    const QStringList want = QString::fromLatin1(pattern).split(QLatin1Char('/'));
    const QStringList have = path.split(QLatin1Char('/'));
    if (want.size() != have.size())
        return false;
    QHash<QString, QString> found;
    for (int i = 0; i < want.size(); ++i) {
        const QString &w = want.at(i);
        if (w.startsWith(QLatin1Char('{')) && w.endsWith(QLatin1Char('}'))) {
            // A parameter segment must hold text. "/api/v1/phones//screen" has the right number of
            // segments but an empty id, so it fails.
            if (have.at(i).isEmpty())
                return false;
            // The braces are stripped to give the key, so "{id}" stores under "id". Example:
            // "/api/v1/jobs/42/cancel" yields params {id: "42"}.
            found.insert(w.mid(1, w.size() - 2), have.at(i));
        } else if (w != have.at(i)) {
            return false;
        }
    }
    *params = found;
    return true;
}

} // namespace

ApiReply ApiReply::json(int status, const QJsonObject &object)
{
    ApiReply reply;
    reply.status = status;
    // The object is serialised compactly as the reply body, together with the status.
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return reply;
}

ApiReply ApiReply::error(int status, const QString &message, const QString &field)
{
    // Every error body has the shape {"error": message}, plus "field" when the problem belongs to
    // one input, e.g. {"error":"no such group","field":"targets.group"}.
    QJsonObject o{{QStringLiteral("error"), message}};
    if (!field.isEmpty())
        o.insert(QStringLiteral("field"), field);
    return json(status, o);
}

// Built once. handle() tries every entry, and a pattern segment in braces matches any path segment
// that is not empty.
const QVector<Route> &ApiService::routes()
{
    // In RouteId order.
    static const QVector<Route> table{
        {"GET", "/api/v1/phones"},
        {"GET", "/api/v1/phones/{id}"},
        {"PATCH", "/api/v1/phones/{id}"},
        {"GET", "/api/v1/phones/{id}/screen"},
        {"GET", "/api/v1/groups"},
        {"POST", "/api/v1/groups"},
        {"DELETE", "/api/v1/groups/{id}"},
        {"GET", "/api/v1/jobs"},
        {"POST", "/api/v1/jobs"},
        {"GET", "/api/v1/jobs/{id}"},
        {"POST", "/api/v1/jobs/{id}/cancel"},
        {"POST", "/api/v1/mirror/start"},
        {"POST", "/api/v1/mirror/stop"},
        {"POST", "/api/v1/input"},
        {"GET", "/api/v1/events"},
    };
    return table;
}

// The kinds startJob() accepts. An unknown kind's error message lists them in this order.
const QStringList &ApiService::jobKinds()
{
    static const QStringList kinds{QStringLiteral("shell"),           QStringLiteral("commands"),
                                   QStringLiteral("script"),          QStringLiteral("push"),
                                   QStringLiteral("install"),         QStringLiteral("app-launch"),
                                   QStringLiteral("app-stop"),        QStringLiteral("app-clear"),
                                   QStringLiteral("app-uninstall"),   QStringLiteral("action"),
                                   QStringLiteral("reboot"),          QStringLiteral("collect-logs"),
                                   QStringLiteral("text-distribute"), QStringLiteral("resolution"),
                                   QStringLiteral("record-start"),    QStringLiteral("record-stop")};
    return kinds;
}

ApiService::ApiService(EventHub *events, QObject *parent)
    : QObject(parent)
    , m_events(events)
    , m_apps(new AppManagerBridge(this))
    , m_actions(new VarelActions(backend::adbCommandBridge(), backend::deviceManager(), this))
{
    // Phones already in the model are watched now. Rows inserted later are watched as they arrive,
    // and each is announced as phone.added after its state connection is made.
    DeviceListModel *model = backend::sharedModel();
    for (QmlDevice *d : model->devices())
        watchPhone(d);
    connect(model, &QAbstractItemModel::rowsInserted, this, [this, model](const QModelIndex &, int first, int last) {
        const QVector<QmlDevice *> all = model->devices();
        // The row < all.size() test keeps the loop inside the device list if the signal's range
        // runs past it.
        for (int row = first; row <= last && row < all.size(); ++row) {
            watchPhone(all.at(row));
            m_events->publish("phone.added", phoneJson(all.at(row)));
        }
    });
    // rowsAboutToBeRemoved fires while the rows are still in the model, so the serial of each
    // leaving phone can still be read for phone.removed.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, model](const QModelIndex &, int first, int last) {
                const QVector<QmlDevice *> all = model->devices();
                for (int row = first; row <= last && row < all.size(); ++row)
                    m_events->publish("phone.removed", {{QStringLiteral("id"), all.at(row)->serial()}});
            });
    // Existing jobs also go through watchJob(). Every job present at construction therefore gets a
    // job.created event, followed by its progress, phone and finish events.
    operations::Operations *core = backend::operations();
    for (operations::Job *job : core->jobs())
        watchJob(job);
    connect(core, &operations::Operations::jobCreated, this, &ApiService::watchJob);
}

ApiService::~ApiService() = default;

void ApiService::watchPhone(QmlDevice *device)
{
    // Each state change publishes the phone's whole JSON, so a listener gets the name, number,
    // group and state together.
    connect(device, &QmlDevice::deviceStateChanged, this,
            [this, device] { m_events->publish("phone.changed", phoneJson(device)); });
}

void ApiService::watchJob(operations::Job *job)
{
    // Announced without per-phone rows; the finish event carries them.
    m_events->publish("job.created", jobJson(job, false));
    // The last percent published for this job, shared by the copies of the lambda. It starts at
    // -1, so the first progress change is always published.
    auto lastShown = std::make_shared<int>(-1);
    connect(job, &operations::Job::progressChanged, this, [this, job, lastShown] {
        // Whole per cent steps: a push moves its progress many times a second.
        const int percent = int(job->progress() * 100);
        if (percent == *lastShown)
            return;
        *lastShown = percent;
        m_events->publish("job.progress",
                          {{QStringLiteral("id"), job->id()}, {QStringLiteral("progress"), job->progress()}});
    });
    // Forwards each phone's end result as it arrives, with its success and its message text.
    connect(job, &operations::Job::phoneFinished, this,
            [this, job](const QString &serial, bool success, const QString &text) {
                m_events->publish("job.phone", {{QStringLiteral("id"), job->id()},
                                                {QStringLiteral("phone"), serial},
                                                {QStringLiteral("success"), success},
                                                {QStringLiteral("message"), text}});
            });
    // Dropping the job's entry in m_uploads releases this service's hold on its upload folder,
    // which QTemporaryDir deletes once no holder remains. The finish event then carries every
    // phone's row.
    connect(job, &operations::Job::finished, this, [this, job] {
        m_uploads.remove(job->id());
        m_events->publish("job.finished", jobJson(job, true));
    });
}

// listPhones() checks its state filter against these same names, so the filter and this mapping
// must stay in step.
QString ApiService::stateName(int deviceState)
{
    switch (deviceState) {
    case QmlDevice::Offline:
        return QStringLiteral("offline");
    case QmlDevice::Connected:
        return QStringLiteral("connected");
    case QmlDevice::Unauthorized:
        return QStringLiteral("unauthorized");
    case QmlDevice::Starting:
        return QStringLiteral("starting");
    case QmlDevice::Mirroring:
        return QStringLiteral("mirroring");
    default:
        return QStringLiteral("unknown");
    }
}

QJsonObject ApiService::phoneJson(const QmlDevice *d)
{
    // connectType() values 0, 1 and 2 index this table. Any other value is reported as "unknown".
    static const char *const kConnections[] = {"usb", "wifi", "remote"};
    const int type = d->connectType();
    // "id" is the console serial used throughout the API. "serial" and "host" are the adb serial
    // and the adb server through which the phone is reached.
    QJsonObject o{
        {QStringLiteral("id"), d->serial()},
        {QStringLiteral("serial"), d->adbSerial()},
        {QStringLiteral("host"), d->adbServer()},
        {QStringLiteral("number"), d->number()},
        {QStringLiteral("name"), d->name()},
        {QStringLiteral("state"), stateName(d->deviceState())},
        {QStringLiteral("connection"), QLatin1String(type >= 0 && type <= 2 ? kConnections[type] : "unknown")},
        {QStringLiteral("selected"), d->select()},
        {QStringLiteral("ip"), d->ipAddress()}};
    // A phone in no group (groupId 0 or less) gets "group": null rather than a number.
    o.insert(QStringLiteral("group"), d->groupId() > 0 ? QJsonValue(d->groupId()) : QJsonValue());
    return o;
}

QJsonObject ApiService::jobJson(const operations::Job *job, bool withPhones)
{
    // The succeeded and failed counts come from the job's result model. With withPhones, each
    // phone's state, message and output are added; listJobs() and job.created leave them out.
    const BatchResultModel *rows = job->resultModel();
    QJsonObject o{{QStringLiteral("id"), job->id()},
                  {QStringLiteral("kind"), job->kind()},
                  {QStringLiteral("state"), jobStateName(job->state())},
                  {QStringLiteral("progress"), job->progress()},
                  {QStringLiteral("targets"), QJsonArray::fromStringList(job->targets())},
                  {QStringLiteral("succeeded"), rows->succeededCount()},
                  {QStringLiteral("failed"), rows->failedCount()}};
    if (withPhones) {
        QJsonArray phones;
        for (const QString &serial : rows->serials()) {
            phones.append(QJsonObject{{QStringLiteral("id"), serial},
                                      {QStringLiteral("state"), resultStateName(rows->stateOf(serial))},
                                      {QStringLiteral("message"), rows->messageOf(serial)},
                                      {QStringLiteral("output"), rows->outputOf(serial)}});
        }
        o.insert(QStringLiteral("phones"), phones);
    }
    return o;
}

void ApiService::handle(const ApiRequest &request, const Respond &respond)
{
    // Every route is tried, not only the first match, so a path that exists under another method
    // gets 405 instead of 404. Example: DELETE /api/v1/phones/7 matches the patterns of PhoneOne
    // and PhoneChange, neither of which is a DELETE route, so the reply is 405.
    const QVector<Route> &table = routes();
    bool pathKnown = false;
    for (int i = 0; i < table.size(); ++i) {
        Params params;
        if (!matches(table.at(i).pattern, request.path, &params))
            continue;
        pathKnown = true;
        if (request.method == table.at(i).method) {
            // The table index doubles as the RouteId that dispatch() switches on.
            dispatch(i, params, request, respond);
            return;
        }
    }
    respond(pathKnown ? ApiReply::error(405, QStringLiteral("method not allowed on this route"))
                      : ApiReply::error(404, QStringLiteral("no such route")));
}

void ApiService::dispatch(int route, const Params &params, const ApiRequest &request, const Respond &respond)
{
    QJsonObject body;
    // Only methods that carry a body are parsed, so GET and DELETE leave body empty. Cancel is
    // excluded, so POST /jobs/{id}/cancel works with no body at all.
    const bool wantsBody = request.method == "POST" || request.method == "PATCH" || request.method == "PUT";
    if (wantsBody && route != JobCancel) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
        // A body that parses but is not an object, such as [] or 5, is also refused. Both errors
        // name the field "body".
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            respond(ApiReply::error(
                400,
                error.error != QJsonParseError::NoError
                    ? QStringLiteral("malformed JSON at offset %1: %2").arg(error.offset).arg(error.errorString())
                    : QStringLiteral("the body must be a JSON object"),
                QStringLiteral("body")));
            return;
        }
        body = doc.object();
    }
    // Empty for routes that have no {id} parameter.
    const QString id = params.value(QStringLiteral("id"));
    switch (route) {
    case PhonesList:
        respond(listPhones(request.query));
        return;
    case PhoneOne:
        respond(onePhone(id));
        return;
    case PhoneChange:
        respond(changePhone(id, body));
        return;
    case PhoneScreen:
        screen(id, respond);
        return;
    case GroupsList:
        respond(listGroups());
        return;
    case GroupCreate:
        respond(createGroup(body));
        return;
    case GroupDelete:
        respond(deleteGroup(id));
        return;
    case JobsList:
        respond(listJobs());
        return;
    case JobStart:
        respond(startJob(body));
        return;
    case JobOne:
        respond(oneJob(id));
        return;
    case JobCancel:
        respond(cancelJob(id));
        return;
    case MirrorStart:
    case MirrorStop:
        respond(mirror(body, route == MirrorStart));
        return;
    case Input:
        respond(input(body));
        return;
    case Events:
        // Served by the server itself, which streams from the event hub.
        respond(ApiReply::error(500, QStringLiteral("the event stream is served by the server")));
        return;
    }
    // Reached only for a route value outside the RouteId list.
    respond(ApiReply::error(404, QStringLiteral("no such route")));
}

QmlDevice *ApiService::phoneById(const QString &id) const
{
    DeviceListModel *model = backend::sharedModel();
    // The serial is looked up first, so a phone whose serial is a plain number is found by serial
    // before any grid number is tried. Example: "3" gives the phone with serial "3" if there is
    // one, else the phone numbered 3, while "0" and "-2" find nothing.
    if (QmlDevice *d = model->getBySerial(id))
        return d;
    // A plain number names the phone by its number in the grid.
    bool isNumber = false;
    const int number = id.toInt(&isNumber);
    return isNumber && number > 0 ? model->getByNumber(number) : nullptr;
}

int ApiService::groupIdOf(const QJsonValue &group) const
{
    // Groups are read from the group list model. If that model is not a QStandardItemModel, no
    // group can be found and -1 comes back.
    QStandardItemModel *list = qobject_cast<QStandardItemModel *>(groups()->liteGroupListModel());
    if (!list)
        return -1;
    // A JSON number is matched against group ids and anything else against raw names, exactly. So
    // the string "5" looks for a group named "5"; callers that take ids from URL text turn
    // integers into numbers first.
    const bool byId = group.isDouble();
    const QString name = group.toString();
    for (int row = 0; row < list->rowCount(); ++row) {
        const QModelIndex index = list->index(row, 0);
        const int id = index.data(GroupViewModelBridge::GroupIdRole).toInt();
        if (byId ? id == group.toInt() : index.data(GroupViewModelBridge::RawNameRole).toString() == name)
            return id;
    }
    // -1 means no match. Callers treat any result of 0 or less as no such group.
    return -1;
}

QString ApiService::groupName(int id) const
{
    // An id of 0 or less means no group and gives an empty name without asking the view model.
    return id > 0 ? groups()->getGroupName(id) : QString();
}

QStringList ApiService::resolveTargets(const QJsonValue &value, ApiReply *problem, bool withOffline) const
{
    // Exactly one selector is used, in the order phones, group, selected, all, and any other
    // selectors in the object are ignored. On every failure problem is set and an empty list comes
    // back, so callers only need to test isEmpty().
    const QString field = QStringLiteral("targets");
    if (!value.isObject()) {
        *problem = ApiReply::error(400,
                                   QStringLiteral("targets must be an object: {\"phones\": [...]}, {\"group\": …}, "
                                                  "{\"selected\": true} or {\"all\": true}"),
                                   field);
        return {};
    }
    const QJsonObject t = value.toObject();
    QStringList serials;
    const QVector<QmlDevice *> all = backend::sharedModel()->devices();
    if (t.contains(QStringLiteral("phones"))) {
        const QJsonValue phones = t.value(QStringLiteral("phones"));
        if (!phones.isArray()) {
            *problem = ApiReply::error(400, QStringLiteral("targets.phones must be a list of phone ids"),
                                       QStringLiteral("targets.phones"));
            return {};
        }
        for (const QJsonValue &p : phones.toArray()) {
            // A numeric id is turned into text, so 3 becomes "3" and is then matched as a serial
            // or grid number by phoneById(). Listed phones are kept whatever their state, because
            // withOffline only filters group, selected and all.
            const QString id = p.isDouble() ? QString::number(p.toInt()) : p.toString();
            QmlDevice *d = id.isEmpty() ? nullptr : phoneById(id);
            // One unknown id fails the whole request with 404 rather than running on the other
            // phones.
            if (!d) {
                *problem =
                    ApiReply::error(404, QStringLiteral("no such phone: %1").arg(id), QStringLiteral("targets.phones"));
                return {};
            }
            serials << d->serial();
        }
    } else if (t.contains(QStringLiteral("group"))) {
        const int group = groupIdOf(t.value(QStringLiteral("group")));
        if (group <= 0) {
            *problem = ApiReply::error(404, QStringLiteral("no such group"), QStringLiteral("targets.group"));
            return {};
        }
        for (const QmlDevice *d : all) {
            // A group takes its member phones in model order, and only connected ones unless
            // withOffline is set.
            if (d->groupId() == group && (withOffline || isOnline(d)))
                serials << d->serial();
        }
    } else if (t.value(QStringLiteral("selected")).toBool()) {
        for (const QmlDevice *d : all) {
            if (d->select() && (withOffline || isOnline(d)))
                serials << d->serial();
        }
    } else if (t.value(QStringLiteral("all")).toBool()) {
        for (const QmlDevice *d : all) {
            if (withOffline || isOnline(d))
                serials << d->serial();
        }
    } else {
        *problem =
            ApiReply::error(400, QStringLiteral("targets names no phone: give phones, group, selected or all"), field);
        return {};
    }
    // Duplicates go while first-seen order is kept. Example: phones [3, "R58"] that name the same
    // phone give one serial.
    serials.removeDuplicates();
    // A list left empty by the filters, such as a group whose phones are all offline, still sets
    // problem, as a 400.
    if (serials.isEmpty())
        *problem = ApiReply::error(400,
                                   withOffline ? QStringLiteral("targets: no phone among them")
                                               : QStringLiteral("targets: no connected phone among them"),
                                   field);
    return serials;
}

ApiReply ApiService::listPhones(const QHash<QString, QString> &query) const
{
    // A group of 0 means no group filter. Query text that parses as an integer is tried as an id,
    // any other text as a name.
    int group = 0;
    if (query.contains(QStringLiteral("group"))) {
        const QString g = query.value(QStringLiteral("group"));
        bool isNumber = false;
        const int n = g.toInt(&isNumber);
        group = groupIdOf(isNumber ? QJsonValue(n) : QJsonValue(g));
        if (group <= 0)
            return ApiReply::error(404, QStringLiteral("no such group: %1").arg(g), QStringLiteral("group"));
    }
    const QString state = query.value(QStringLiteral("state"));
    static const QStringList kStates{QStringLiteral("offline"),      QStringLiteral("connected"),
                                     QStringLiteral("unauthorized"), QStringLiteral("starting"),
                                     QStringLiteral("mirroring"),    QStringLiteral("unknown")};
    // An empty state means no filter. An unknown state is refused instead of quietly matching
    // nothing.
    if (!state.isEmpty() && !kStates.contains(state))
        return ApiReply::error(400, QStringLiteral("state must be one of %1").arg(kStates.join(QStringLiteral(", "))),
                               QStringLiteral("state"));
    const QString host = query.value(QStringLiteral("host"));
    QJsonArray phones;
    // The filters combine: ?group=2&state=mirroring lists only the mirroring phones of group 2.
    // host is compared exactly with the phone's adb server text.
    for (const QmlDevice *d : backend::sharedModel()->devices()) {
        if (group > 0 && d->groupId() != group)
            continue;
        if (!state.isEmpty() && stateName(d->deviceState()) != state)
            continue;
        if (!host.isEmpty() && d->adbServer() != host)
            continue;
        phones.append(phoneJson(d));
    }
    return ApiReply::json(200, {{QStringLiteral("phones"), phones}});
}

ApiReply ApiService::onePhone(const QString &id) const
{
    const QmlDevice *d = phoneById(id);
    if (!d)
        return ApiReply::error(404, QStringLiteral("no such phone: %1").arg(id), QStringLiteral("id"));
    return ApiReply::json(200, phoneJson(d));
}

ApiReply ApiService::changePhone(const QString &id, const QJsonObject &body)
{
    QmlDevice *d = phoneById(id);
    if (!d)
        return ApiReply::error(404, QStringLiteral("no such phone: %1").arg(id), QStringLiteral("id"));
    // Every field is checked before anything changes.
    const QJsonValue name = body.value(QStringLiteral("name"));
    const QJsonValue number = body.value(QStringLiteral("number"));
    const QJsonValue group = body.value(QStringLiteral("group"));
    // The 64-character limit applies to the untrimmed text and the emptiness test to the trimmed
    // text. The name is stored trimmed.
    if (!name.isUndefined() && (!name.isString() || name.toString().trimmed().isEmpty() || name.toString().size() > 64))
        return ApiReply::error(400, QStringLiteral("name must be a text of 1 to 64 characters"),
                               QStringLiteral("name"));
    // A fraction such as 2.5 fails because toInt() never returns 2.5. Zero and negative numbers
    // fail too.
    if (!number.isUndefined() && (!number.isDouble() || number.toDouble() != number.toInt() || number.toInt() < 1))
        return ApiReply::error(400, QStringLiteral("number must be a whole number from 1"), QStringLiteral("number"));
    // -1 leaves the group alone, 0 (from JSON null) takes the phone out of its current group, and
    // a positive id moves it into that group.
    int groupId = -1;
    if (!group.isUndefined()) {
        groupId = group.isNull() ? 0 : groupIdOf(group);
        if (groupId < 0)
            return ApiReply::error(404, QStringLiteral("no such group"), QStringLiteral("group"));
    }
    // An empty object is refused, so a PATCH always names at least one change.
    if (name.isUndefined() && number.isUndefined() && group.isUndefined())
        return ApiReply::error(400, QStringLiteral("nothing to change: give name, number or group"),
                               QStringLiteral("body"));
    DeviceListViewModelBridge *list = deviceList();
    if (!name.isUndefined())
        list->setName(d->serial(), name.toString().trimmed());
    if (!number.isUndefined())
        list->setNumber(d->serial(), number.toInt());
    // removeGroup() gets the phone's current group, addGroup() the requested one.
    if (groupId == 0)
        list->removeGroup({d->serial()}, d->groupId());
    else if (groupId > 0)
        list->addGroup({d->serial()}, groupId);
    // The reply is the phone's JSON, read after the setters return.
    return ApiReply::json(200, phoneJson(d));
}

ApiReply ApiService::listGroups() const
{
    QJsonArray out;
    if (auto *list = qobject_cast<QStandardItemModel *>(groups()->liteGroupListModel())) {
        const QVector<QmlDevice *> all = backend::sharedModel()->devices();
        for (int row = 0; row < list->rowCount(); ++row) {
            const QModelIndex index = list->index(row, 0);
            const int id = index.data(GroupViewModelBridge::GroupIdRole).toInt();
            // Counts every phone in the model in that group, whether online or not.
            const int count =
                int(std::count_if(all.begin(), all.end(), [id](const QmlDevice *d) { return d->groupId() == id; }));
            out.append(QJsonObject{{QStringLiteral("id"), id},
                                   {QStringLiteral("name"), index.data(GroupViewModelBridge::RawNameRole).toString()},
                                   {QStringLiteral("phones"), count}});
        }
    }
    return ApiReply::json(200, {{QStringLiteral("groups"), out}});
}

ApiReply ApiService::createGroup(const QJsonObject &body)
{
    const QJsonValue name = body.value(QStringLiteral("name"));
    // The same name rule as in changePhone(): 1 to 64 characters, not blank.
    if (!name.isString() || name.toString().trimmed().isEmpty() || name.toString().size() > 64)
        return ApiReply::error(400, QStringLiteral("name must be a text of 1 to 64 characters"),
                               QStringLiteral("name"));
    const QString text = name.toString().trimmed();
    // The trimmed name is compared exactly and case-sensitively with the existing raw names. A
    // match gives 409.
    if (groupIdOf(text) > 0)
        return ApiReply::error(409, QStringLiteral("a group of that name exists"), QStringLiteral("name"));
    GroupViewModelBridge *g = groups();
    // The id is read before addGroup() is called, and it is the id the reply reports for the new
    // group.
    const int id = g->nextGroupId();
    g->addGroup(text);
    return ApiReply::json(201, {{QStringLiteral("id"), id}, {QStringLiteral("name"), text}});
}

ApiReply ApiService::deleteGroup(const QString &id)
{
    bool isNumber = false;
    const int n = id.toInt(&isNumber);
    // The path segment may be an id or a group name, read as in listPhones().
    const int group = groupIdOf(isNumber ? QJsonValue(n) : QJsonValue(id));
    if (group <= 0)
        return ApiReply::error(404, QStringLiteral("no such group: %1").arg(id), QStringLiteral("id"));
    groups()->removeGroup(group);
    return ApiReply::json(200, {{QStringLiteral("id"), group}, {QStringLiteral("deleted"), true}});
}

operations::Job *ApiService::captureJob(const std::function<void()> &call)
{
    operations::Job *captured = nullptr;
    // Catches the job that call() creates, for APIs that start a job without returning it. Only
    // jobs announced through jobCreated while call() runs are seen, and only the first of them.
    // The connection is removed before returning, so the lambda's reference to the local captured
    // never outlives it. The result is null when call() made no job.
    const QMetaObject::Connection c =
        connect(backend::operations(), &operations::Operations::jobCreated, this, [&captured](operations::Job *job) {
            if (!captured)
                captured = job;
        });
    call();
    disconnect(c);
    return captured;
}

ApiReply ApiService::startJob(const QJsonObject &body)
{
    // Checks run in order: the kind, then the fields of that kind, then the targets. No job starts
    // until every check has passed.
    const QString kind = body.value(QStringLiteral("kind")).toString();
    const QStringList &kKinds = jobKinds();
    if (!kKinds.contains(kind))
        return ApiReply::error(400, QStringLiteral("kind must be one of %1").arg(kKinds.join(QStringLiteral(", "))),
                               QStringLiteral("kind"));
    ApiReply problem;
    // Checked before the targets, so a bad request never depends on which phones are there.
    QList<QStringList> commands;
    // The command text is split into adb arguments by the shell view's own splitter.
    if (kind == QLatin1String("shell")) {
        const QStringList args = ShellViewModel::splitCommand(body.value(QStringLiteral("command")).toString());
        if (args.isEmpty())
            return ApiReply::error(400, QStringLiteral("command must be a text that is not empty"),
                                   QStringLiteral("command"));
        commands << args;
    } else if (kind == QLatin1String("commands")) {
        const QJsonValue list = body.value(QStringLiteral("commands"));
        // Each element is split on its own, and a non-string element is read as empty text.
        for (const QJsonValue &c : list.toArray()) {
            const QStringList args = ShellViewModel::splitCommand(c.toString());
            if (args.isEmpty())
                return ApiReply::error(400, QStringLiteral("each command must be a text that is not empty"),
                                       QStringLiteral("commands"));
            commands << args;
        }
        // Checked after the loop: a missing or non-list value gives an empty array, so no
        // commands, and this test refuses it.
        if (!list.isArray() || commands.isEmpty())
            return ApiReply::error(400, QStringLiteral("commands must be a list of command texts"),
                                   QStringLiteral("commands"));
    } else if (kind == QLatin1String("script")) {
        QString text = body.value(QStringLiteral("text")).toString();
        const QString path = body.value(QStringLiteral("path")).toString();
        // A path wins over text. The file must be absolute and readable, and it is read as UTF-8.
        if (!path.isEmpty()) {
            QFile file(path);
            if (!QFileInfo(path).isAbsolute() || !file.open(QIODevice::ReadOnly))
                return ApiReply::error(400, QStringLiteral("cannot read the script %1").arg(path),
                                       QStringLiteral("path"));
            text = QString::fromUtf8(file.readAll());
        }
        const scriptlines::Script script = scriptlines::parseAdbScript(text);
        // tooLongLine is a line number, or 0 when no line is too long. Each error names the field
        // the script came from, path or text.
        if (script.tooLongLine > 0)
            return ApiReply::error(400, QStringLiteral("line %1 is too long").arg(script.tooLongLine),
                                   path.isEmpty() ? QStringLiteral("text") : QStringLiteral("path"));
        if (script.commands.isEmpty())
            return ApiReply::error(400, QStringLiteral("the script has no command"),
                                   path.isEmpty() ? QStringLiteral("text") : QStringLiteral("path"));
        // Each parsed line becomes one command, and the commands run in order on every phone.
        commands = script.commands;
    } else if (kind == QLatin1String("resolution")) {
        // The phone-parameters popup's request: a size with an optional density, or the phone's own size back.
        const QJsonValue reset = body.value(QStringLiteral("reset"));
        // reset may be absent or a boolean; absent means false.
        if (!reset.isUndefined() && !reset.isBool())
            return ApiReply::error(400, QStringLiteral("reset must be true or false"), QStringLiteral("reset"));
        const bool original = reset.toBool();
        int size[2] = {0, 0};
        const char *const kSizeFields[] = {"width", "height"};
        for (int i = 0; i < 2; ++i) {
            const QJsonValue v = body.value(QLatin1String(kSizeFields[i]));
            // With reset, width and height must be absent; without it, both must be whole numbers
            // from 1 to kMaxScreenValue. Example: {"width":1080,"height":2400} gives size {1080,
            // 2400}, and {"reset":true} leaves size {0, 0}.
            if (original ? !v.isUndefined() : !isWholeIn(v, 1, kMaxScreenValue))
                return ApiReply::error(400,
                                       original ? QStringLiteral("%1 goes with no reset").arg(kSizeFields[i])
                                                : QStringLiteral("%1 must be a whole number from 1 to %2")
                                                      .arg(kSizeFields[i])
                                                      .arg(kMaxScreenValue),
                                       QLatin1String(kSizeFields[i]));
            size[i] = v.toInt();
        }
        const QJsonValue density = body.value(QStringLiteral("density"));
        if (original && !density.isUndefined())
            return ApiReply::error(400, QStringLiteral("a reset leaves the density alone: give density with a size"),
                                   QStringLiteral("density"));
        if (!density.isUndefined() && !isWholeIn(density, 1, kMaxScreenValue))
            return ApiReply::error(400,
                                   QStringLiteral("density must be a whole number from 1 to %1").arg(kMaxScreenValue),
                                   QStringLiteral("density"));
        // An absent density reaches resolutionCommands() as 0 through toInt().
        commands = DeviceListViewModelBridge::resolutionCommands(size[0], size[1], original, density.toInt());
    }
    // Text distribution: the window's modes over one input, each phone its own piece.
    int textMode = -1;
    QString textInput;
    QString separator;
    int column = -1;
    if (kind == QLatin1String("text-distribute")) {
        // In TextDistributeViewModel::Mode order.
        static const QStringList kModes{QStringLiteral("lines"), QStringLiteral("paragraphs"),
                                        QStringLiteral("numbered")};
        const QJsonValue mode = body.value(QStringLiteral("mode"));
        // No mode means lines, and an unknown name gives indexOf -1, which is refused. textMode
        // stays -1 for every other kind, and later code takes textMode >= 0 as the mark of a text
        // distribution.
        textMode = mode.isUndefined() ? int(TextDistributeViewModel::SingleLine) : kModes.indexOf(mode.toString());
        if (textMode < 0)
            return ApiReply::error(400, QStringLiteral("mode must be one of %1").arg(kModes.join(QStringLiteral(", "))),
                                   QStringLiteral("mode"));
        const QJsonValue text = body.value(QStringLiteral("text"));
        textInput = text.toString();
        // The limit applies to the raw input, and text of only whitespace is refused.
        if (!text.isString() || textInput.trimmed().isEmpty() || textInput.size() > kMaxDistributedChars)
            return ApiReply::error(
                400, QStringLiteral("text must be a text of 1 to %1 characters").arg(kMaxDistributedChars),
                QStringLiteral("text"));
        const QJsonValue sep = body.value(QStringLiteral("separator"));
        const QJsonValue col = body.value(QStringLiteral("column"));
        // A separator is only allowed in the lines mode. An empty separator string is accepted
        // here.
        if (!sep.isUndefined() && (!sep.isString() || textMode != TextDistributeViewModel::SingleLine))
            return ApiReply::error(400, QStringLiteral("separator must be a text, for the lines mode"),
                                   QStringLiteral("separator"));
        separator = sep.toString();
        if (!col.isUndefined()) {
            if (textMode != TextDistributeViewModel::SingleLine ||
                !isWholeIn(col, 1, TextDistributeViewModel::kColumns))
                return ApiReply::error(
                    400,
                    QStringLiteral("column must be 1 to %1, for the lines mode").arg(TextDistributeViewModel::kColumns),
                    QStringLiteral("column"));
            if (separator.isEmpty())
                return ApiReply::error(400, QStringLiteral("a column needs a separator that is not empty"),
                                       QStringLiteral("separator"));
            // Turned into a 0-based index: column 2 becomes 1.
            column = col.toInt() - 1;
        }
        // The pieces are worked out here only to check them. distributeText() plans the job again
        // from the same input.
        QStringList pieces;
        if (textMode == TextDistributeViewModel::Numbered) {
            for (const TextDistributeViewModel::Message &m : TextDistributeViewModel::numberedMessages(textInput))
                pieces << m.text;
        } else {
            pieces = textMode == TextDistributeViewModel::Paragraph
                         ? TextDistributeViewModel::paragraphs(textInput)
                         : TextDistributeViewModel::lineTexts(textInput, separator, column);
        }
        if (pieces.isEmpty())
            return ApiReply::error(
                400,
                textMode == TextDistributeViewModel::Numbered
                    ? QStringLiteral("text holds no message: each opens with #, a number and a space")
                    : QStringLiteral("text holds no paragraph: each opens with ##"),
                QStringLiteral("text"));
        // Each phone's piece must fit within kMaxTextChars, the same limit the input route puts on
        // typed text.
        for (const QString &piece : pieces) {
            if (piece.size() > kMaxTextChars)
                return ApiReply::error(400, QStringLiteral("a phone's text is over %1 characters").arg(kMaxTextChars),
                                       QStringLiteral("text"));
        }
    }
    QString package;
    // Every app- kind needs a package name as Android allows it, and it is checked before the
    // targets.
    if (kind.startsWith(QLatin1String("app-"))) {
        package = body.value(QStringLiteral("package")).toString();
        if (!AppManagerBridge::isValidPackageName(package))
            return ApiReply::error(400, QStringLiteral("package must be a package name"), QStringLiteral("package"));
    }
    int actionId = 0;
    if (kind == QLatin1String("action") || kind == QLatin1String("reboot")) {
        // The reboot kind is the reboot action under its own name; the action kind reads the
        // action name from the body.
        const QString action = kind == QLatin1String("reboot") ? kind : body.value(QStringLiteral("action")).toString();
        actionId = actionIds().value(action);
        if (!actionId)
            return ApiReply::error(400,
                                   QStringLiteral("action must be one of %1")
                                       .arg(QStringList(actionIds().keys()).join(QStringLiteral(", "))),
                                   QStringLiteral("action"));
    }
    // Files: a path on this PC, or {"name", "data" (Base64)} carried in the request.
    QStringList files;
    // Created on the first upload only, and shared so m_uploads can keep it alive after this
    // function returns. On any early return before then, the last holder goes away and
    // QTemporaryDir removes the folder along with whatever was written into it.
    std::shared_ptr<QTemporaryDir> uploads;
    if (kind == QLatin1String("push") || kind == QLatin1String("install")) {
        const QJsonValue list = body.value(QStringLiteral("files"));
        if (!list.isArray() || list.toArray().isEmpty())
            return ApiReply::error(400, QStringLiteral("files must be a list of paths or uploads"),
                                   QStringLiteral("files"));
        for (const QJsonValue &f : list.toArray()) {
            if (f.isString()) {
                const QFileInfo info(f.toString());
                if (!info.isAbsolute() || !info.isFile() || !info.isReadable())
                    return ApiReply::error(400, QStringLiteral("no readable file at %1").arg(f.toString()),
                                           QStringLiteral("files"));
                // Paths are passed on as file URLs, the same form the uploads take below.
                files << QUrl::fromLocalFile(info.absoluteFilePath()).toString();
                continue;
            }
            const QJsonObject upload = f.toObject();
            const QString name = upload.value(QStringLiteral("name")).toString();
            if (!isPlainFileName(name))
                return ApiReply::error(
                    400, QStringLiteral("an uploaded file's name must be a plain file name: %1").arg(name.left(80)),
                    QStringLiteral("files.name"));
            const QByteArray data =
                QByteArray::fromBase64Encoding(upload.value(QStringLiteral("data")).toString().toLatin1(),
                                               QByteArray::AbortOnBase64DecodingErrors)
                    .decoded;
            // Strict decoding gives empty data on any Base64 error, so empty data from non-empty
            // text means a bad encoding. An empty text is allowed and makes an empty file.
            if (!upload.value(QStringLiteral("data")).isString() ||
                (data.isEmpty() && !upload.value(QStringLiteral("data")).toString().isEmpty()))
                return ApiReply::error(400, QStringLiteral("an uploaded file's data must be Base64"),
                                       QStringLiteral("files.data"));
            // An oversize upload is refused with 413, not 400.
            if (data.size() > kMaxUploadBytes)
                return ApiReply::error(413, QStringLiteral("an uploaded file is over %1 bytes").arg(kMaxUploadBytes),
                                       QStringLiteral("files.data"));
            if (!uploads) {
                uploads = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/varel-upload-XXXXXX"));
                if (!uploads->isValid())
                    return ApiReply::error(500, QStringLiteral("no folder for the uploads"));
            }
            const QString local = uploads->filePath(name);
            QFile out(local);
            // The same name twice in one request finds the file already there and is refused with
            // 400. A failed open or a short write gives 500.
            if (QFileInfo::exists(local) || !out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
                return ApiReply::error(QFileInfo::exists(local) ? 400 : 500,
                                       QStringLiteral("cannot keep the upload %1").arg(name),
                                       QStringLiteral("files.name"));
            files << QUrl::fromLocalFile(local).toString();
        }
    }
    QString folder;
    // With no folder in the body, push falls back to the push path setting. Either way the folder
    // must start with '/'.
    if (kind == QLatin1String("push")) {
        folder = body.value(QStringLiteral("folder")).toString();
        if (folder.isEmpty())
            folder = config::value<QString>(config::Key::PushFilePath);
        if (!folder.startsWith(QLatin1Char('/')))
            return ApiReply::error(400, QStringLiteral("folder must be an absolute path on the phone"),
                                   QStringLiteral("folder"));
    }

    // Collect logs: into a new folder of the run under `folder` on this PC (absent: the log folder setting).
    QString logRoot;
    if (kind == QLatin1String("collect-logs")) {
        logRoot = body.value(QStringLiteral("folder")).toString();
        if (!logRoot.isEmpty() && !QFileInfo(logRoot).isAbsolute())
            return ApiReply::error(400, QStringLiteral("folder must be an absolute path on this PC"),
                                   QStringLiteral("folder"));
        const QJsonValue bug = body.value(QStringLiteral("bugReport"));
        if (!bug.isUndefined() && !bug.isBool())
            return ApiReply::error(400, QStringLiteral("bugReport must be true or false"), QStringLiteral("bugReport"));
    }

    // Text distribution counts every phone of the targets, connected or not, so the pieces stay in line.
    const QStringList serials = resolveTargets(body.value(QStringLiteral("targets")), &problem, textMode >= 0);
    // resolveTargets() has already set problem whenever it returns no serials.
    if (serials.isEmpty())
        return problem;

    // The recording kinds hand the targets to the recording manager, which builds its own job; a
    // null job means it made none.
    if (kind == QLatin1String("record-start") || kind == QLatin1String("record-stop")) {
        recording::RecordingManager *recordings = backend::recordings();
        operations::Job *job =
            kind == QLatin1String("record-start") ? recordings->start(serials) : recordings->stop(serials);
        if (!job)
            return ApiReply::error(500, QStringLiteral("the console made no job for this request"));
        return ApiReply::json(202, jobJson(job, true));
    }
    // Text distribution builds its own units and reply, so it returns here.
    if (textMode >= 0)
        return distributeText(serials, textMode, textInput, separator, column);
    if (kind == QLatin1String("collect-logs")) {
        const logs::Collection run = logs::collectLogs(backend::operations(), serials, logRoot,
                                                       body.value(QStringLiteral("bugReport")).toBool());
        if (!run.job)
            return ApiReply::error(500, run.error);
        QJsonObject reply = jobJson(run.job, true);
        // The run's new folder is added to the reply, next to the job.
        reply.insert(QStringLiteral("folder"), run.folder);
        return ApiReply::json(202, reply);
    }

    AdbCommandBridge *service = backend::adbCommandBridge();
    operations::Job *job = nullptr;
    if (!commands.isEmpty()) {
        // Each phone runs its commands in order, the phones side by side.
        QVector<operations::Unit> units;
        // With one command, each phone gets a unit with that command's steps. With several, each
        // phone gets a single unit whose steps are every command's steps in list order. Example: 2
        // commands on 3 phones give 3 units, each with both commands' steps.
        if (commands.size() == 1) {
            units = operations::commandUnits(serials, commands.first());
        } else {
            for (const QString &serial : serials) {
                operations::Unit unit;
                unit.serial = serial;
                for (const QStringList &args : commands)
                    unit.steps << operations::commandUnits({serial}, args).first().steps;
                units << unit;
            }
        }
        // Started at once. The 202 reply describes the job as it stands just after start().
        job = service->createJob(kind, QString::fromLatin1(kTag), units, true);
        job->start();
    } else if (!files.isEmpty()) {
        operations::PushPlan plan;
        plan.files = files;
        plan.folder = folder;
        // install installs every pushed file; push installs none.
        plan.install = kind == QLatin1String("install") ? operations::PushPlan::Every : operations::PushPlan::Never;
        job = service->createJob(kind, QString::fromLatin1(kTag), operations::pushUnits(serials, plan), true);
        job->start();
    } else if (!package.isEmpty()) {
        // The application manager starts its job without returning it, so the job is caught as it
        // is announced.
        job = captureJob([&] {
            if (kind == QLatin1String("app-launch"))
                m_apps->launchApp(serials, package);
            else if (kind == QLatin1String("app-stop"))
                m_apps->stopApp(serials, package);
            else if (kind == QLatin1String("app-clear"))
                m_apps->clearData(serials, package);
            else
                m_apps->uninstallApp(serials, package);
        });
    } else if (actionId) {
        job = captureJob([&] { m_actions->performAction(actionId, serials); });
    }
    if (!job)
        return ApiReply::error(500, QStringLiteral("the console made no job for this request"));
    // The upload folder is kept until the job's finished signal releases it in watchJob().
    if (uploads)
        m_uploads.insert(job->id(), uploads);
    return ApiReply::json(202, jobJson(job, true));
}

ApiReply ApiService::distributeText(const QStringList &serials, int mode, const QString &input,
                                    const QString &separator, int column)
{
    // The text-distribution window's order: the targets by their number in the grid.
    QList<QmlDevice *> ordered;
    // Serials that are no longer in the model are dropped. stable_sort keeps the target order
    // among phones with equal numbers.
    for (const QString &serial : serials) {
        if (QmlDevice *d = backend::sharedModel()->getBySerial(serial))
            ordered << d;
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const QmlDevice *a, const QmlDevice *b) { return a->number() < b->number(); });
    const TextDistributeViewModel::Plan plan =
        TextDistributeViewModel::plan(mode, input, separator, column, ordered, [&ordered](int number) {
            const auto it = std::find_if(ordered.cbegin(), ordered.cend(),
                                         [number](const QmlDevice *d) { return d->number() == number; });
            return it == ordered.cend() ? nullptr : *it;
        });
    QVector<operations::Unit> units;
    QJsonArray skipped;
    for (const TextDistributeViewModel::Assignment &a : plan.assignments) {
        // Reasons are tested in this order: no phone for the number, phone not connected, empty
        // text. A skipped assignment is reported with its number and, when there is a phone, its
        // id.
        const char *reason = !a.device             ? "missing"
                             : !isOnline(a.device) ? "offline"
                             : a.text.isEmpty()    ? "empty"
                                                   : nullptr;
        if (reason) {
            skipped.append(QJsonObject{{QStringLiteral("number"), a.number},
                                       {QStringLiteral("id"), a.device ? QJsonValue(a.device->serial()) : QJsonValue()},
                                       {QStringLiteral("reason"), QLatin1String(reason)}});
            continue;
        }
        // Two messages for one number: both typed, in order, in that phone's one row.
        const operations::Unit unit =
            operations::commandUnits({a.device->serial()}, TextSender::broadcastArguments(a.text)).first();
        // Example: in numbered mode, "#3 hi" and "#3 bye" both go to phone 3, and the second
        // unit's steps are appended to the first, giving one unit with two steps.
        const auto same = std::find_if(units.begin(), units.end(),
                                       [&unit](const operations::Unit &u) { return u.serial == unit.serial; });
        if (same == units.end())
            units << unit;
        else
            same->steps << unit.steps;
    }
    // Every assignment may have been skipped; then no job is made and the reply is 400.
    if (units.isEmpty())
        return ApiReply::error(400, QStringLiteral("no connected phone among the targets gets a text"),
                               QStringLiteral("targets"));
    operations::Job *job = backend::adbCommandBridge()->createJob(QStringLiteral("text-distribute"),
                                                                  QString::fromLatin1(kTag), units, true);
    job->start();
    QJsonObject reply = jobJson(job, true);
    // found and unsent are passed on as the plan counted them.
    reply.insert(QStringLiteral("found"), plan.found);
    reply.insert(QStringLiteral("unsent"), plan.unsent);
    reply.insert(QStringLiteral("skipped"), skipped);
    return ApiReply::json(202, reply);
}

ApiReply ApiService::listJobs() const
{
    QJsonArray out;
    for (const operations::Job *job : backend::operations()->jobs())
        out.append(jobJson(job, false));
    return ApiReply::json(200, {{QStringLiteral("jobs"), out}});
}

ApiReply ApiService::oneJob(const QString &id) const
{
    const operations::Job *job = backend::operations()->job(id);
    if (!job)
        return ApiReply::error(404, QStringLiteral("no such job: %1").arg(id), QStringLiteral("id"));
    return ApiReply::json(200, jobJson(job, true));
}

ApiReply ApiService::cancelJob(const QString &id)
{
    operations::Job *job = backend::operations()->job(id);
    if (!job)
        return ApiReply::error(404, QStringLiteral("no such job: %1").arg(id), QStringLiteral("id"));
    // A job that is not running is returned as it is, so cancelling a finished job is not an
    // error.
    if (job->running())
        job->cancel();
    return ApiReply::json(200, jobJson(job, true));
}

// Cancels every running job and returns their ids, in the order jobs() lists them.
QStringList ApiService::cancelRunningJobs()
{
    QStringList ids;
    for (operations::Job *job : backend::operations()->jobs()) {
        if (job->running()) {
            ids << job->id();
            job->cancel();
        }
    }
    return ids;
}

// Targets are resolved before the manager is checked, so bad targets still answer 400 or 404 on a
// console that does not mirror. Each phone gets its own start or stop call, and the 202 reply
// lists the phones, not the outcome.
ApiReply ApiService::mirror(const QJsonObject &body, bool start)
{
    ApiReply problem;
    const QStringList serials = resolveTargets(body.value(QStringLiteral("targets")), &problem);
    if (serials.isEmpty())
        return problem;
    MirrorManager *manager = backend::mirrorManager();
    if (!manager)
        return ApiReply::error(503, QStringLiteral("this console does not mirror"));
    for (const QString &serial : serials) {
        if (start)
            manager->startMirror(serial, true);
        else
            manager->stopMirror(serial);
    }
    return ApiReply::json(202, {{QStringLiteral("phones"), QJsonArray::fromStringList(serials)}});
}

ApiReply ApiService::input(const QJsonObject &body)
{
    const QString action = body.value(QStringLiteral("action")).toString();
    // Accepts a JSON number that is whole and not negative. toInt(-1) makes a missing or
    // non-numeric value fail. Example: 12.0 passes as 12, while 12.5 and -1 fail.
    auto coordinate = [&body](const char *name, int *out) {
        const QJsonValue v = body.value(QLatin1String(name));
        *out = v.toInt(-1);
        return v.isDouble() && *out >= 0 && v.toDouble() == *out;
    };
    // Builds the adb arguments. A tap becomes shell input tap x y; a swipe adds x2, y2 and a
    // duration in ms, 300 by default. Example: a swipe from (10,20) to (300,400) gives shell input
    // swipe 10 20 300 400 300.
    QStringList args{QStringLiteral("shell"), QStringLiteral("input")};
    int x = 0, y = 0, x2 = 0, y2 = 0;
    if (action == QLatin1String("tap") || action == QLatin1String("swipe")) {
        if (!coordinate("x", &x))
            return ApiReply::error(400, QStringLiteral("x must be a whole number of pixels"), QStringLiteral("x"));
        if (!coordinate("y", &y))
            return ApiReply::error(400, QStringLiteral("y must be a whole number of pixels"), QStringLiteral("y"));
        args << action << QString::number(x) << QString::number(y);
        if (action == QLatin1String("swipe")) {
            if (!coordinate("x2", &x2))
                return ApiReply::error(400, QStringLiteral("x2 must be a whole number of pixels"),
                                       QStringLiteral("x2"));
            if (!coordinate("y2", &y2))
                return ApiReply::error(400, QStringLiteral("y2 must be a whole number of pixels"),
                                       QStringLiteral("y2"));
            int duration = 300;
            // durationMs, when given, must be a whole number from 0 to 60000.
            if (body.contains(QStringLiteral("durationMs")) &&
                (!coordinate("durationMs", &duration) || duration > 60000))
                return ApiReply::error(400, QStringLiteral("durationMs must be 0 to 60000"),
                                       QStringLiteral("durationMs"));
            args << QString::number(x2) << QString::number(y2) << QString::number(duration);
        }
    } else if (action == QLatin1String("key")) {
        // Either a KEYCODE_ name of capitals, digits and underscores, or a number of one to three
        // digits. No other key text reaches the phone's shell.
        static const QRegularExpression kKey(QStringLiteral("^(KEYCODE_[A-Z0-9_]+|[0-9]{1,3})$"));
        const QString key = body.value(QStringLiteral("key")).toString();
        if (!kKey.match(key).hasMatch())
            return ApiReply::error(400, QStringLiteral("key must be a key code (KEYCODE_HOME or a number)"),
                                   QStringLiteral("key"));
        args << QStringLiteral("keyevent") << key;
    } else if (action == QLatin1String("text")) {
        const QString text = body.value(QStringLiteral("text")).toString();
        // An empty text is refused, as is one longer than kMaxTextChars.
        if (text.isEmpty() || text.size() > kMaxTextChars)
            return ApiReply::error(400, QStringLiteral("text must be 1 to %1 characters").arg(kMaxTextChars),
                                   QStringLiteral("text"));
        // The text goes as data (Base64) to the companion's input method, never as phone shell syntax.
        args = TextSender::broadcastArguments(text);
    } else {
        return ApiReply::error(400, QStringLiteral("action must be tap, swipe, key or text"), QStringLiteral("action"));
    }
    // Targets are resolved only after the action's own fields have passed.
    ApiReply problem;
    const QStringList serials = resolveTargets(body.value(QStringLiteral("targets")), &problem);
    if (serials.isEmpty())
        return problem;
    // One unit per phone, all running the same arguments, started at once.
    operations::Job *job = backend::adbCommandBridge()->createJob(QStringLiteral("input"), QString::fromLatin1(kTag),
                                                                  operations::commandUnits(serials, args), true);
    job->start();
    return ApiReply::json(202, jobJson(job, true));
}

void ApiService::screen(const QString &id, const Respond &respond)
{
    QmlDevice *d = phoneById(id);
    if (!d) {
        respond(ApiReply::error(404, QStringLiteral("no such phone: %1").arg(id), QStringLiteral("id")));
        return;
    }
    // The decoded picture of a mirrored phone; else the phone's own capture.
    if (auto *renderer = qobject_cast<QmlVideoRenderer *>(d->deviceRendererViewModel())) {
        // The decoded frame is used only while the phone is mirroring and a frame exists. It goes
        // out as reply.image with a PNG content type.
        if (d->deviceState() == QmlDevice::Mirroring) {
            const QImage image = renderer->currentImage();
            if (!image.isNull()) {
                ApiReply reply;
                reply.contentType = "image/png";
                reply.image = image;
                respond(reply);
                return;
            }
        }
    }
    // Without a frame the phone must be connected, starting or mirroring. Otherwise a 409 names
    // its state, e.g. "the phone is offline".
    if (!isOnline(d)) {
        respond(ApiReply::error(409, QStringLiteral("the phone is %1").arg(stateName(d->deviceState())),
                                QStringLiteral("id")));
        return;
    }
    // The capture runs asynchronously with a kScreencapMs limit. respond is copied into the
    // callback and called from there later.
    backend::adbCommandBridge()->runDetached(
        d->serial(), {QStringLiteral("exec-out"), QStringLiteral("screencap"), QStringLiteral("-p")}, kScreencapMs,
        this, [respond](const QByteArray &out, const QByteArray &err, bool success) {
            // The output must begin with the PNG signature. Otherwise a 502 shows the error text
            // or, when there is none, the first 200 bytes of the output.
            if (!success || !out.startsWith("\x89PNG")) {
                respond(
                    ApiReply::error(502, QStringLiteral("the phone gave no picture: %1")
                                             .arg(QString::fromUtf8(err.isEmpty() ? out.left(200) : err).trimmed())));
                return;
            }
            ApiReply reply;
            reply.contentType = "image/png";
            // The phone's PNG bytes go out unchanged as the body.
            reply.body = out;
            respond(reply);
        });
}

} // namespace automation
