// Types prepared texts into phones through the companion app's input method:
// one broadcast per phone, for that phone alone (not repeated on the group),
// each a job of its own, so the text travels as data (Base64), never as
// phone shell syntax. Reports each phone's answer.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class AdbCommandBridge;
class QmlDevice;

class TextSender : public QObject
{
    Q_OBJECT

public:
    // `commands` is the service the device controllers run their broadcasts on.
    explicit TextSender(AdbCommandBridge *commands, QObject *parent = nullptr);

    // With the input method mode (the "adbKeyboard" setting) under the
    // controller's text tag, else its paste tag. False when nothing was sent:
    // an empty text, no device or controller, or no command service.
    bool send(QmlDevice *device, const QString &text, bool viaInputMethod);

    // The adb arguments of the broadcast that types `text` on the phone.
    static QStringList broadcastArguments(const QString &text);

signals:
    // One answer of a phone to a text sent here.
    void delivered(const QString &serial, bool success, const QString &output);

private:
    QPointer<AdbCommandBridge> m_commandService;
};
