// What the phone's server is started with. LaunchParams holds the fields a
// session's record (DeviceParams) and the server's (ServerParams) share, so
// each is declared, with its default, once; serverParamsFor
// (session/deviceparams.h) builds the one from the other.
#pragma once

#include <QString>

namespace qsc {

struct LaunchParams
{
    QString serial; // "-s" of every adb command
    QString serverLocalPath;
    QString serverRemotePath = QStringLiteral("/data/local/tmp/scrcpy-server.jar");
    quint16 localPort = 27183;
    quint16 maxSize = 720;     // longest side; 0 = no limit
    quint32 bitRate = 2000000; // bit/s
    quint32 maxFps = 0;        // 0 = no limit
    qint32 videoSource = 0;    // 0 display, 1 camera
    qint32 cameraFacing = 0;   // 1 front, other back
    QString cameraId;          // replaces the facing when set
    bool useReverse = true;
    qint32 captureOrientationLock = 0; // 0 free, 1 locked to captureOrientation, 2 initial
    qint32 captureOrientation = 0;
    bool stayAwake = false;
    QString serverVersion = QStringLiteral("4.1");
    QString logLevel = QStringLiteral("debug");
    QString codecOptions;
    QString codecName;
    QString crop;
    qint32 displayId = 0;
    QString newDisplay;
    bool flexDisplay = false;
    bool vdDestroyContent = true;
    bool vdSystemDecorations = true;
    QString displayImePolicy;
    bool keepActive = false;
    bool audio = false;
    qint32 scid = -1; // -1 = none
};

struct ServerParams : LaunchParams
{
    bool control = true;
};

} // namespace qsc
