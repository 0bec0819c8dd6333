// The title bar's links, the advert texts, the picture adverts and the
// address "Open browser" opens, seen by the documents as "LinkConfig". It
// starts with the built-in configuration and, on the next event-loop turn,
// fetches the served one; configReady follows every fetch, whatever its end,
// so the window always holds a complete configuration.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantMap>

class QNetworkAccessManager;
class QNetworkReply;

class LinkConfigBridge : public QObject
{
    Q_OBJECT
public:
    // The built-in configuration and addresses.
    explicit LinkConfigBridge(QObject *parent = nullptr);
    LinkConfigBridge(const QString &jsUrl, const QVariantMap &builtin, const QString &browserUrl,
                     QObject *parent = nullptr);

    Q_INVOKABLE QVariantMap config() const { return m_config; }
    Q_INVOKABLE void refresh();
    Q_INVOKABLE QString jsUrl() const { return m_jsUrl; }
    Q_INVOKABLE QString browserUrl() const { return m_browserUrl; }

signals:
    void configReady(const QVariantMap &config);

private:
    void onFinished(QNetworkReply *reply);

    QNetworkAccessManager *m_network = nullptr;
    QString m_jsUrl;
    QString m_browserUrl;
    QVariantMap m_builtin;
    QVariantMap m_config;
    QPointer<QNetworkReply> m_reply;
};
