/*
 * Keeps the automation token in a file. A file whose trimmed contents are exactly 64 lowercase hex
 * digits is used as it is; anything else is replaced by a fresh token written through QSaveFile.
 * tokenMatches compares a request's token against the one kept.
 */
#include "automation/automationtoken.h"

#include "datapaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

namespace automation {

namespace {

constexpr int kTokenBytes = 32;

// Accepts only the form toHex gives, 64 characters of 0-9 and a-f, so uppercase hex or a short
// file counts as no token and is overwritten.
bool looksLikeToken(const QByteArray &text)
{
    if (text.size() != kTokenBytes * 2)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

QString tokenFilePath()
{
    return platform::userStateFolder(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath()) +
           QStringLiteral("/automation-token");
}

QByteArray loadOrCreateToken(const QString &path, QString *error)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        // trimmed() drops the newline written after the token, and any whitespace added by hand.
        const QByteArray text = existing.readAll().trimmed();
        if (looksLikeToken(text)) {
            // A copy left readable by others (restored from a backup) is narrowed again.
            if (existing.permissions() != (QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                existing.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return text;
        }
    }
    // The folder is made first; if that fails, the open below fails and reports the error.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The 32 bytes are filled as 8 quint32 words, and toHex doubles them to the 64 characters
    // looksLikeToken expects.
    QByteArray raw(kTokenBytes, Qt::Uninitialized);
    // The system's random source (getrandom on Linux, RtlGenRandom on Windows).
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), kTokenBytes / 4);
    const QByteArray token = raw.toHex();
    QSaveFile file(path);
    // The temporary file is narrowed before the token is written into it.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(token + '\n') != token.size() + 1 || !file.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return QByteArray();
    }
    return token;
}

bool tokenMatches(const QByteArray &given, const QByteArray &expected)
{
    if (expected.isEmpty())
        return false;
    // A length mismatch starts diff at 1, so a prefix of the token never matches. The loop still
    // runs over every byte of `given`, and reads `expected` modulo its size so it never goes past
    // its end.
    unsigned char diff = given.size() == expected.size() ? 0 : 1;
    for (int i = 0; i < given.size(); ++i)
        diff |= static_cast<unsigned char>(given.at(i)) ^ static_cast<unsigned char>(expected.at(i % expected.size()));
    return diff == 0;
}

} // namespace automation
