// Recordings of simulated phones read back by ffprobe: every packet the phone
// sent in the recorded span is in the file with its timestamp, the file starts
// at a key frame and its duration is the span's; a killed console, a session
// restart, a rotation and a folder that cannot be written.
#include "batch/batchresultmodel.h"
#include "configtable.h"
#include "mirrorworld.h"
#include "operations/job.h"
#include "operations/operations.h"
#include "recorder.h"
#include "recording/recordingmanager.h"
#include "session/idevice.h"
#include "session/idevicemanage.h"
#include "settingsstore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <csignal>

namespace {

constexpr int kPhones = 3;
constexpr int kFps = 15;
constexpr qint64 kFrameUs = 1000000 / kFps;
// The replayed loop is two seconds long with a key frame at its start: a
// recording waits at most that long for its first frame.
constexpr qint64 kKeyFrameWaitMs = 2000;
// How far behind the phone a busy machine's session may run at the stop.
constexpr qint64 kLateMs = 1500;

struct Packet
{
    qint64 ptsUs = 0;
    bool key = false;
    qint64 sentMonoUs = 0; // the phone's packets: when it sent them, on the machine's steady clock
};

qint64 monoUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Probe
{
    bool ok = false;
    QString error;
    QVector<Packet> packets; // pts relative to the file's start
    double durationS = 0;
    QVector<QSize> frameSizes; // decoded frames, when asked
};

QStringList runFfprobe(const QStringList &args, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), QStringList{QStringLiteral("-v"), QStringLiteral("error")} + args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("ffprobe failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

Probe probe(const QString &path, bool decode = false)
{
    Probe r;
    const QStringList packets =
        runFfprobe({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                    QStringLiteral("packet=pts_time,flags"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path},
                   &r.error);
    for (const QString &line : packets) {
        const QStringList f = line.split(QLatin1Char(','));
        if (f.size() < 2)
            continue;
        r.packets.append({qRound64(f.at(0).toDouble() * 1e6), f.at(1).contains(QLatin1Char('K'))});
    }
    const QStringList duration = runFfprobe({QStringLiteral("-show_entries"), QStringLiteral("format=duration"),
                                             QStringLiteral("-of"), QStringLiteral("csv=p=0"), path},
                                            &r.error);
    r.durationS = duration.value(0).toDouble();
    if (decode) {
        const QStringList frames =
            runFfprobe({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                        QStringLiteral("frame=width,height"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path},
                       &r.error);
        for (const QString &line : frames) {
            const QStringList f = line.split(QLatin1Char(','));
            if (f.size() >= 2)
                r.frameSizes.append(QSize(f.at(0).toInt(), f.at(1).toInt()));
        }
    }
    r.ok = r.error.isEmpty() && !r.packets.isEmpty();
    return r;
}

// Where the file's packets sit in the phone's own: the index of the phone's
// packet the file starts with, when every file packet is the next phone
// packet, a key frame where the phone sent one, at the same distance from the
// first; -1 otherwise. The replayed loop repeats, so only a run whose first
// packet was sent from `sentFromUs` on (steady clock) counts.
int matchPackets(const QVector<Packet> &phone, const QVector<Packet> &file, qint64 toleranceUs, qint64 sentFromUs = 0)
{
    for (int j = 0; j + file.size() <= phone.size(); ++j) {
        if (phone.at(j).sentMonoUs < sentFromUs)
            continue;
        bool all = true;
        for (int i = 0; i < file.size() && all; ++i)
            all = phone.at(j + i).key == file.at(i).key && qAbs(phone.at(j + i).ptsUs - phone.at(j).ptsUs -
                                                                (file.at(i).ptsUs - file.at(0).ptsUs)) <= toleranceUs;
        if (all)
            return j;
    }
    return -1;
}

bool waitForJob(operations::Job *job, int timeoutMs = 15000)
{
    return job && QTest::qWaitFor([job] { return job->ended(); }, timeoutMs);
}

QString jobFailures(operations::Job *job)
{
    QStringList lines;
    for (const QString &serial : job->targets())
        lines << serial + QStringLiteral(": ") + job->resultModel()->messageOf(serial);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestRecording : public QObject
{
    Q_OBJECT

    MirrorWorld m_world;
    std::unique_ptr<operations::Operations> m_operations;
    std::unique_ptr<recording::RecordingManager> m_recordings;
    QTemporaryDir m_folder;

    QString serial(int phone) const { return m_world.sim->serial(phone); }
    QVector<Packet> phonePackets(int phone) const
    {
        QVector<Packet> packets;
        for (const QJsonObject &e : m_world.sim->events(phone, QStringLiteral("video_packet")))
            packets.append({qint64(e.value(QStringLiteral("pts")).toDouble()), e.value(QStringLiteral("key")).toBool(),
                            qint64(e.value(QStringLiteral("mono")).toDouble())});
        return packets;
    }
    void setRecordFolder(const QString &folder, const QString &format = QStringLiteral("mp4"))
    {
        config::write(config::Key::RecordPath, folder);
        config::write(config::Key::RecordFileFormat, format);
        // The killed console reads the same store.
        varelSettings()->sync();
    }
    // Starts every phone, and again those whose start failed, as the console's
    // automatic start does: on a busy machine another process may take the
    // tunnel port between its check and its listen.
    bool mirrorAll()
    {
        return QTest::qWaitFor(
            [&] {
                int mirroring = 0;
                for (int i = 0; i < m_world.sim->phoneCount(); ++i) {
                    if (m_world.device(i)->deviceState() == QmlDevice::Mirroring)
                        ++mirroring;
                    else if (m_world.device(i)->deviceState() == QmlDevice::Connected)
                        m_world.mirror->startMirror(serial(i), false);
                }
                return mirroring == m_world.sim->phoneCount();
            },
            60000);
    }
    // Checks one file against what the phone sent: every packet kept with its
    // timestamp, a key frame first, a duration that is the span's, and the
    // span the one asked for between `startUs` and `stopUs`, the stop done by
    // `stoppedUs` (steady clock).
    void checkFile(int phone, const QString &path, qint64 startUs, qint64 stopUs, qint64 stoppedUs)
    {
        const Probe file = probe(path);
        QVERIFY2(file.ok, qPrintable(path + QStringLiteral(": ") + file.error));
        QVERIFY2(file.packets.first().key, qPrintable(path));
        const QVector<Packet> sent = phonePackets(phone);
        // Sent before the start only when the session ran late.
        const int first = matchPackets(sent, file.packets, 1000, startUs - kLateMs * 1000);
        QVERIFY2(first >= 0, qPrintable(QStringLiteral("%1: its %2 packets are no run of the phone's %3")
                                            .arg(path)
                                            .arg(file.packets.size())
                                            .arg(sent.size())));
        QVERIFY(sent.at(first).key);
        const Packet &last = sent.at(first + file.packets.size() - 1);
        // The span the file covers, by the phone's clock, plus the last frame's own duration.
        const double spanS = double(last.ptsUs - sent.at(first).ptsUs + kFrameUs) / 1e6;
        QVERIFY2(qAbs(file.durationS - spanS) <= 0.05 * spanS,
                 qPrintable(QStringLiteral("%1: duration %2 s, span %3 s").arg(path).arg(file.durationS).arg(spanS)));
        // It begins with the first key frame after the start and ends with the
        // frames sent just before the stop (a loaded machine delivers them late).
        QVERIFY2(sent.at(first).sentMonoUs <= startUs + (kKeyFrameWaitMs + 500) * 1000,
                 qPrintable(QStringLiteral("%1: first frame sent %2 ms after the start")
                                .arg(path)
                                .arg((sent.at(first).sentMonoUs - startUs) / 1000)));
        QVERIFY2(last.sentMonoUs <= stoppedUs && last.sentMonoUs >= stopUs - kLateMs * 1000,
                 qPrintable(QStringLiteral("%1: last frame sent %2 ms before the stop")
                                .arg(path)
                                .arg((stopUs - last.sentMonoUs) / 1000)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY2(m_world.start(MirrorWorld::replayPhones(kPhones)), qPrintable(m_world.sim->errorString()));
        m_operations = std::make_unique<operations::Operations>(m_world.model.get());
        m_recordings = std::make_unique<recording::RecordingManager>(m_operations.get(), m_world.mirror.get());
        setRecordFolder(m_folder.path());
        QVERIFY(mirrorAll());
    }
    void cleanupTestCase()
    {
        m_recordings.reset();
        m_operations.reset();
        m_world.stop();
    }

    // Three phones recorded together: one job, three files, each the phone's stream.
    void threePhonesRecorded()
    {
        const QStringList serials = m_world.sim->serials();
        const qint64 askedUs = monoUs();
        operations::Job *started = m_recordings->start(serials);
        QVERIFY(waitForJob(started));
        QVERIFY2(started->resultModel()->rowCount() == kPhones, qPrintable(jobFailures(started)));
        for (const QString &s : serials) {
            QCOMPARE(started->resultModel()->stateOf(s), int(BatchResultModel::Succeeded));
            QVERIFY(m_recordings->isRecording(s));
        }
        QTest::qWait(10000);
        const qint64 stopUs = monoUs();
        operations::Job *stopped = m_recordings->stop(serials);
        QVERIFY(waitForJob(stopped));
        const qint64 stoppedUs = monoUs();
        for (int i = 0; i < kPhones; ++i) {
            QCOMPARE(stopped->resultModel()->stateOf(serial(i)), int(BatchResultModel::Succeeded));
            QVERIFY(!m_recordings->isRecording(serial(i)));
            QVERIFY(m_recordings->endNotice(serial(i)).isEmpty());
            const QStringList files = m_recordings->files(serial(i));
            QCOMPARE(files.size(), 1);
            QVERIFY2(QFileInfo(files.first())
                         .fileName()
                         .startsWith(QString(serial(i))
                                         .replace(QLatin1Char(':'), QLatin1Char('_'))
                                         .replace(QLatin1Char('.'), QLatin1Char('_'))),
                     qPrintable(files.first()));
            QVERIFY(files.first().endsWith(QLatin1String(".mp4")));
            checkFile(i, files.first(), askedUs, stopUs, stoppedUs);
        }
        QTRY_VERIFY(m_world.device(0)->deviceState() == QmlDevice::Mirroring);
    }

    // A restart goes on in a numbered file; both files are whole streams (Matroska here).
    void sessionRestartContinuesInNewFile()
    {
        setRecordFolder(m_folder.path(), QStringLiteral("mkv"));
        const int phone = 1;
        QVERIFY(waitForJob(m_recordings->start({serial(phone)})));
        QVERIFY(m_recordings->isRecording(serial(phone)));
        QTest::qWait(2500);
        const int starts = m_world.serverStarts(phone);
        m_world.mirror->restartMirrorsForDevices({serial(phone)});
        QTRY_VERIFY_WITH_TIMEOUT(m_world.serverStarts(phone) > starts &&
                                     m_recordings->files(serial(phone)).size() == 2 &&
                                     !m_recordings->isWaiting(serial(phone)),
                                 20000);
        QVERIFY(m_recordings->isRecording(serial(phone)));
        QTest::qWait(3000);
        QVERIFY(waitForJob(m_recordings->stop({serial(phone)})));
        const QStringList files = m_recordings->files(serial(phone));
        QCOMPARE(files.size(), 2);
        QVERIFY2(files.at(1).endsWith(QLatin1String("_2.mkv")), qPrintable(files.at(1)));
        QCOMPARE(files.at(1).left(files.at(1).size() - 6), files.at(0).left(files.at(0).size() - 4));
        const QVector<Packet> sent = phonePackets(phone);
        for (const QString &file : files) {
            const Probe p = probe(file);
            QVERIFY2(p.ok, qPrintable(file + QStringLiteral(": ") + p.error));
            QVERIFY(p.packets.first().key);
            // Matroska keeps milliseconds.
            QVERIFY2(matchPackets(sent, p.packets, 1000) >= 0, qPrintable(file));
        }
        QVERIFY(m_recordings->endNotice(serial(phone)).isEmpty());
        setRecordFolder(m_folder.path());
    }

    // A folder that cannot be made: that phone's row says so, the phone keeps
    // mirroring, and a recording already running goes on.
    void unwritableFolderFailsThatStart()
    {
        QVERIFY(waitForJob(m_recordings->start({serial(0)})));
        QVERIFY(m_recordings->isRecording(serial(0)));
        // A folder under a plain file can never be made, whoever runs the test.
        QFile blocker(m_folder.filePath(QStringLiteral("plain-file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        setRecordFolder(blocker.fileName() + QStringLiteral("/sub"));
        operations::Job *job = m_recordings->start({serial(2)});
        QVERIFY(waitForJob(job));
        QCOMPARE(job->resultModel()->stateOf(serial(2)), int(BatchResultModel::Failed));
        QVERIFY2(job->resultModel()->messageOf(serial(2)).contains(QStringLiteral("plain-file")),
                 qPrintable(job->resultModel()->messageOf(serial(2))));
        QVERIFY(!m_recordings->isRecording(serial(2)));
        QCOMPARE(m_world.device(2)->deviceState(), int(QmlDevice::Mirroring));
        QVERIFY(m_recordings->isRecording(serial(0)));
        QTest::qWait(3000);
        setRecordFolder(m_folder.path());
        QVERIFY(waitForJob(m_recordings->stop({serial(0)})));
        const Probe p = probe(m_recordings->files(serial(0)).value(0));
        QVERIFY2(p.ok && p.durationS > 0.5, qPrintable(p.error));
    }

    // Recorded from its device window, a phone's file is the window's stream
    // with the phone's sound beside the pictures; closing the window goes on
    // with the grid's stream, in the next file.
    void windowRecordingCarriesSound()
    {
        const int phone = 1;
        const QString window = MirrorManager::singleKey(serial(phone));
        m_world.mirror->startSingleStream(serial(phone));
        QTRY_VERIFY_WITH_TIMEOUT(m_world.mirror->isSingleStreaming(serial(phone)), 30000);
        QVERIFY(qsc::IDeviceManage::getInstance().getDevice(window)->carriesAudio());
        operations::Job *job = m_recordings->startInWindow(serial(phone));
        QVERIFY(waitForJob(job));
        QVERIFY2(m_recordings->isRecording(serial(phone)), qPrintable(jobFailures(job)));
        QCOMPARE(m_recordings->recordedSession(serial(phone)), window);
        QTest::qWait(4000);
        m_world.mirror->stopSingleStream(serial(phone));
        QTRY_VERIFY_WITH_TIMEOUT(m_recordings->files(serial(phone)).size() == 2, 10000);
        QCOMPARE(m_recordings->recordedSession(serial(phone)), serial(phone));
        QVERIFY(!m_recordings->isWaiting(serial(phone)));
        QTest::qWait(kKeyFrameWaitMs + 1500);
        QVERIFY(waitForJob(m_recordings->stop({serial(phone)})));
        const QStringList files = m_recordings->files(serial(phone));
        QCOMPARE(files.size(), 2);
        QVERIFY2(files.at(1).endsWith(QLatin1String("_2.mp4")), qPrintable(files.at(1)));

        QString error;
        const Probe windowFile = probe(files.at(0));
        QVERIFY2(windowFile.ok, qPrintable(files.at(0) + QStringLiteral(": ") + windowFile.error));
        QVERIFY(windowFile.packets.first().key);
        const QStringList sound =
            runFfprobe({QStringLiteral("-select_streams"), QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                        QStringLiteral("packet=pts_time"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                        files.at(0)},
                       &error);
        QVERIFY2(sound.size() > 50, qPrintable(error + QString::number(sound.size())));
        // The sound starts with the first picture and runs to the last one.
        const double lastPicture = double(windowFile.packets.last().ptsUs) / 1e6;
        QVERIFY2(sound.first().toDouble() < 0.1, qPrintable(sound.first()));
        QVERIFY2(qAbs(sound.last().toDouble() - lastPicture) < 0.5,
                 qPrintable(QStringLiteral("sound to %1 s, pictures to %2 s").arg(sound.last()).arg(lastPicture)));
        const QStringList codec =
            runFfprobe({QStringLiteral("-select_streams"), QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                        QStringLiteral("stream=codec_name"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                        files.at(0)},
                       &error);
        QCOMPARE(codec.value(0), QStringLiteral("aac"));

        const Probe gridFile = probe(files.at(1));
        QVERIFY2(gridFile.ok, qPrintable(files.at(1) + QStringLiteral(": ") + gridFile.error));
        QVERIFY(gridFile.packets.first().key);
        QVERIFY(runFfprobe({QStringLiteral("-select_streams"), QStringLiteral("a"), QStringLiteral("-show_entries"),
                            QStringLiteral("stream=index"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                            files.at(1)},
                           &error)
                    .isEmpty());
    }

    // Killed mid-recording, the console leaves a file that plays to within
    // a fragment of the kill.
    void killedConsoleLeavesPlayableFile()
    {
        const int phone = 2;
        QDir(m_folder.filePath(QStringLiteral("killed"))).removeRecursively();
        QVERIFY(QDir().mkpath(m_folder.filePath(QStringLiteral("killed"))));
        setRecordFolder(m_folder.filePath(QStringLiteral("killed")));
        // The child's session is then the phone's only stream.
        m_world.mirror->stopMirror(serial(phone));
        QTRY_VERIFY(!m_world.mirror->isMirroring(serial(phone)));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VAREL_RECORDING_CHILD"), serial(phone));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QString path;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         while (child.canReadLine()) {
                             const QString line = QString::fromUtf8(child.readLine()).trimmed();
                             if (line.startsWith(QLatin1String("RECORDING ")))
                                 path = line.mid(10);
                         }
                         return !path.isEmpty() || child.state() == QProcess::NotRunning;
                     },
                     40000),
                 "the child never started recording");
        QVERIFY2(!path.isEmpty(), "the child ended before recording");
        QElapsedTimer recorded;
        recorded.start();
        QTest::qWait(4000);
        ::kill(pid_t(child.processId()), SIGKILL);
        const qint64 recordedMs = recorded.elapsed();
        QVERIFY(child.waitForFinished(10000));
        setRecordFolder(m_folder.path());
        const Probe p = probe(path);
        QVERIFY2(p.ok, qPrintable(path + QStringLiteral(": ") + p.error));
        QVERIFY(p.packets.first().key);
        QVERIFY2(matchPackets(phonePackets(phone), p.packets, 1000) >= 0, qPrintable(path));
        // What the last fragment held may be lost (the file had begun when the child said so).
        const double lostAtMostS = double(qsc::Recorder::kFragmentMs) / 1000.0 + 0.7;
        QVERIFY2(p.durationS >= double(recordedMs) / 1000.0 - lostAtMostS,
                 qPrintable(QStringLiteral("duration %1 s after %2 ms").arg(p.durationS).arg(recordedMs)));
    }

    // The phone rotates while recorded: one file, every frame decodes, at the
    // old size first and at the new one after.
    void rotationKeepsOneFile()
    {
        m_recordings.reset();
        m_operations.reset();
        m_world.stop();
        // A live phone: only its encoder follows a size change.
        testsupport::PhoneSimFixture::Options live;
        live.phones = 1;
        live.size = QSize(720, 1280);
        QVERIFY2(m_world.start(live), qPrintable(m_world.sim->errorString()));
        m_operations = std::make_unique<operations::Operations>(m_world.model.get());
        m_recordings = std::make_unique<recording::RecordingManager>(m_operations.get(), m_world.mirror.get());
        setRecordFolder(m_folder.path());
        QVERIFY(mirrorAll());
        QElapsedTimer recorded;
        recorded.start();
        QVERIFY(waitForJob(m_recordings->start({serial(0)})));
        // The live encoder's key frames are ten seconds apart; a size change
        // brings one at once, so the file has begun by the second one.
        QVERIFY(m_world.sim->adbShell(0, QStringLiteral("wm size 1280x720")).ok());
        QTest::qWait(2000);
        QVERIFY(m_world.sim->adbShell(0, QStringLiteral("wm size 720x1280")).ok());
        QTest::qWait(2000);
        QVERIFY(waitForJob(m_recordings->stop({serial(0)})));
        const double recordedS = double(recorded.elapsed()) / 1000.0;
        const QStringList files = m_recordings->files(serial(0));
        QCOMPARE(files.size(), 1);
        const Probe p = probe(files.first(), true);
        QVERIFY2(p.ok, qPrintable(p.error));
        QVERIFY(p.packets.first().key);
        QCOMPARE(p.frameSizes.size(), p.packets.size());
        int landscape = 0;
        for (const QSize &size : p.frameSizes)
            landscape += size.width() > size.height() ? 1 : 0;
        QVERIFY2(landscape > 0 && landscape < p.frameSizes.size(), qPrintable(QString::number(landscape)));
        QVERIFY2(p.frameSizes.last().width() < p.frameSizes.last().height(), "ends in portrait");
        QVERIFY2(p.durationS > 2.0 && p.durationS < recordedS + double(kLateMs) / 1000.0,
                 qPrintable(QStringLiteral("%1 s of %2 s; pts %3 … %4 over %5 packets")
                                .arg(p.durationS)
                                .arg(recordedS)
                                .arg(p.packets.first().ptsUs)
                                .arg(p.packets.last().ptsUs)
                                .arg(p.packets.size())));
    }
};

// The console killed in the middle of a recording: this program again, which
// mirrors and records one phone of the parent's adb server until it is killed.
static int runRecordingChild(const QString &serial)
{
    appidentity::apply();
    DeviceListModel model;
    DeviceManager scanner(&model);
    MirrorManager mirror(&model);
    backend::useMirrorManager(&mirror);
    operations::Operations operations(&model);
    recording::RecordingManager recordings(&operations, &mirror);
    QObject::connect(&scanner, &DeviceManager::scanFinished, &mirror, [&] {
        if (!mirror.isMirroring(serial) && !mirror.isStartPending(serial))
            mirror.startMirror(serial, true);
    });
    QTimer poll;
    bool announced = false;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (mirror.isMirroring(serial) && !recordings.isRecording(serial))
            recordings.start({serial});
        const QString file = recordings.files(serial).value(0);
        if (!announced && !file.isEmpty() && QFileInfo(file).size() > 0) {
            announced = true;
            std::printf("RECORDING %s\n", qPrintable(file));
            std::fflush(stdout);
        }
    });
    poll.start(50);
    scanner.scanNow();
    return QCoreApplication::exec();
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("VAREL_RECORDING_CHILD"))
        return runRecordingChild(qEnvironmentVariable("VAREL_RECORDING_CHILD"));
    TestRecording test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recording.moc"
