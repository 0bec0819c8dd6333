// What this machine's set-up lacks, told in the window and the log: no adb,
// an adb that cannot start its server, no phone-side server file, and the
// stand-in server file in use where a phone refuses it. Also which adb,
// server file and companion package are in use, for the settings window.
// User-interface thread only; nothing here waits on adb.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

class DeviceListModel;

namespace platform {
class ChildProcess;
}
class QmlDevice;

class SetupCheck : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString adbPath READ adbPath NOTIFY pathsChanged)
    Q_PROPERTY(QString serverPath READ serverPath NOTIFY pathsChanged)
    Q_PROPERTY(bool serverIsStandIn READ serverIsStandIn NOTIFY pathsChanged)
    Q_PROPERTY(QString serverVersion READ serverVersion CONSTANT)
    Q_PROPERTY(QString companionPath READ companionPath NOTIFY pathsChanged)
    // Where the operator puts the real server file and companion package.
    Q_PROPERTY(QString operatorFolder READ operatorFolder NOTIFY pathsChanged)
    // Each problem: {kind, where, detail}; the window words it.
    Q_PROPERTY(QVariantList problems READ problems NOTIFY problemsChanged)

public:
    enum class Problem { NoAdb, AdbServerFailed, NoServerFile, StandInRefused };
    Q_ENUM(Problem)

    static inline const QString kServerFileName = QStringLiteral("scrcpy-server");
    static inline const QString kCompanionFileName = QStringLiteral("VarelMirror.apk");

    // One per process (backend::setupCheck()); it watches the phones of `devices` for refused server files.
    explicit SetupCheck(DeviceListModel *devices, QObject *parent = nullptr);

    QString adbPath() const { return m_adbPath; }
    QString serverPath() const { return m_serverPath; }
    bool serverIsStandIn() const { return m_serverIsStandIn; }
    QString serverVersion() const;
    QString companionPath() const { return m_companionPath; }
    QString operatorFolder() const { return m_operatorFolder; }
    QVariantList problems() const { return m_problems; }

    // Looks for the files and starts `adb start-server` (its answer comes
    // later). Called once the window is up; again from the window's "Check again".
    Q_INVOKABLE void run();
    Q_INVOKABLE void dismiss(int index);

    // A real server file is a Java archive (a ZIP); the stand-in for the
    // simulated phones is a line of text.
    static bool isStandInServerFile(const QString &path);
    // Where the adb program was looked for, for the message.
    static QStringList adbSearchPlaces(const QString &appDir, const QString &pathVariable);

signals:
    void pathsChanged();
    void problemsChanged();

private:
    void addProblem(Problem kind, const QString &where, const QString &detail = QString());
    void clearProblems();
    void startAdbServer(int attempt);
    void watchDevice(QmlDevice *device);
    void onMirrorFailure(QmlDevice *device);

    DeviceListModel *m_devices = nullptr;
    QString m_adbPath;
    QString m_serverPath;
    bool m_serverIsStandIn = false;
    QString m_companionPath;
    QString m_operatorFolder;
    QVariantList m_problems;
    QSet<QString> m_refusedSerials;
    QPointer<platform::ChildProcess> m_adbStart;
    bool m_watching = false;
};
