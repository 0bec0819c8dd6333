/*
 * Records mirrored phones to files, keeping one Phone entry per serial: its active flag, the
 * Recorder attached to one mirroring session, that session's key and the list of part files. start
 * and stop build an operations job with one local step per phone; each step runs begin or stopOne,
 * and the job's per-phone results are summed into refused and outcome signals. While a recording
 * runs, session signals drive its parts: a lost session closes the part and starts a resume timer,
 * a returning or newly opened window session gets the next numbered part, and a write failure ends
 * the recording with a notice. Each visible change calls touch.
 */
#include "recording/recordingmanager.h"

#include "configtable.h"
#include "mirror/mirrormanager.h"
#include "operations/job.h"
#include "operations/operations.h"
#include "recorder.h"
#include "recording/recordingfiles.h"
#include "session/idevice.h"
#include "session/idevicemanage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QTimer>

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>

namespace recording {

namespace {

qsc::IDeviceManage &sessions()
{
    return qsc::IDeviceManage::getInstance();
}

} // namespace

RecordingManager::RecordingManager(operations::Operations *operations, MirrorManager *mirror, QObject *parent)
    : QObject(parent)
    , m_operations(operations)
    , m_mirror(mirror)
{
    // Connected events may resume a waiting recording or move it to a window; disconnected events
    // close the part of the recorded session.
    connect(&sessions(), &qsc::IDeviceManage::deviceConnected, this,
            [this](bool success, const QString &key) { onSessionConnected(success, key); });
    connect(&sessions(), &qsc::IDeviceManage::deviceDisconnected, this, &RecordingManager::onSessionEnded);
}

// Only active phones are closed; a null error pointer discards the reason of an incomplete file.
RecordingManager::~RecordingManager()
{
    // Files are closed whole when the console quits in order.
    const QStringList serials = m_phones.keys();
    for (const QString &serial : serials) {
        if (m_phones.value(serial).active)
            closePart(serial, nullptr);
    }
}

// Returns untranslated source text so it can be stored in a Phone and translated when shown; only
// the last, catch-all text carries a %1 for the detail.
const char *RecordingManager::failureSource(int averror)
{
    if (averror == AVERROR(ENOSPC))
        return QT_TR_NOOP("磁盘已满");
    if (averror == AVERROR(EACCES) || averror == AVERROR(EPERM) || averror == AVERROR(EROFS))
        return QT_TR_NOOP("文件夹无法写入");
    if (averror == AVERROR(ENOENT))
        return QT_TR_NOOP("文件夹不存在");
    return QT_TR_NOOP("录制文件写入出错（%1）");
}

// Fills %1 only when the translated text still holds it, so the three fixed messages ignore the
// detail.
QString RecordingManager::failureText(int averror, const QString &detail)
{
    const QString text = tr(failureSource(averror));
    return text.contains(QLatin1String("%1")) ? text.arg(detail) : text;
}

operations::Job *RecordingManager::start(const QStringList &serials)
{
    return run(QStringLiteral("record-start"), tr("开始录制"), serials, &RecordingManager::startOne);
}

operations::Job *RecordingManager::stop(const QStringList &serials)
{
    return run(QStringLiteral("record-stop"), tr("停止录制"), serials, &RecordingManager::stopOne);
}

// Builds one unit per serial, numbered 1..n of n, each with a single local step calling the given
// member for that serial. The step's QPointer guard makes a step that runs after this manager is
// destroyed report failure instead of calling into it.
operations::Job *RecordingManager::run(
    const QString &kind, const QString &action, const QStringList &serials,
    void (RecordingManager::*one)(const QString &, const std::function<void(const QString &, bool)> &))
{
    QVector<operations::Unit> units;
    for (const QString &serial : serials) {
        operations::Step step;
        step.label = action;
        step.local = [guard = QPointer<RecordingManager>(this), one](const QString &s,
                                                                     const operations::Step::Done &done) {
            if (!guard)
                return done(tr("录制已不可用"), false);
            (guard.data()->*one)(s, done);
        };
        units.append({serial, {step}, int(units.size()) + 1, int(serials.size())});
    }
    operations::Job *job = m_operations->create(kind, units, m_operations->parallelLane());
    // Shared counters outlive this call for both handlers. Example: three phones with one failing
    // give refused once, then outcome(action, 2, 1, "<serial>: <text>").
    auto failures = std::make_shared<QStringList>();
    auto succeeded = std::make_shared<int>(0);
    connect(job, &operations::Job::phoneFinished, this,
            [this, failures, succeeded](const QString &serial, bool success, const QString &text) {
                if (success) {
                    ++*succeeded;
                    return;
                }
                *failures << serial + QStringLiteral(": ") + text;
                emit refused(serial, text);
            });
    connect(job, &operations::Job::finished, this, [this, action, failures, succeeded] {
        emit outcome(action, *succeeded, int(failures->size()), failures->join(QLatin1Char('\n')));
    });
    job->start();
    return job;
}

QObject *RecordingManager::startRecording(const QStringList &serials)
{
    return start(serials);
}

QObject *RecordingManager::stopRecording(const QStringList &serials)
{
    return stop(serials);
}

operations::Job *RecordingManager::startInWindow(const QString &serial)
{
    return run(QStringLiteral("record-start"), tr("开始录制"), {serial}, &RecordingManager::startWindowOne);
}

QObject *RecordingManager::toggle(const QString &serial)
{
    // Chooses by the state at call time; stopping a phone that is no longer recording still
    // reports success in stopOne.
    return isRecording(serial) ? stop({serial}) : start({serial});
}

QObject *RecordingManager::toggleInWindow(const QString &serial)
{
    return isRecording(serial) ? stop({serial}) : startInWindow(serial);
}

// Empty unless active with a recorder: a phone waiting for its session has no recorder, since
// closePart took it.
QString RecordingManager::recordedSession(const QString &serial) const
{
    const Phone phone = m_phones.value(serial);
    return phone.active && phone.recorder ? phone.key : QString();
}

// The window's session is used only when asked for, the mirror reports the phone streaming singly
// and that session exists; otherwise the grid session, keyed by the serial itself.
QString RecordingManager::firstSession(const QString &serial, bool inWindow) const
{
    const QString window = MirrorManager::singleKey(serial);
    if (inWindow && m_mirror && m_mirror->isSingleStreaming(serial) && sessions().getDevice(window))
        return window;
    return serial;
}

bool RecordingManager::isRecording(const QString &serial) const
{
    return m_phones.value(serial).active;
}

bool RecordingManager::isWaiting(const QString &serial) const
{
    const Phone phone = m_phones.value(serial);
    return phone.active && phone.waiting;
}

// Milliseconds since the epoch for the interface; 0 when not recording.
double RecordingManager::startedAt(const QString &serial) const
{
    const Phone phone = m_phones.value(serial);
    return phone.active ? double(phone.started.toMSecsSinceEpoch()) : 0.0;
}

// The notice outlives the recording until cleared, and is translated when read from the stored
// source text.
QString RecordingManager::endNotice(const QString &serial) const
{
    const Phone phone = m_phones.value(serial);
    if (!phone.noticeSource)
        return QString();
    const QString text = tr(phone.noticeSource);
    return text.contains(QLatin1String("%1")) ? text.arg(phone.noticeArg) : text;
}

void RecordingManager::clearEndNotice(const QString &serial)
{
    auto it = m_phones.find(serial);
    if (it == m_phones.end() || !it->noticeSource)
        return;
    it->noticeSource = nullptr;
    touch();
}

QStringList RecordingManager::files(const QString &serial) const
{
    return m_phones.value(serial).files;
}

// Sorted so callers see a stable order whatever the map's own order.
QStringList RecordingManager::recordingSerials() const
{
    QStringList serials;
    for (auto it = m_phones.cbegin(); it != m_phones.cend(); ++it) {
        if (it->active)
            serials << it.key();
    }
    serials.sort();
    return serials;
}

QString RecordingManager::folder() const
{
    return recording::folder();
}

// The revision lets the interface tell one change from the next even when no single value it reads
// differs.
void RecordingManager::touch()
{
    ++m_revision;
    emit changed();
}

void RecordingManager::startOne(const QString &serial, const std::function<void(const QString &, bool)> &done)
{
    begin(serial, false, done);
}

void RecordingManager::startWindowOne(const QString &serial, const std::function<void(const QString &, bool)> &done)
{
    begin(serial, true, done);
}

// Already recording counts as success. The phone must be mirrored with its grid session present
// even when the window is wanted. The entry restarts at part 0 with no files, and the file format
// is read from the settings now, so later parts keep this suffix even if the setting changes. On
// failure the entry exists but stays inactive with no files.
void RecordingManager::begin(const QString &serial, bool inWindow,
                             const std::function<void(const QString &, bool)> &done)
{
    if (isRecording(serial))
        return done(tr("已在录制"), true);
    if (!m_mirror || !m_mirror->isMirroring(serial) || !sessions().getDevice(serial))
        return done(tr("未在投屏，无法录制"), false);
    const QString folder = recording::folder();
    if (!QDir().mkpath(folder))
        return done(tr("无法创建录制文件夹 %1").arg(QDir::toNativeSeparators(folder)), false);

    Phone &phone = m_phones[serial];
    phone.started = QDateTime::currentDateTime();
    phone.part = 0;
    phone.files.clear();
    phone.noticeSource = nullptr;
    phone.inWindow = inWindow;
    phone.suffix =
        qsc::Recorder::suffix(qsc::Recorder::formatFromName(config::read(config::Key::RecordFileFormat).toString()));
    QString error;
    if (!attachPart(serial, firstSession(serial, inWindow), &error)) {
        phone.files.clear();
        return done(error, false);
    }
    phone.active = true;
    phone.waiting = false;
    // A recorded phone keeps its grid quality out of view.
    m_mirror->setInUse(serial, true);
    qInfo().noquote() << "[record] started" << serial << "->" << phone.files.constLast();
    emit recordingStarted(serial, phone.files.constLast());
    touch();
    done(QDir::toNativeSeparators(phone.files.constLast()), true);
}

// The file list is copied before end; closePart runs first, so end's own closePart finds no
// recorder. An incomplete part makes the step fail with its reason, yet the recording still ends.
void RecordingManager::stopOne(const QString &serial, const std::function<void(const QString &, bool)> &done)
{
    if (!isRecording(serial))
        return done(tr("未在录制"), true);
    QString error;
    const bool whole = closePart(serial, &error);
    const QStringList files = m_phones.value(serial).files;
    end(serial, true, nullptr);
    QStringList shown;
    for (const QString &file : files)
        shown << QDir::toNativeSeparators(file);
    if (!whole)
        return done(error, false);
    done(shown.join(QLatin1Char('\n')), true);
}

// Opens part phone.part + 1 on the given session key; phone fields change only after the recorder
// opens, so a failure leaves part, files and key as they were. The format follows the stored
// suffix: anything but the Matroska suffix is written as MP4. Audio is enabled only when the
// session carries it.
bool RecordingManager::attachPart(const QString &serial, const QString &key, QString *error)
{
    Phone &phone = m_phones[serial];
    QPointer<qsc::IDevice> device = sessions().getDevice(key);
    if (!device) {
        *error = tr("未在投屏，无法录制");
        return false;
    }
    const QString folder = recording::folder();
    QDir().mkpath(folder);
    const int part = phone.part + 1;
    const QString path = QDir(folder).filePath(fileName(serial, phone.started, part, phone.suffix));
    const qsc::Recorder::Format format = phone.suffix == qsc::Recorder::suffix(qsc::Recorder::Format::Matroska)
                                             ? qsc::Recorder::Format::Matroska
                                             : qsc::Recorder::Format::Mp4;
    auto recorder = std::make_shared<qsc::Recorder>(path, format);
    if (device->carriesAudio())
        recorder->enableAudio();
    if (!recorder->open()) {
        *error = tr("无法写入 %1：%2")
                     .arg(QDir::toNativeSeparators(path), failureText(recorder->errorCode(), recorder->error()));
        qWarning().noquote() << "[record]" << serial << "cannot write" << path << ":" << recorder->error();
        return false;
    }
    // The raw pointer identifies this part in onWriteFailed, which ignores reports from a recorder
    // that is no longer the phone's current one.
    const qsc::Recorder *raw = recorder.get();
    // Queued: the demuxer thread reports, this thread ends the recording.
    connect(
        raw, &qsc::Recorder::failed, this,
        [this, serial, raw](int averror, const QString &detail) { onWriteFailed(serial, raw, averror, detail); },
        Qt::QueuedConnection);
    phone.part = part;
    phone.files << path;
    phone.recorder = recorder;
    phone.key = key;
    device->setRecorder(recorder);
    return true;
}

// True when no recorder is attached. The recorder is detached from its session before it is
// finished. A file that never started (no key frame received) is taken off the list as empty; a
// started but incomplete file stays listed, and either way the reason goes to error when given.
bool RecordingManager::closePart(const QString &serial, QString *error)
{
    auto it = m_phones.find(serial);
    if (it == m_phones.end() || !it->recorder)
        return true;
    std::shared_ptr<qsc::Recorder> recorder = std::move(it->recorder);
    if (QPointer<qsc::IDevice> device = sessions().getDevice(it->key))
        device->setRecorder(nullptr);
    const bool whole = recorder->finish();
    if (!whole) {
        const QString why = recorder->started() ? failureText(recorder->errorCode(), recorder->error())
                                                : tr("尚未收到关键帧，文件为空");
        qWarning().noquote() << "[record]" << serial << recorder->path() << "incomplete:" << why;
        if (!recorder->started())
            it->files.removeAll(recorder->path());
        if (error)
            *error = why;
    }
    return whole;
}

// The reason for the log and the signal is translated now with %1 replaced; the untranslated
// source is kept for endNotice, and only when the user did not ask for the end. The phone's grid
// quality is released and the resume timer dropped.
void RecordingManager::end(const QString &serial, bool byUser, const char *source, const QString &arg)
{
    const QString reason = source ? QString(tr(source)).replace(QLatin1String("%1"), arg) : QString();
    auto it = m_phones.find(serial);
    if (it == m_phones.end() || !it->active)
        return;
    closePart(serial, nullptr);
    it = m_phones.find(serial);
    it->active = false;
    it->waiting = false;
    if (it->resumeWait) {
        // Deleted later because end can run from this timer's own timeout.
        it->resumeWait->deleteLater();
        it->resumeWait = nullptr;
    }
    it->noticeSource = byUser ? nullptr : source;
    it->noticeArg = arg;
    if (m_mirror)
        m_mirror->setInUse(serial, false);
    if (byUser)
        qInfo().noquote() << "[record] stopped" << serial << ":" << it->files.join(QStringLiteral(", "));
    else
        qWarning().noquote() << "[record] recording of" << serial << "ended:" << reason
                             << "; files:" << it->files.join(QStringLiteral(", "));
    emit recordingEnded(serial, byUser, reason);
    touch();
}

// A part that cannot be opened ends the whole recording, with the error as the notice's argument.
bool RecordingManager::continueIn(const QString &serial, const QString &key)
{
    QString error;
    if (attachPart(serial, key, &error))
        return true;
    end(serial, false, QT_TR_NOOP("新的录制文件无法写入：%1"), error);
    return false;
}

// Maps a window key back to its serial. Only the session currently recorded matters; the end of
// another session, or one while already waiting, is ignored.
void RecordingManager::onSessionEnded(const QString &key)
{
    const QString window = MirrorManager::serialOfSingleKey(key);
    const QString serial = window.isEmpty() ? key : window;
    auto it = m_phones.find(serial);
    if (it == m_phones.end() || !it->active || it->waiting || it->key != key)
        return;
    closePart(serial, nullptr);
    // The window closed: the grid's stream goes on at once.
    if (!window.isEmpty() && sessions().getDevice(serial)) {
        if (!continueIn(serial, serial))
            return;
        qInfo().noquote() << "[record] window of" << serial << "closed; recording its grid stream to"
                          << m_phones.value(serial).files.constLast();
        touch();
        return;
    }
    // Otherwise the recording waits: the timer, created once per phone and restarted on each loss,
    // ends it with a notice if no session returns within m_resumeWaitMs.
    it = m_phones.find(serial);
    it->waiting = true;
    if (!it->resumeWait) {
        it->resumeWait = new QTimer(this);
        it->resumeWait->setSingleShot(true);
        connect(it->resumeWait, &QTimer::timeout, this,
                [this, serial] { end(serial, false, QT_TR_NOOP("投屏已结束且未恢复")); });
    }
    it->resumeWait->start(m_resumeWaitMs);
    qInfo().noquote() << "[record] session of" << key << "ended; the recording goes on in a new file when it returns";
    touch();
}

// Two cases continue in the connecting session: a waiting phone whose session came back, and a
// phone started from its window that is still recording its grid key when the window session
// opens.
void RecordingManager::onSessionConnected(bool success, const QString &key)
{
    const QString window = MirrorManager::serialOfSingleKey(key);
    const QString serial = window.isEmpty() ? key : window;
    auto it = m_phones.find(serial);
    if (!success || it == m_phones.end() || !it->active)
        return;
    // A recording asked from the window moves to the window's stream when it
    // comes (it was opened after, or again).
    const bool toWindow = !it->waiting && !window.isEmpty() && it->inWindow && it->key == serial;
    if (!it->waiting && !toWindow)
        return;
    if (toWindow)
        closePart(serial, nullptr);
    else
        it->resumeWait->stop();
    if (!continueIn(serial, key))
        return;
    it = m_phones.find(serial);
    it->waiting = false;
    qInfo().noquote() << "[record] session of" << key << (toWindow ? "opened" : "is back") << ", recording to"
                      << it->files.constLast();
    touch();
}

// Queued reports can arrive after the part was replaced or closed; only the current recorder's
// failure ends the recording.
void RecordingManager::onWriteFailed(const QString &serial, const qsc::Recorder *recorder, int averror,
                                     const QString &detail)
{
    auto it = m_phones.find(serial);
    if (it == m_phones.end() || it->recorder.get() != recorder)
        return;
    end(serial, false, failureSource(averror), detail);
}

} // namespace recording
