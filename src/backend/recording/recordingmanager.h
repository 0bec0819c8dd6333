// Records phones' screens: each recorded phone's grid session hands its
// packets to a file of its own. Starting and stopping many phones is one job
// of the operations core (serials in, job out, a row per phone), whoever asks:
// the menus, the tool bar, a device window, the automation interface. A
// session that restarts goes on in a new numbered file; a recording that ends
// by anything but the user says why. User-interface thread only.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace operations {
class Job;
class Operations;
} // namespace operations
namespace qsc {
class Recorder;
}
class MirrorManager;
class QTimer;

namespace recording {

class RecordingManager : public QObject
{
    Q_OBJECT
    // Bumped at every change of any phone's recording, for bindings.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    // How long a recording whose session ended waits for the phone's next session.
    static constexpr int kResumeWaitMs = 60000;

    RecordingManager(operations::Operations *operations, MirrorManager *mirror, QObject *parent = nullptr);
    ~RecordingManager() override;

    // One job over the phones, already started; each row says where the file
    // goes or why that phone cannot be recorded.
    operations::Job *start(const QStringList &serials);
    // One job over the phones; each row lists the files its recording made.
    operations::Job *stop(const QStringList &serials);
    // A device window's recording: of the window's own stream (its quality,
    // and the phone's sound when the stream carries it) while the window is
    // open, then of the grid's in the next file.
    operations::Job *startInWindow(const QString &serial);

    Q_INVOKABLE QObject *startRecording(const QStringList &serials);
    Q_INVOKABLE QObject *stopRecording(const QStringList &serials);
    // Stops the phone's recording, or starts one.
    Q_INVOKABLE QObject *toggle(const QString &serial);
    // The same from the phone's device window.
    Q_INVOKABLE QObject *toggleInWindow(const QString &serial);
    // The session the phone's recording writes now ("<serial>|single" for its
    // window's); empty when none.
    QString recordedSession(const QString &serial) const;
    Q_INVOKABLE bool isRecording(const QString &serial) const;
    // Recording, but its session is gone and the next one not yet there.
    Q_INVOKABLE bool isWaiting(const QString &serial) const;
    // When the recording began (ms since the epoch), 0 when none.
    Q_INVOKABLE double startedAt(const QString &serial) const;
    // Why the phone's last recording ended when the user did not end it; empty otherwise.
    Q_INVOKABLE QString endNotice(const QString &serial) const;
    Q_INVOKABLE void clearEndNotice(const QString &serial);
    // The files of the phone's current or last recording, in order.
    Q_INVOKABLE QStringList files(const QString &serial) const;
    QStringList recordingSerials() const;
    // How long a recording waits for a session that ended (kResumeWaitMs; tests shorten it).
    void setResumeWaitMs(int ms) { m_resumeWaitMs = ms; }
    // The folder new recordings go to (the setting, else the default).
    Q_INVOKABLE QString folder() const;
    int revision() const { return m_revision; }

    // A write failure worded for the user, from FFmpeg's error code.
    static QString failureText(int averror, const QString &detail);
    // The same, untranslated: what a notice keeps, worded again when shown.
    static const char *failureSource(int averror);

signals:
    void changed();
    void recordingStarted(const QString &serial, const QString &path);
    // byUser false: a failure or a session that never came back, with the reason.
    void recordingEnded(const QString &serial, bool byUser, const QString &reason);
    // A phone of a start or stop job failed, in its own words.
    void refused(const QString &serial, const QString &text);
    // A start or stop job ended: its action's name and the phones' count each way.
    void outcome(const QString &action, int succeeded, int failed, const QString &failures);

private:
    struct Phone
    {
        bool active = false;
        bool waiting = false;
        QDateTime started;
        int part = 0;
        QString suffix;
        QStringList files;
        bool inWindow = false; // asked from the window: its stream while it is open
        QString key;           // the session recorded
        std::shared_ptr<qsc::Recorder> recorder;
        QTimer *resumeWait = nullptr;
        // Why it ended without the user: an untranslated text and its argument.
        const char *noticeSource = nullptr;
        QString noticeArg;
    };

    void startOne(const QString &serial, const std::function<void(const QString &, bool)> &done);
    void startWindowOne(const QString &serial, const std::function<void(const QString &, bool)> &done);
    void begin(const QString &serial, bool inWindow, const std::function<void(const QString &, bool)> &done);
    void stopOne(const QString &serial, const std::function<void(const QString &, bool)> &done);
    // Opens the next file of the phone's recording and hands it to the session `key`.
    bool attachPart(const QString &serial, const QString &key, QString *error);
    // The next file from the session `key`; a file that cannot be made ends the recording.
    bool continueIn(const QString &serial, const QString &key);
    // The session a recording of the phone starts with.
    QString firstSession(const QString &serial, bool inWindow) const;
    // Detaches and closes the current file; false when it is incomplete.
    bool closePart(const QString &serial, QString *error);
    void end(const QString &serial, bool byUser, const char *source, const QString &arg = QString());
    void onSessionConnected(bool success, const QString &key);
    void onSessionEnded(const QString &key);
    void onWriteFailed(const QString &serial, const qsc::Recorder *recorder, int averror, const QString &detail);
    void touch();
    operations::Job *run(const QString &kind, const QString &action, const QStringList &serials,
                         void (RecordingManager::*one)(const QString &,
                                                       const std::function<void(const QString &, bool)> &));

    operations::Operations *m_operations;
    QPointer<MirrorManager> m_mirror;
    QHash<QString, Phone> m_phones;
    int m_revision = 0;
    int m_resumeWaitMs = kResumeWaitMs;
};

} // namespace recording
