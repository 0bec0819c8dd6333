// What every request of the online services shares: the user agent, the
// redirect rule (never from HTTPS to HTTP), the proxy choice of the settings,
// time limits, and the extra certificate authority tests name.
#pragma once

#include <QNetworkRequest>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace online {

inline constexpr char kUserAgent[] = "VarelPhoneControl/6.1.1";

// A request with no transfer for this long ends with a time-out error.
inline constexpr int kTransferTimeoutMs = 30000;

QNetworkRequest makeRequest(const QUrl &url);

// "VarelConfig/useSystemProxy": the system's proxy configuration, else none at all.
void applyProxyChoice(QNetworkAccessManager *manager);
// The manager of `owner`, made on its first fetch (a network manager loads the
// system's bearer plugins, which an offline console never needs), with the
// proxy choice applied for this fetch.
QNetworkAccessManager *managerFor(QNetworkAccessManager *&manager, QObject *owner);

// Adds the certificates of the PEM file named by VAREL_TEST_CA_FILE to the
// trusted ones, once per process. Verification itself always stays on.
void trustTestAuthority();

// The reply came over HTTPS from start to end: asked for over HTTPS and, after
// any redirect, answered over HTTPS (certificate errors end a reply with an error).
bool cameOverHttps(const QUrl &requested, const QNetworkReply *reply);

} // namespace online
