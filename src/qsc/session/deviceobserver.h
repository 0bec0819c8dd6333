// Everything that watches a session: renderers receive frames, audio and
// frame rates; the group broadcast receives every operation done on the
// session so it can repeat it on other phones. Every operation defaults to
// doing nothing. Called on the user-interface thread.
#pragma once

#include <QSize>
#include <QString>
#include <cstdint>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
struct AVFrame;

namespace qsc {

class DeviceObserver
{
public:
    virtual ~DeviceObserver() = default;

    // Plane pointers are valid only during the call: copy what you keep.
    virtual void onFrame(int width, int height, uint8_t *dataY, uint8_t *dataU, uint8_t *dataV, int linesizeY,
                         int linesizeU, int linesizeV)
    {
        Q_UNUSED(width) Q_UNUSED(height) Q_UNUSED(dataY) Q_UNUSED(dataU) Q_UNUSED(dataV) Q_UNUSED(linesizeY)
        Q_UNUSED(linesizeU) Q_UNUSED(linesizeV)
    }
    // The decoded frame itself, for observers that take a reference instead of copying.
    virtual void onFrameRef(AVFrame *frame) { Q_UNUSED(frame) }
    virtual void onFrameMetal(void *pixelBuffer, int width, int height)
    {
        Q_UNUSED(pixelBuffer) Q_UNUSED(width) Q_UNUSED(height)
    }
    virtual void updateFPS(unsigned int fps) { Q_UNUSED(fps) }
    // Raw 48 kHz stereo 16-bit PCM of one packet.
    virtual void onAudioData(quint64 pts, const QByteArray &pcm) { Q_UNUSED(pts) Q_UNUSED(pcm) }
    virtual void onVideoSessionChanged(const QSize &size, bool clientResized) { Q_UNUSED(size) Q_UNUSED(clientResized) }
    virtual void grabCursor(bool grab) { Q_UNUSED(grab) }

    virtual void mouseEvent(const QMouseEvent *from, const QSize &frameSize, const QSize &showSize)
    {
        Q_UNUSED(from) Q_UNUSED(frameSize) Q_UNUSED(showSize)
    }
    virtual void wheelEvent(const QWheelEvent *from, const QSize &frameSize, const QSize &showSize)
    {
        Q_UNUSED(from) Q_UNUSED(frameSize) Q_UNUSED(showSize)
    }
    virtual void keyEvent(const QKeyEvent *from, const QSize &frameSize, const QSize &showSize)
    {
        Q_UNUSED(from) Q_UNUSED(frameSize) Q_UNUSED(showSize)
    }
    virtual void postGoBack() {}
    virtual void postGoHome() {}
    virtual void postGoMenu() {}
    virtual void postAppSwitch() {}
    virtual void postPower() {}
    virtual void postVolumeUp() {}
    virtual void postVolumeDown() {}
    virtual void postCopy() {}
    virtual void postCut() {}
    virtual void setDisplayPower(bool on) { Q_UNUSED(on) }
    virtual void expandNotificationPanel() {}
    virtual void expandSettingsPanel() {}
    virtual void collapsePanel() {}
    virtual void rotateDevice() {}
    virtual void startApp(const QString &package) { Q_UNUSED(package) }
    virtual void postBackOrScreenOn(bool down) { Q_UNUSED(down) }
    virtual void postTextInput(const QString &text) { Q_UNUSED(text) }
    virtual void requestDeviceClipboard() {}
    virtual void setDeviceClipboard(bool pause) { Q_UNUSED(pause) }
    virtual void clipboardPaste() {}
    virtual void pushFileRequest(const QString &file, const QString &devicePath)
    {
        Q_UNUSED(file) Q_UNUSED(devicePath)
    }
    virtual void installApkRequest(const QString &apkFile) { Q_UNUSED(apkFile) }
    virtual void screenshot() {}
    virtual void showTouch(bool show) { Q_UNUSED(show) }
};

} // namespace qsc
