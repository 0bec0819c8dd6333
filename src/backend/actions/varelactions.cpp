/*
 * Offers the quick actions as a list model, in a fixed table order, and carries them out on a set
 * of phones. data and actionName read the labels from that table and translate them in the
 * "VarelActions" context. adbArguments builds the adb arguments for the actions that run as
 * commands. performAction sends screenshots out as a signal and wireless adb to the device
 * manager. Every other action becomes a job, and a shared tally collects its per-phone results and
 * reports them when the job finishes.
 */
#include "actions/varelactions.h"

#include "apps/operationtally.h"
#include "discovery/devicemanager.h"
#include "operations/commandunits.h"
#include "operations/job.h"
#include "services.h"
#include "services/adbcommandbridge.h"

#include <QCoreApplication>
#include <QDebug>

#include <memory>

namespace {

struct ActionEntry
{
    int id;
    // A translation source marked by QT_TRANSLATE_NOOP but stored untranslated.
    const char *label;
};

// Display order.
const ActionEntry kActions[] = {
    {VarelActions::QAI_SCREENSHOT, QT_TRANSLATE_NOOP("VarelActions", "Screenshot")},
    {VarelActions::QAI_SCREEN_ON, QT_TRANSLATE_NOOP("VarelActions", "Screen on")},
    {VarelActions::QAI_SCREEN_OFF, QT_TRANSLATE_NOOP("VarelActions", "Screen off")},
    {VarelActions::QAI_POWER_ON, QT_TRANSLATE_NOOP("VarelActions", "Power on")},
    {VarelActions::QAI_POWER_OFF, QT_TRANSLATE_NOOP("VarelActions", "Power off")},
    {VarelActions::QAI_OPEN_WIRELESS_ADB, QT_TRANSLATE_NOOP("VarelActions", "Open wireless adb")},
    {VarelActions::QAI_CLOSE_WIRELESS_ADB, QT_TRANSLATE_NOOP("VarelActions", "Close wireless adb")},
    {VarelActions::QAI_OPEN_AIRPLANE_MODE, QT_TRANSLATE_NOOP("VarelActions", "Open airplane")},
    {VarelActions::QAI_CLOSE_AIRPLANE_MODE, QT_TRANSLATE_NOOP("VarelActions", "Close airplane")},
    {VarelActions::QAI_SHUTDOWN, QT_TRANSLATE_NOOP("VarelActions", "Shutdown")},
    {VarelActions::QAI_REBOOT, QT_TRANSLATE_NOOP("VarelActions", "Reboot")},
};

// Builds the arguments for "shell input keyevent CODE", with the code passed through as text.
QStringList keyevent(const char *code)
{
    return {QStringLiteral("shell"), QStringLiteral("input"), QStringLiteral("keyevent"), QLatin1String(code)};
}

// The setting is written first and the broadcast follows: on gives 1 and "true", off gives 0 and
// "false".
QStringList airplane(bool on)
{
    // One argument: the phone's shell runs both commands in order.
    return {QStringLiteral("shell"), QStringLiteral("settings put global airplane_mode_on %1; am broadcast -a "
                                                    "android.intent.action.AIRPLANE_MODE --ez state %2")
                                         .arg(on ? 1 : 0)
                                         .arg(on ? QStringLiteral("true") : QStringLiteral("false"))};
}

} // namespace

VarelActions::VarelActions(QObject *parent)
    : VarelActions(backend::documentAdbCommandBridge(), backend::deviceManager(), parent)
{
}

VarelActions::VarelActions(AdbCommandBridge *commands, DeviceManager *scanner, QObject *parent)
    : QAbstractListModel(parent)
    , m_commands(commands)
    , m_scanner(scanner)
{
}

int VarelActions::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has children, one row for each table entry.
    return parent.isValid() ? 0 : int(std::size(kActions));
}

QVariant VarelActions::data(const QModelIndex &index, int role) const
{
    // Negative rows fail isValid, and rows past the table fail the rowCount check.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ActionEntry &entry = kActions[index.row()];
    if (role == ActionIdRole)
        return entry.id;
    // Untranslated: a view translates it in the "VarelActions" context, so it follows a language switch.
    if (role == ActionNameRole)
        return QLatin1String(entry.label);
    // DisplayRole returns the label already translated for the current language.
    if (role == Qt::DisplayRole)
        return actionName(entry.id);
    return {};
}

QHash<int, QByteArray> VarelActions::roleNames() const
{
    // These names replace the defaults, so QML sees only actionId and actionName, not display.
    return {{ActionIdRole, "actionId"}, {ActionNameRole, "actionName"}};
}

QList<int> VarelActions::displayOrder()
{
    QList<int> ids;
    for (const ActionEntry &entry : kActions)
        ids << entry.id;
    return ids;
}

// A linear scan of the eleven entries; an unknown id gives an empty string.
QString VarelActions::actionLabel(int actionId)
{
    for (const ActionEntry &entry : kActions) {
        if (entry.id == actionId)
            return QLatin1String(entry.label);
    }
    return {};
}

QString VarelActions::actionName(int actionId) const
{
    const QString label = actionLabel(actionId);
    // An unknown id stays empty rather than being looked up as an empty source text.
    return label.isEmpty() ? label : QCoreApplication::translate("VarelActions", label.toLatin1().constData());
}

QStringList VarelActions::adbArguments(int actionId)
{
    // Screenshot and the two wireless adb actions fall to the default and get nothing, because
    // performAction handles them before asking here.
    switch (actionId) {
    case QAI_SCREEN_ON:
        return keyevent("224");
    case QAI_SCREEN_OFF:
        return keyevent("223");
    case QAI_POWER_ON:
    case QAI_POWER_OFF:
        // The power key toggles: both directions press it once.
        return keyevent("26");
    case QAI_OPEN_AIRPLANE_MODE:
        return airplane(true);
    case QAI_CLOSE_AIRPLANE_MODE:
        return airplane(false);
    case QAI_SHUTDOWN:
        return {QStringLiteral("shell"), QStringLiteral("reboot"), QStringLiteral("-p")};
    case QAI_REBOOT:
        return {QStringLiteral("shell"), QStringLiteral("reboot")};
    default:
        return {};
    }
}

void VarelActions::performAction(int actionId, const QStringList &serials)
{
    // With no phones there is no job and no actionFinished signal.
    if (serials.isEmpty())
        return;
    switch (actionId) {
    case QAI_SCREENSHOT:
        emit screenshotRequested(serials);
        return;
    case QAI_OPEN_WIRELESS_ADB:
        // Switching a phone to Wi-Fi re-lists it: one phone at a time.
        if (m_scanner)
            m_scanner->openWifiAdb(serials.first());
        return;
    case QAI_CLOSE_WIRELESS_ADB:
        // Closing is sent to every listed phone, one call each.
        if (m_scanner) {
            for (const QString &serial : serials)
                m_scanner->closeWifiAdb(serial);
        }
        return;
    default:
        break;
    }
    const QStringList args = adbArguments(actionId);
    // Every id in the table that reaches this point has arguments, so an empty list means an id
    // outside the table.
    if (args.isEmpty()) {
        qWarning().noquote() << "[VarelActions] unknown action" << actionId;
        return;
    }
    // Checked after the unknown-id warning, so a missing command service drops a known action
    // silently.
    if (!m_commands)
        return;
    // Both lambdas share the tally, which lives as long as the job's connections hold it.
    auto tally = std::make_shared<apps::OperationTally>();
    tally->start(actionName(actionId), QString(), serials);
    operations::Job *job =
        m_commands->createJob(QStringLiteral("action"), kTag, operations::commandUnits(serials, args));
    connect(job, &operations::Job::stepFinished, this,
            [job, tally](int unit, const operations::Step &, const QString &, bool success) {
                tally->record(job->unit(unit).serial, success);
            });
    connect(job, &operations::Job::finished, this, [this, tally] {
        // Each outcome from finish becomes its own log line and actionFinished signal.
        for (const apps::OperationOutcome &outcome : tally->finish()) {
            qInfo().noquote() << "[VarelActions]" << outcome.operation << "ok" << outcome.successCount << "skipped"
                              << outcome.skippedCount << "failed" << outcome.failedCount;
            emit actionFinished(outcome.operation, outcome.successCount, outcome.skippedCount, outcome.failedCount);
        }
    });
    // Started only after both connections exist, so no step result can be missed.
    job->start();
}
