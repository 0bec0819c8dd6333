/*
 * Exposes the link configuration to the documents and keeps it current: it starts from the
 * built-in map, fetches the served body, caps its size while downloading, and on success overlays
 * the parsed fields on the built-in map. Each refresh supersedes the one before, and the last one
 * started ends in exactly one configReady, success or not.
 */
#include "online/linkconfigbridge.h"

#include "online/jsonbody.h"
#include "online/linkconfig.h"
#include "online/onlinebuiltins.h"
#include "online/onlinenetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

// Delegates with the addresses and built-in configuration from the online module.
LinkConfigBridge::LinkConfigBridge(QObject *parent)
    : LinkConfigBridge(online::linkConfigUrl(), online::builtinLinkConfig(), online::browserPageUrl(), parent)
{
}

LinkConfigBridge::LinkConfigBridge(const QString &jsUrl, const QVariantMap &builtin, const QString &browserUrl,
                                   QObject *parent)
    : QObject(parent)
    , m_jsUrl(jsUrl)
    , m_browserUrl(browserUrl)
    , m_builtin(builtin)
    , m_config(builtin)
{
    online::trustTestAuthority();
    // Deferred to the event loop so that handlers connected after construction still receive the
    // first configReady.
    QTimer::singleShot(0, this, &LinkConfigBridge::refresh);
}

void LinkConfigBridge::refresh()
{
    if (m_reply) {
        // m_reply is cleared before abort so that the finished signal the abort raises reaches
        // onFinished as a stale reply and emits nothing.
        QNetworkReply *old = m_reply;
        m_reply = nullptr;
        old->abort();
    }
    // No address: the built-in configuration is the answer, at once.
    if (m_jsUrl.isEmpty()) {
        emit configReady(m_config);
        return;
    }
    qInfo().noquote() << "[LinkConfig] fetch" << m_jsUrl;
    QNetworkReply *reply = online::managerFor(m_network, this)->get(online::makeRequest(QUrl(m_jsUrl)));
    m_reply = reply;
    // The lambda's context is the reply, so the connection ends with it; the property lets
    // onFinished report size instead of a plain abort.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > online::kMaxBodyBytes) {
            reply->setProperty("varelTooLarge", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

void LinkConfigBridge::onFinished(QNetworkReply *reply)
{
    // Queued first so that every path, stale replies included, frees the reply.
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    if (reply->property("varelTooLarge").toBool()) {
        qWarning() << "[LinkConfig] parse empty, using builtin fallback (body over" << online::kMaxBodyBytes
                   << "bytes)";
        // Failures emit the configuration held so far, which is the built-in one or the last
        // served one that loaded.
        emit configReady(m_config);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        qWarning().noquote() << "[LinkConfig] fetch failed:" << reply->errorString()
                             << "| using builtin fallback, fields=" << m_config.size();
        emit configReady(m_config);
        return;
    }
    const QVariantMap parsed = online::parseLinkConfig(reply->readAll());
    if (parsed.isEmpty()) {
        qWarning() << "[LinkConfig] parse empty, using builtin fallback";
        emit configReady(m_config);
        return;
    }
    // Laid over the built-in map, not the previous result, so fields a new body leaves out fall
    // back to built-in values.
    m_config = online::overlayLinkConfig(m_builtin, parsed);
    qInfo().noquote() << "[LinkConfig] loaded fields:" << QStringList(m_config.keys()).join(QLatin1Char(','))
                      << "| adText:" << m_config.value(QStringLiteral("adText")).toString().left(120);
    emit configReady(m_config);
}
