/*
 * Supplies the pieces that every online request shares. makeRequest builds a request with the user
 * agent, the redirect rule and a transfer time limit. managerFor creates a network manager on
 * first use and reapplies the proxy setting on every call. trustTestAuthority adds extra
 * certificate authorities at most once per process. cameOverHttps checks, once a reply ends, that
 * it stayed on HTTPS. Callers pair managerFor with makeRequest for each fetch.
 */
#include "online/onlinenetwork.h"

#include "configtable.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace online {

QNetworkRequest makeRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kUserAgent));
    // This policy follows a redirect only when it does not go from HTTPS to HTTP; such a downgrade
    // ends the reply with an error, which cameOverHttps then rejects.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    request.setTransferTimeout(kTransferTimeoutMs);
    return request;
}

QNetworkAccessManager *managerFor(QNetworkAccessManager *&manager, QObject *owner)
{
    if (!manager)
        manager = new QNetworkAccessManager(owner);
    // The proxy choice is reapplied on every call, not only at creation, so a setting changed
    // since the last fetch takes effect on the next one.
    applyProxyChoice(manager);
    return manager;
}

void applyProxyChoice(QNetworkAccessManager *manager)
{
    const bool useSystem = config::value<bool>(config::Key::UseSystemProxy);
    // This also switches the process-wide proxy factory, so the global choice and this manager's
    // proxy stay in step.
    QNetworkProxyFactory::setUseSystemConfiguration(useSystem);
    manager->setProxy(useSystem ? QNetworkProxy(QNetworkProxy::DefaultProxy) : QNetworkProxy(QNetworkProxy::NoProxy));
}

void trustTestAuthority()
{
    // The flag is set before any early return, so a missing variable or an unreadable file is not
    // retried on later calls.
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString path = qEnvironmentVariable("VAREL_TEST_CA_FILE");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "[Update] cannot read VAREL_TEST_CA_FILE" << path << file.errorString();
        return;
    }
    const QList<QSslCertificate> extra = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // The certificates are added to the default authorities rather than replacing them; a file
    // with no parsable certificates adds nothing.
    config.addCaCertificates(extra);
    QSslConfiguration::setDefaultConfiguration(config);
}

bool cameOverHttps(const QUrl &requested, const QNetworkReply *reply)
{
    // Both ends must use https: the address that was asked for and the reply's final address after
    // redirects. A null reply or any error gives false.
    return requested.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && reply &&
           reply->error() == QNetworkReply::NoError &&
           reply->url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

} // namespace online
