/*
 * Turns calls from the user interface into actions on one phone, found by serial in the device
 * manager on every call, so a phone whose session is gone makes most calls do nothing. Pointer,
 * key and wheel input is rebuilt as Qt events and passed to the session with two sizes: the
 * decoded frame size from the owning QmlDevice's renderer, and the size the tile is shown at. Text
 * sent without the session, editor codes, file pushes and phone screen captures go through the adb
 * command bridge instead, and need only the serial. A push becomes one job whose unit results are
 * tallied into a shared outcome and reported when the job finishes. Unlock-pattern profiles are
 * stored in settings as a list of maps and replayed as taps at fractional points scaled to the
 * frame.
 */
#include "mirror/qmldevicecontroller.h"

#include "configtable.h"
#include "devicelist/qmldevice.h"
#include "mirror/mirrormanager.h"
#include "operations/job.h"
#include "operations/pushinstall.h"
#include "render/qmlvideorenderer.h"
#include "services.h"
#include "services/adbcommandbridge.h"
#include "services/nativedialogbridge.h"
#include "session/device.h"
#include "session/idevice.h"
#include "session/idevicemanage.h"
#include "settingsstore.h"

#include <QClipboard>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QWheelEvent>

#include <memory>

namespace {
// Used by frameSizeOf until the renderer reports a usable frame: portrait, 720 wide by 1280 high.
const QSize kDefaultFrameSize(720, 1280);

// Builds a key in the password settings group, e.g. pwKey("profiles") gives
// "passwordProfiles/profiles".
QString pwKey(const char *name)
{
    return QString::fromLatin1(QmlDeviceController::kPwSettingsGroup) + QLatin1Char('/') + QLatin1String(name);
}

// What a drop on the tile came to, counted as its units end.
struct DropOutcome
{
    // Units that finished as plain file pushes; apks counts the units that carried an install
    // step.
    int files = 0;
    int apks = 0;
    // Each failed unit's text, kept apart by kind so files and APKs can be reported separately.
    QStringList fileFailures;
    QStringList apkFailures;
};
} // namespace

// Only the serial is kept; device() looks the session up again each time it is needed, and no
// session pointer is stored.
QmlDeviceController::QmlDeviceController(const QString &serial, QObject *parent)
    : QObject(parent)
    , m_serial(serial)
{
}

void QmlDeviceController::setBroadcastMouseEvent(bool on)
{
    // An unchanged value emits nothing, so bindings do not loop. Both flags share one notify
    // signal.
    if (on == m_broadcastMouseEvent)
        return;
    m_broadcastMouseEvent = on;
    emit broadcastChanged();
}

void QmlDeviceController::setBroadcastKeyEvent(bool on)
{
    if (on == m_broadcastKeyEvent)
        return;
    m_broadcastKeyEvent = on;
    emit broadcastChanged();
}

// The guarded pointer becomes null if the session object is destroyed, so callers test it before
// each use.
QPointer<qsc::IDevice> QmlDeviceController::device() const
{
    return qsc::IDeviceManage::getInstance().getDevice(m_serial);
}

// Asks the parent QmlDevice's renderer for its frame size. If the parent is not a QmlDevice, has
// no QmlVideoRenderer, or the size is invalid or empty (such as 0x0 before any frame), it returns
// 720x1280.
QSize QmlDeviceController::frameSizeOf() const
{
    // Looked up on each call: the device creates this controller before its renderers.
    if (auto *device = qobject_cast<QmlDevice *>(parent())) {
        if (auto *renderer = qobject_cast<QmlVideoRenderer *>(device->deviceRendererViewModel())) {
            const QSize size = renderer->frameSize();
            if (size.isValid() && !size.isEmpty())
                return size;
        }
    }
    return kDefaultFrameSize;
}

// An invalid or empty shown size, e.g. QSize() or 0x0, falls back to the frame size, so points
// then map one to one.
QSize QmlDeviceController::showSizeFor(const QSize &given) const
{
    return given.isValid() && !given.isEmpty() ? given : frameSizeOf();
}

void QmlDeviceController::keyEvent(const QSize &size, int type, int key, int modifiers, const QString &text,
                                   bool autorep, int count)
{
    QPointer<qsc::IDevice> session = device();
    if (!session)
        return;
    // The type arrives as a plain int: 1 (KeyRelease) makes a release and any other value a press.
    // The count is narrowed to ushort.
    QKeyEvent event(type == KeyRelease ? QEvent::KeyRelease : QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers),
                    text, autorep, ushort(count));
    session->keyEvent(&event, frameSizeOf(), showSizeFor(size));
}

void QmlDeviceController::mouseEvent(const QSize &size, int type, const QPointF &point, int button, int buttons,
                                     int modifiers)
{
    // Only the values 2 to 5 map to Qt mouse events. Key values 0 and 1, and anything else, return
    // before the session is looked up.
    QEvent::Type kind;
    switch (type) {
    case MouseButtonPress:
        kind = QEvent::MouseButtonPress;
        break;
    case MouseButtonRelease:
        kind = QEvent::MouseButtonRelease;
        break;
    case MouseButtonDblClick:
        kind = QEvent::MouseButtonDblClick;
        break;
    case MouseMove:
        kind = QEvent::MouseMove;
        break;
    default:
        return;
    }
    QPointer<qsc::IDevice> session = device();
    if (!session)
        return;
    // Local, window and screen positions are all the same point in the shown item's coordinates;
    // the session is given both sizes to scale it.
    QMouseEvent event(kind, point, point, point, Qt::MouseButton(button), Qt::MouseButtons(buttons),
                      Qt::KeyboardModifiers(modifiers));
    session->mouseEvent(&event, frameSizeOf(), showSizeFor(size));
}

void QmlDeviceController::wheelEvent(const QSize &size, const QPointF &point, const QPointF &globalPoint,
                                     const QPoint &pixelDelta, const QPoint &angleDelta, int buttons, int modifiers,
                                     bool inverted)
{
    QPointer<qsc::IDevice> session = device();
    if (!session)
        return;
    // No scroll phase is passed, so each wheel event stands on its own.
    QWheelEvent event(point, globalPoint, pixelDelta, angleDelta, Qt::MouseButtons(buttons),
                      Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, inverted);
    session->wheelEvent(&event, frameSizeOf(), showSizeFor(size));
}

// Press then release without modifiers. The frame size is both sizes because there is no shown
// item to map from.
void QmlDeviceController::sendKey(int key)
{
    QPointer<qsc::IDevice> session = device();
    if (!session)
        return;
    const QSize size = frameSizeOf();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString());
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString());
    session->keyEvent(&press, size, size);
    // The press may end the session; the guard is then null and the release is skipped.
    if (session)
        session->keyEvent(&release, size, size);
}

// The raw pointer is handed only to the call, so a lambda must not keep it. With no session this
// does nothing, which makes each button method below a no-op.
template <typename Call> void QmlDeviceController::withSession(Call &&call)
{
    if (QPointer<qsc::IDevice> session = device())
        call(session.data());
}

void QmlDeviceController::home()
{
    withSession([&](auto *s) { s->postGoHome(); });
}
void QmlDeviceController::back()
{
    withSession([&](auto *s) { s->postGoBack(); });
}
void QmlDeviceController::appSwitch()
{
    withSession([&](auto *s) { s->postAppSwitch(); });
}
void QmlDeviceController::volumeUp()
{
    withSession([&](auto *s) { s->postVolumeUp(); });
}
void QmlDeviceController::volumeDown()
{
    withSession([&](auto *s) { s->postVolumeDown(); });
}
void QmlDeviceController::expandNotificationPanel()
{
    withSession([&](auto *s) { s->expandNotificationPanel(); });
}
void QmlDeviceController::cut()
{
    withSession([&](auto *s) { s->postCut(); });
}
void QmlDeviceController::copy()
{
    withSession([&](auto *s) { s->postCopy(); });
}
// The power button toggles: both press it.
void QmlDeviceController::powerOn()
{
    withSession([&](auto *s) { s->postPower(); });
}
void QmlDeviceController::powerOff()
{
    withSession([&](auto *s) { s->postPower(); });
}
void QmlDeviceController::screenSwitch(bool on)
{
    withSession([&](auto *s) { s->setDisplayPower(on); });
}
void QmlDeviceController::setDeviceClipboard()
{
    withSession([&](auto *s) { s->setDeviceClipboard(true); });
}

// Empty text changes neither clipboard. The computer's clipboard is set before setDeviceClipboard
// is called, so the text is in place when the session is asked.
void QmlDeviceController::clipboardPasteText(const QString &text)
{
    if (text.isEmpty())
        return;
    if (QClipboard *board = QGuiApplication::clipboard())
        board->setText(text);
    setDeviceClipboard();
}

// Goes through the session's own text path and needs a live session; empty text is ignored.
void QmlDeviceController::postAdbTextInput(const QString &text)
{
    if (text.isEmpty())
        return;
    if (QPointer<qsc::IDevice> session = device())
        session->postTextInput(text);
}

// Runs "adb shell am broadcast -a" with the extra arguments for this serial only, asynchronously
// under the given tag. The extra list starts with the action name and then holds typed extras.
void QmlDeviceController::companionBroadcast(const QString &tag, const QStringList &extra)
{
    QStringList args{QStringLiteral("shell"), QStringLiteral("am"), QStringLiteral("broadcast"), QStringLiteral("-a")};
    args << extra;
    backend::adbCommandBridge()->runAsync(tag, {m_serial}, args);
}

// Needs only a serial, no session. For example, "hé" is UTF-8 bytes 68 C3 A9, which is sent as
// "aMOp".
void QmlDeviceController::postAdbTextInputWithoutBroadcast(const QString &text)
{
    if (text.isEmpty() || m_serial.isEmpty())
        return;
    // Base64 keeps every character of the text out of the phone shell's parsing.
    companionBroadcast(QStringLiteral("text-%1").arg(m_serial),
                       {QStringLiteral("ZARODURU_INPUT_B64"), QStringLiteral("--es"), QStringLiteral("msg"),
                        QString::fromLatin1(text.toUtf8().toBase64())});
}

void QmlDeviceController::clipboardPasteTextWithoutBroadcast(const QString &text)
{
    if (text.isEmpty() || m_serial.isEmpty())
        return;
    companionBroadcast(QStringLiteral("clip-%1").arg(m_serial),
                       {QStringLiteral("ZARODURU_INPUT_B64"), QStringLiteral("--es"), QStringLiteral("msg"),
                        QString::fromLatin1(text.toUtf8().toBase64())});
}

// The code travels as an int extra. The Return key that follows goes through the session, so
// without one only the broadcast happens.
void QmlDeviceController::postAdbEditorCode(int code)
{
    if (m_serial.isEmpty())
        return;
    companionBroadcast(QStringLiteral("editor-%1").arg(m_serial),
                       {QStringLiteral("ZARODURU_EDITOR_CODE"), QStringLiteral("--ei"), QStringLiteral("code"),
                        QString::number(code)});
    sendKey(Qt::Key_Return);
}

// Press at from, one move straight to to, then release at to, all with the same frame and shown
// sizes. The guard is checked before each event because the session may end between them.
void QmlDeviceController::injectSwipe(const QSize &size, const QPointF &from, const QPointF &to)
{
    QPointer<qsc::IDevice> session = device();
    if (!session)
        return;
    const QSize frame = frameSizeOf();
    const QSize show = showSizeFor(size);
    QMouseEvent press(QEvent::MouseButtonPress, from, from, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, to, to, to, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, to, to, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    for (QMouseEvent *event : {&press, &move, &release}) {
        if (!session)
            return;
        session->mouseEvent(event, frame, show);
    }
}

// Points are in the given size's coordinates. For example, 1080x2400 swipes from (540,1920) up to
// (540,480). An invalid size takes the points from the frame size, and injectSwipe then maps frame
// to frame.
void QmlDeviceController::upDrag(const QSize &size)
{
    const QSize s = size.isValid() ? size : frameSizeOf();
    injectSwipe(size, QPointF(s.width() / 2.0, 0.8 * s.height()), QPointF(s.width() / 2.0, 0.2 * s.height()));
}

// Top to bottom along the middle column, from 10% to 90% of the height.
void QmlDeviceController::downDrag(const QSize &size)
{
    const QSize s = size.isValid() ? size : frameSizeOf();
    injectSwipe(size, QPointF(s.width() / 2.0, 0.1 * s.height()), QPointF(s.width() / 2.0, 0.9 * s.height()));
}

// Right to left at mid-height, from 90% to 10% of the width. For example, a width of 720 goes from
// x 648 to x 72.
void QmlDeviceController::leftDrag(const QSize &size)
{
    const QSize s = size.isValid() ? size : frameSizeOf();
    injectSwipe(size, QPointF(0.9 * s.width(), s.height() / 2.0), QPointF(0.1 * s.width(), s.height() / 2.0));
}

// The mirror of leftDrag: from 10% to 90% of the width.
void QmlDeviceController::rightDrag(const QSize &size)
{
    const QSize s = size.isValid() ? size : frameSizeOf();
    injectSwipe(size, QPointF(0.1 * s.width(), s.height() / 2.0), QPointF(0.9 * s.width(), s.height() / 2.0));
}

// Keeps only entries that resolve to an existing local file. Entries that resolve to nothing are
// skipped silently, missing files with a warning, and nothing starts if none are left.
void QmlDeviceController::pushFiles(const QStringList &files)
{
    if (files.isEmpty() || m_serial.isEmpty())
        return;
    QStringList paths;
    for (const QString &entry : files) {
        const QString path = operations::localPathOf(entry);
        if (path.isEmpty())
            continue;
        if (!QFileInfo(path).isFile()) {
            qWarning().noquote() << "[sendFile] skip missing file:" << path;
            continue;
        }
        paths << path;
    }
    if (paths.isEmpty())
        return;
    // The push windows' own path: APKs installed from where they were pushed,
    // counted only on the phone's "Success", the rest to the push folder.
    operations::PushPlan plan;
    plan.files = paths;
    // A blank configured folder falls back to the default push folder.
    plan.folder = config::read(config::Key::PushFilePath).toString().trimmed();
    if (plan.folder.isEmpty())
        plan.folder = QString::fromLatin1(config::kDefaultPushFolder);
    plan.install = operations::PushPlan::ApkFiles;
    plan.randomMediaNames = config::read(config::Key::PushRandomMediaFileName).toBool();
    qInfo().noquote() << "[sendFile]" << paths.size() << "file(s) dropped on" << m_serial;
    // One job per drop, tagged with the serial, whose units come from pushUnits for this one
    // phone.
    operations::Job *job = backend::adbCommandBridge()->createJob(
        QStringLiteral("drop"), QStringLiteral("drop-") + m_serial, operations::pushUnits({m_serial}, plan));
    // Shared so both lambdas count into the same tally, which lives as long as either connection.
    auto outcome = std::make_shared<DropOutcome>();
    connect(job, &operations::Job::unitFinished, this, [job, outcome](int unit, bool success, const QString &text) {
        // A unit with more than one step is counted as an APK (push, then install); a single-step
        // unit is a plain file.
        const bool apk = job->unit(unit).steps.size() > 1;
        (apk ? outcome->apks : outcome->files) += 1;
        if (!success)
            (apk ? outcome->apkFailures : outcome->fileFailures) << text;
    });
    connect(job, &operations::Job::finished, this, [this, job, outcome] {
        // A cancelled drop reports nothing, not even a failure.
        if (job->state() == operations::Job::Cancelled)
            return;
        // Files get one final 100% progress report. It counts as a success only if no file unit
        // failed.
        if (outcome->files > 0)
            emit signalPushFileProgress(m_serial, outcome->fileFailures.isEmpty(), 100, true);
        if (outcome->apks > 0)
            emit signalInstallApkFinished(outcome->apkFailures.isEmpty(), outcome->apkFailures.join(QLatin1Char('\n')));
        // File failures come first, then APK failures, one per line. Any failure makes the drop
        // unsuccessful, while hadApk only says whether APK units ran.
        const QStringList failures = outcome->fileFailures + outcome->apkFailures;
        emit signalDropFinished(failures.isEmpty(), outcome->apks > 0, failures.join(QLatin1Char('\n')));
    });
    // Both connections are made before the start, so no unit result is missed.
    job->start();
}

QString QmlDeviceController::screenshotBaseName(const QString &serial, const QDateTime &when)
{
    return qsc::Device::timestampedName(serial, when);
}

// For example, (true, 90) gives ".jpg", while (true, 100) and (false, 90) give ".png".
QString QmlDeviceController::screenshotSuffix(bool adbCapture, int quality)
{
    return adbCapture && quality >= 1 && quality <= 99 ? QStringLiteral(".jpg") : QStringLiteral(".png");
}

// The folder is the configured path, else the dialog's screenshot path, else home. A failed mkpath
// only warns, and saving still goes on.
void QmlDeviceController::screenshot()
{
    if (m_serial.isEmpty())
        return;
    qInfo().noquote() << "[screenshot] requested for" << m_serial;
    const bool adbCapture = config::read(config::Key::AdbScreenshot).toBool();
    const int quality = config::read(config::Key::ScreenshotQuality).toInt();
    QString folder = config::read(config::Key::ScreenshotPath).toString().trimmed();
    if (folder.isEmpty())
        folder = backend::nativeDialog()->screenshotPath().trimmed();
    if (folder.isEmpty())
        folder = QDir::homePath();
    folder = QDir::fromNativeSeparators(folder);
    if (!QDir().mkpath(folder))
        qWarning().noquote() << "[screenshot] cannot create directory" << folder;

    const QString base = QDir(folder).filePath(screenshotBaseName(m_serial, QDateTime::currentDateTime()));
    // Without adb capture, the current mirrored frame is saved as PNG at once. Only with no frame
    // (a null image or no manager) does it fall back to the phone's capture, and the suffix stays
    // ".png" because adbCapture is false.
    if (!adbCapture) {
        const QImage image = backend::mirrorManager() ? backend::mirrorManager()->currentFrame(m_serial) : QImage();
        if (!image.isNull()) {
            saveScreenshot(image, base + QStringLiteral(".png"), false, quality);
            return;
        }
    }
    // The phone's own capture is read in the background: a slow phone must
    // not hold the console (the picture comes when it comes, or not at all).
    const QString path = base + screenshotSuffix(adbCapture, quality);
    backend::adbCommandBridge()->runDetached(
        m_serial, {QStringLiteral("exec-out"), QStringLiteral("screencap"), QStringLiteral("-p")}, kAdbScreenshotMs,
        this, [this, path, adbCapture, quality](const QByteArray &png, const QByteArray &, bool) {
            QImage image;
            if (!png.isEmpty())
                image.loadFromData(png, "PNG");
            saveScreenshot(image, path, adbCapture, quality);
        });
}

void QmlDeviceController::saveScreenshot(const QImage &image, const QString &path, bool adbCapture, int quality)
{
    // The format follows the suffix chosen earlier: ".jpg" is saved as JPEG at the given quality,
    // and anything else as PNG.
    const bool jpeg = path.endsWith(QLatin1String(".jpg"));
    const bool ok = !image.isNull() && (jpeg ? image.save(path, "JPEG", quality) : image.save(path, "PNG"));
    if (!ok) {
        qWarning().noquote() << (adbCapture ? "[adb screenshot] failed or empty data for"
                                            : "[screenshot] failed or empty data for")
                             << m_serial;
        return;
    }
    qInfo().noquote() << (adbCapture ? "[adb screenshot] saved to " : "[screenshot] saved to ") + path;
    // Emitted only after the image has been written.
    emit signalScreenshotCopiedToClipboard();
}

// Each stored profile is a map with an id, a name and points.
QVariantList QmlDeviceController::storedProfiles() const
{
    return varelSettings()->value(pwKey("profiles")).toList();
}

QVariantList QmlDeviceController::passwordProfiles() const
{
    // The editor lists names; points are read per profile.
    const QString defaultId = defaultPasswordProfileId();
    QVariantList entries;
    for (const QVariant &profile : storedProfiles()) {
        const QVariantMap map = profile.toMap();
        const QString id = map.value(QStringLiteral("id")).toString();
        // A profile is marked default only when its id is not empty and equals the stored default
        // id.
        entries.append(QVariantMap{{QStringLiteral("id"), id},
                                   {QStringLiteral("name"), map.value(QStringLiteral("name")).toString()},
                                   {QStringLiteral("isDefault"), !id.isEmpty() && id == defaultId}});
    }
    return entries;
}

QString QmlDeviceController::defaultPasswordProfileId() const
{
    return varelSettings()->value(pwKey("defaultId")).toString();
}

// Returns empty when no default is set, or when the default id matches no stored profile.
QString QmlDeviceController::defaultPasswordProfileName() const
{
    const QString id = defaultPasswordProfileId();
    if (id.isEmpty())
        return {};
    for (const QVariant &profile : storedProfiles()) {
        const QVariantMap map = profile.toMap();
        if (map.value(QStringLiteral("id")).toString() == id)
            return map.value(QStringLiteral("name")).toString();
    }
    return {};
}

// The first profile with a matching id wins; an unknown id gives an empty list. Each point is a
// list whose first two values are x and y fractions.
QVariantList QmlDeviceController::passwordPoints(const QString &id) const
{
    for (const QVariant &profile : storedProfiles()) {
        const QVariantMap map = profile.toMap();
        if (map.value(QStringLiteral("id")).toString() == id)
            return map.value(QStringLiteral("points")).toList();
    }
    return {};
}

QVariantMap QmlDeviceController::savePasswordProfile(const QString &id, const QString &name, const QVariantList &points)
{
    // An empty id creates a new profile with a fresh UUID. A known id updates the name and points
    // in place, keeping the list order, and an unknown non-empty id is appended under that id.
    const QString profileId = id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : id;
    QVariantList profiles = storedProfiles();
    bool replaced = false;
    for (QVariant &profile : profiles) {
        QVariantMap map = profile.toMap();
        if (map.value(QStringLiteral("id")).toString() != profileId)
            continue;
        map.insert(QStringLiteral("name"), name);
        map.insert(QStringLiteral("points"), points);
        profile = map;
        replaced = true;
        break;
    }
    if (!replaced) {
        profiles.append(QVariantMap{
            {QStringLiteral("id"), profileId}, {QStringLiteral("name"), name}, {QStringLiteral("points"), points}});
    }
    const auto settings = varelSettings();
    settings->setValue(pwKey("profiles"), profiles);
    // Synced before the signal, so listeners that read the settings back see the new list.
    settings->sync();
    emit passwordProfilesChanged();
    // Returns the id that was used, so the caller learns a generated one.
    return {{QStringLiteral("id"), profileId}};
}

// The id is stored as given, without checking that a profile has it, and the result is true in
// every case.
bool QmlDeviceController::setDefaultPasswordProfile(const QString &id)
{
    const auto settings = varelSettings();
    settings->setValue(pwKey("defaultId"), id);
    settings->sync();
    emit passwordProfilesChanged();
    return true;
}

// Drops every profile with that id, and clears the default when it named that id.
bool QmlDeviceController::removePasswordProfile(const QString &id)
{
    QVariantList kept;
    for (const QVariant &profile : storedProfiles()) {
        if (profile.toMap().value(QStringLiteral("id")).toString() != id)
            kept.append(profile);
    }
    const auto settings = varelSettings();
    settings->setValue(pwKey("profiles"), kept);
    if (settings->value(pwKey("defaultId")).toString() == id)
        settings->setValue(pwKey("defaultId"), QString());
    settings->sync();
    emit passwordProfilesChanged();
    return true;
}

QVariantMap QmlDeviceController::passwordKeyboardSettings() const
{
    const QVariantMap stored = varelSettings()->value(pwKey("keyboard")).toMap();
    // A stored map is used only if it has more than three entries. Otherwise the defaults apply:
    // keyboard shown, full width from left 0, top at 72% of the height, 27% tall.
    if (stored.size() > 3)
        return stored;
    return {{QStringLiteral("showKeyboard"), true},
            {QStringLiteral("left"), 0.0},
            {QStringLiteral("top"), 0.72},
            {QStringLiteral("width"), 1.0},
            {QStringLiteral("height"), 0.27}};
}

bool QmlDeviceController::setPasswordKeyboardSettings(const QVariantMap &settingsMap)
{
    // Starts from the current settings (stored or default) and overwrites only those of the five
    // known keys that the input contains; any other key is ignored.
    QVariantMap map = passwordKeyboardSettings();
    for (const char *key : {"showKeyboard", "left", "top", "width", "height"}) {
        const QString k = QString::fromLatin1(key);
        if (settingsMap.contains(k))
            map.insert(k, settingsMap.value(k));
    }
    const auto settings = varelSettings();
    settings->setValue(pwKey("keyboard"), map);
    settings->sync();
    return true;
}

// The fraction is scaled to frame pixels, e.g. (0.5, 0.72) on 1080x2400 taps (540, 1728). The
// session must be live when called; the guard covers only the release.
void QmlDeviceController::tap(qsc::IDevice *session, const QSize &frame, const QPointF &fraction)
{
    const QPointF point(fraction.x() * frame.width(), fraction.y() * frame.height());
    QMouseEvent press(QEvent::MouseButtonPress, point, point, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, point, point, point, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QPointer<qsc::IDevice> guard(session);
    guard->mouseEvent(&press, frame, frame);
    if (guard)
        guard->mouseEvent(&release, frame, frame);
}

// Does the same as setPasswordKeyboardSettings without returning its result.
void QmlDeviceController::savePasswordKeyboardSettings(const QVariantMap &settings)
{
    setPasswordKeyboardSettings(settings);
}

// Taps at once and returns true; the outcome arrives later through passwordPointFinished. Without
// a session it returns false and emits nothing.
bool QmlDeviceController::recordPasswordPoint(const QPointF &point)
{
    QPointer<qsc::IDevice> session = device();
    if (!session)
        return false;
    tap(session, frameSizeOf(), point);
    // The tap is written from the session's own queue; it counts as done when the
    // session is still there once that has run, and as failed when it went meanwhile.
    QTimer::singleShot(0, this, [this, session] { emit passwordPointFinished(!session.isNull()); });
    return true;
}

// Replays the default profile's points as taps, in order. Entries with fewer than two values are
// skipped, and so are later points once the session is gone. With no points or no session it
// returns false and emits nothing; otherwise it reports success. passwordBusy goes true and back
// to false within this one call.
bool QmlDeviceController::executePassword()
{
    const QVariantList points = passwordPoints(defaultPasswordProfileId());
    QPointer<qsc::IDevice> session = device();
    if (points.isEmpty() || !session)
        return false;
    m_passwordBusy = true;
    emit passwordBusyChanged();
    const QSize frame = frameSizeOf();
    for (const QVariant &p : points) {
        const QVariantList xy = p.toList();
        if (xy.size() < 2 || !session)
            continue;
        tap(session, frame, QPointF(xy.at(0).toDouble(), xy.at(1).toDouble()));
    }
    m_passwordBusy = false;
    emit passwordBusyChanged();
    emit passwordOperationFinished(m_serial, true, QString());
    return true;
}
