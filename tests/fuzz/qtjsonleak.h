// Qt 5.15's JSON reader loses the value of a repeated object key when that
// value is a non-empty object or array: the dropped container is never freed
// (a Qt fault; {"a":{"b":1},"a":{"c":2}} shows it). The fuzz targets that read
// JSON run such inputs with the leak check off, and every other input with it
// on, so a leak of our own still shows.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>

#include <sanitizer/lsan_interface.h>

#include <memory>

namespace fuzzsupport {

// True when some object in the part of `body` from its first '{' to its last
// '}' (the part the program hands to Qt) names a key twice. A key with an
// escape in it counts as repeated: "\u0061" and "a" are the same key.
inline bool repeatsAJsonKey(const QByteArray &body)
{
    const int first = body.indexOf('{');
    const int last = body.lastIndexOf('}');
    if (first < 0 || last <= first)
        return false;
    QList<QSet<QByteArray>> objects;  // one per open object; arrays push nothing
    QList<bool> inObject;             // the innermost open bracket is an object
    for (int i = first; i <= last; ++i) {
        const char c = body.at(i);
        if (c == '{') {
            objects.append(QSet<QByteArray>());
            inObject.append(true);
        } else if (c == '[') {
            inObject.append(false);
        } else if (c == '}' || c == ']') {
            if (inObject.isEmpty())
                return false;  // unbalanced: Qt refuses it before any value is dropped
            if (inObject.takeLast())
                objects.removeLast();
        } else if (c == '"') {
            int end = i + 1;
            bool escaped = false;
            while (end <= last && body.at(end) != '"') {
                if (body.at(end) == '\\') {
                    escaped = true;
                    ++end;
                }
                ++end;
            }
            const QByteArray text = body.mid(i + 1, end - i - 1);
            int next = end + 1;
            while (next <= last && (body.at(next) == ' ' || body.at(next) == '\t' || body.at(next) == '\n' ||
                                    body.at(next) == '\r'))
                ++next;
            if (next <= last && body.at(next) == ':' && !inObject.isEmpty() && inObject.last()) {
                if (escaped || objects.last().contains(text))
                    return true;
                objects.last().insert(text);
            }
            i = end;
        }
    }
    return false;
}

// Leak checks off for this input while it lives, when Qt would leak on it.
inline std::unique_ptr<__lsan::ScopedDisabler> leakCheckOffForQtJsonFault(const QByteArray &body)
{
    if (!repeatsAJsonKey(body))
        return nullptr;
    return std::make_unique<__lsan::ScopedDisabler>();
}

} // namespace fuzzsupport
