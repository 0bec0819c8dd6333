// Text distribution: a different piece of the operator's text for each phone
// (one line or column per phone in number order, one paragraph per phone, or
// messages addressed by phone number), typed through the companion input
// method. Keeps one outcome per phone of the last distribution.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class AdbCommandBridge;
class DeviceListModel;
class QAbstractItemModel;
class QmlDevice;
class TextSender;

class TextDistributeViewModel : public QObject
{
    Q_OBJECT
    // Per phone of the last distribution, in sending order: {number, serial,
    // name, text, state, output}; state is "pending", "sent", "failed",
    // "offline" (not connected: not sent), "empty" (nothing to type) or
    // "missing" (numbered mode: no phone has that number).
    Q_PROPERTY(QVariantList outcomes READ outcomes NOTIFY outcomesChanged)

public:
    enum Mode { SingleLine = 0, Paragraph = 1, Numbered = 2 };
    Q_ENUM(Mode)
    enum Scope { AllDevices = 0, SelectedDevices = 1 };
    Q_ENUM(Scope)
    static constexpr int kColumns = 3;

    struct Message
    {
        int number = 0;
        QString text;
    };
    // One phone's share of a distribution; no device: no phone has that number.
    struct Assignment
    {
        QmlDevice *device = nullptr;
        int number = 0;
        QString text;
    };
    struct Plan
    {
        QVector<Assignment> assignments;
        int found = 0;  // texts or messages in the input
        int unsent = 0; // texts left over for want of phones
    };

    // The documents' form: the shared device list, the grid's number-sorted view and the controllers' service.
    explicit TextDistributeViewModel(QObject *parent = nullptr);
    // `ordered` is a number-sorted view of `devices` (rows carry the device object role).
    TextDistributeViewModel(DeviceListModel *devices, QAbstractItemModel *ordered, AdbCommandBridge *commands,
                            QObject *parent = nullptr);

    QVariantList outcomes() const { return m_outcomes; }

    // The non-blank lines of the input.
    static QStringList inputLines(const QString &input);
    // Part `part` of a line cut at the separator, trimmed; the whole line
    // trimmed for -1; empty when the line has no such part. An empty
    // separator does not cut.
    static QString partOf(const QString &line, const QString &separator, int part);
    // Three columns: part 0, 1 and 2 of every non-blank line.
    static QVector<QStringList> splitColumns(const QString &input, const QString &separator);
    static QStringList lineTexts(const QString &input, const QString &separator, int part);
    // Every "##" opens a paragraph running to the next line feed directly
    // followed by "##", or to the end; trailing white space removed.
    static QStringList paragraphs(const QString &input);
    // "#", a number and one white-space character open a message running to
    // the next line feed directly followed by such an opening, or to the end; trimmed.
    static QVector<Message> numberedMessages(const QString &input);

    // Who gets what: lines or paragraphs go to `ordered` in its order, numbered
    // messages to the phone `byNumber` gives (null: none has that number).
    static Plan plan(int mode, const QString &input, const QString &separator, int part,
                     const QList<QmlDevice *> &ordered, const std::function<QmlDevice *(int)> &byNumber);

    // The preview: each column's values, one a line.
    Q_INVOKABLE QStringList splitPreview(const QString &input, const QString &separator) const;
    // Sends and returns {found: texts or messages found in the input, sent:
    // phones a text went to, unsent: texts left over for want of phones}.
    Q_INVOKABLE QVariantMap distribute(int mode, const QString &input, const QString &separator, int part, int scope,
                                       bool viaInputMethod);
    Q_INVOKABLE void clearOutcomes();

signals:
    void outcomesChanged();

private:
    // The phones of the number-sorted view, selected ones only for scope 1.
    QList<QmlDevice *> orderedDevices(int scope) const;
    // Records and, for a connected phone with a text, sends; true when sent.
    bool sendTo(QmlDevice *device, int number, const QString &text, bool viaInputMethod);
    void onDelivered(const QString &serial, bool success, const QString &output);

    QPointer<DeviceListModel> m_devices;
    QPointer<QAbstractItemModel> m_ordered;
    TextSender *m_sender;
    QVariantList m_outcomes;
};
