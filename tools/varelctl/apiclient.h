// varelctl's side of the automation interface: one request at a time to the
// console, with the token, waiting for the answer (a command-line tool has
// nothing else to do meanwhile).
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

struct ApiAnswer
{
    bool reached = false; // false: nothing listens there (the console is not running)
    int status = 0;
    QByteArray body;
    QString networkError;
    QJsonObject json() const;
    QString errorText() const; // the console's "error" text, else the network's
};

class ApiClient
{
public:
    ApiClient(const QUrl &base, const QByteArray &token, int timeoutMs);

    ApiAnswer get(const QString &path);
    ApiAnswer send(const QByteArray &method, const QString &path, const QJsonObject &body);

private:
    ApiAnswer run(const QByteArray &method, const QString &path, const QByteArray *body);

    QNetworkAccessManager m_network;
    QUrl m_base;
    QByteArray m_token;
    int m_timeoutMs;
};
