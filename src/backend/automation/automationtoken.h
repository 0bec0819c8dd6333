// The secret every automation request carries: 32 random bytes as hex,
// made on first use in the user's state folder and readable by the user
// alone. Compared in constant time so a wrong guess says nothing of how
// close it came.
#pragma once

#include <QByteArray>
#include <QString>

namespace automation {

// The token file of this user: <state folder>/automation-token.
QString tokenFilePath();

// The token kept in `path`, made (with file mode 0600) when missing or
// unreadable as a token; empty with `*error` set when it can be neither read
// nor written.
QByteArray loadOrCreateToken(const QString &path, QString *error = nullptr);

// True when `given` equals `expected`; the time taken depends only on the
// length of `given`.
bool tokenMatches(const QByteArray &given, const QByteArray &expected);

} // namespace automation
