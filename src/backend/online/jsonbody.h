// Reading a served body as data: a JSON object, alone or wrapped in script
// text ("var X = {...};"), taken from its first "{" to its last "}".
#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace online {

// Bodies larger than this are refused like malformed ones.
inline constexpr int kMaxBodyBytes = 1024 * 1024;

// The object, or false when the body holds none (or is too large).
bool jsonObjectFromBody(const QByteArray &body, QJsonObject *object);

} // namespace online
