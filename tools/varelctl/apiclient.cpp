/*
 * Sends one HTTP request at a time to the console and blocks until it ends. Both get and send go
 * through run: run splits an optional query off the path, adds the bearer token, and sets a JSON
 * content type only when there is a body. It then waits in a local event loop until the reply
 * finishes or a single-shot timer aborts it. ApiAnswer carries the status, body and any network
 * error, and errorText prefers the console's JSON "error" field.
 */
#include "apiclient.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

QJsonObject ApiAnswer::json() const
{
    return QJsonDocument::fromJson(body).object();
}

QString ApiAnswer::errorText() const
{
    const QString text = json().value(QStringLiteral("error")).toString();
    return text.isEmpty() ? networkError : text;
}

ApiClient::ApiClient(const QUrl &base, const QByteArray &token, int timeoutMs)
    : m_base(base)
    , m_token(token)
    , m_timeoutMs(timeoutMs)
{
}

ApiAnswer ApiClient::get(const QString &path)
{
    return run("GET", path, nullptr);
}

ApiAnswer ApiClient::send(const QByteArray &method, const QString &path, const QJsonObject &body)
{
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return run(method, path, &bytes);
}

ApiAnswer ApiClient::run(const QByteArray &method, const QString &path, const QByteArray *body)
{
    QUrl url = m_base;
    // The path and the query are split at the first "?"; for example "/api/v1/phones?group=a"
    // becomes the path "/api/v1/phones" with the query "group=a".
    const int query = path.indexOf(QLatin1Char('?'));
    // The path comes percent-encoded (phone ids hold ":" and may hold "/").
    url.setPath(m_base.path() + (query < 0 ? path : path.left(query)), QUrl::TolerantMode);
    if (query >= 0)
        url.setQuery(path.mid(query + 1));
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + m_token);
    if (body)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply =
        body ? m_network.sendCustomRequest(request, method, *body) : m_network.sendCustomRequest(request, method);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    limit.start(m_timeoutMs);
    loop.exec();
    ApiAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Any HTTP status counts as reached; status 0 means no HTTP answer came back at all.
    answer.reached = answer.status != 0;
    answer.body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
        answer.networkError = limit.isActive() ? reply->errorString() : QStringLiteral("no answer in time");
    reply->deleteLater();
    return answer;
}
