// Types prepared texts into phones through the companion app's input method:
// one broadcast per phone, for that phone alone (the device controller's
// variants that are not repeated on the group), so the text travels as data
// (Base64), never as phone shell syntax. Reports each phone's answer.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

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
    // an empty text, or no device or controller.
    bool send(QmlDevice *device, const QString &text, bool viaInputMethod);

signals:
    // One answer of a phone to a text sent here.
    void delivered(const QString &serial, bool success, const QString &output);

private:
    void onCommandResult(const QString &tag, const QString &serial, const QString &output, bool success);

    QPointer<AdbCommandBridge> m_commandService;
    // Texts sent per controller tag and not answered yet.
    QHash<QString, int> m_pending;
};
