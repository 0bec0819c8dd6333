/*
 * Pulls one JSON object out of a served body that may wrap it in script text, refusing oversized
 * bodies before any parsing.
 */
#include "online/jsonbody.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace online {

bool jsonObjectFromBody(const QByteArray &body, QJsonObject *object)
{
    if (body.size() > kMaxBodyBytes)
        return false;
    QByteArray text = body;
    const int first = text.indexOf('{');
    const int last = text.lastIndexOf('}');
    // Without a '{' before a '}', the whole body is handed to the parser unchanged; on any failure
    // the output object is not touched.
    if (first >= 0 && first < last)
        text = text.mid(first, last - first + 1);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    return true;
}

} // namespace online
