// The parameter record of one mirroring session.
#pragma once

#include <QString>

namespace qsc {

struct DeviceParams {
    QString serial;
    QString serverLocalPath;
    // Replaces the serial as the session's key (a phone's second, stand-alone session).
    QString sessionKey;
    QString serverRemotePath = QStringLiteral("/data/local/tmp/scrcpy-server.jar");
    quint16 localPort = 27183;
    quint16 maxSize = 720;
    quint32 bitRate = 2000000;
    quint32 maxFps = 0;
    qint32 videoSource = 0; // 0 display, 1 camera
    qint32 cameraFacing = 0;
    QString cameraId;
    bool useReverse = true;
    qint32 captureOrientationLock = 0;
    qint32 captureOrientation = 0;
    bool stayAwake = false;
    QString serverVersion = QStringLiteral("4.1");
    QString logLevel = QStringLiteral("debug");
    QString codecOptions;
    QString codecName;
    qint32 scid = -1;
    QString crop;
    qint32 displayId = 0;
    QString newDisplay;
    bool flexDisplay = false;
    bool vdDestroyContent = true;
    bool vdSystemDecorations = true;
    QString displayImePolicy;
    bool keepActive = false;
    QString startApp;
    QString recordPath;
    QString recordFileFormat = QStringLiteral("mp4");
    bool recordFile = false;
    QString pushFilePath = QStringLiteral("/sdcard/");
    bool closeScreen = false;
    bool display = true;
    bool audio = false;
    bool renderExpiredFrames = false;
    QString gameScript;
};

} // namespace qsc
