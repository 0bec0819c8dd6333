/*
 * Parses logcat threadtime lines by fixed position checks: an optional year, a fixed-width time,
 * pid, tid, a level letter between single spaces, then a tag up to the first ": ". A failed check
 * returns the line with only its text set and level 0, which reads as unparsed. levelRank and
 * levelOfRank map level letters to 0…5 and back.
 */
#include "logs/logline.h"

namespace logs {
namespace {

bool digits(const QString &s, int from, int count)
{
    if (from + count > s.size())
        return false;
    for (int i = from; i < from + count; ++i)
        if (!s.at(i).isDigit())
            return false;
    return true;
}

bool at(const QString &s, int i, char c)
{
    return i < s.size() && s.at(i) == QLatin1Char(c);
}

// "MM-DD HH:MM:SS.mmm" at `from`.
bool timeAt(const QString &s, int from)
{
    return digits(s, from, 2) && at(s, from + 2, '-') && digits(s, from + 3, 2) && at(s, from + 5, ' ') &&
           digits(s, from + 6, 2) && at(s, from + 8, ':') && digits(s, from + 9, 2) && at(s, from + 11, ':') &&
           digits(s, from + 12, 2) && at(s, from + 14, '.') && digits(s, from + 15, 3);
}

int skipSpaces(const QString &s, int i)
{
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    return i;
}

// A number at i; -1 when none.
int number(const QString &s, int *i)
{
    int value = 0;
    const int start = *i;
    // Advances *i past at most 10 digits; with no digit at *i it returns -1 and leaves *i
    // unchanged.
    while (*i < s.size() && s.at(*i).isDigit() && *i - start < 10)
        value = value * 10 + s.at((*i)++).digitValue();
    return *i > start ? value : -1;
}

} // namespace

LogLine parseThreadtime(const QString &text)
{
    LogLine line;
    line.text = text;
    int i = 0;
    if (digits(text, 0, 4) && at(text, 4, '-') && timeAt(text, 5))
        i = 5; // with the year
    if (!timeAt(text, i))
        return line;
    // 18 is the width of "MM-DD HH:MM:SS.mmm", so timeLength is 18 without a year and 23 with one.
    const int timeLength = i + 18;
    i = skipSpaces(text, timeLength);
    if (i == timeLength)
        return line;
    const int pid = number(text, &i);
    const int afterPid = i;
    i = skipSpaces(text, i);
    if (pid < 0 || i == afterPid)
        return line;
    const int tid = number(text, &i);
    // The level letter must sit between single spaces right after the tid, as in "5678 D Tag:
    // msg".
    if (tid < 0 || !at(text, i, ' ') || i + 2 >= text.size() || text.at(i + 2) != QLatin1Char(' '))
        return line;
    const char letter = text.at(i + 1).toLatin1();
    const char level = letter == 'A' ? 'F' : letter;
    if (levelRank(level) < 0)
        return line;
    const int tagStart = i + 3;
    // The tag ends at the first ": "; a line of an empty message may end in ":".
    int colon = text.indexOf(QLatin1String(": "), tagStart);
    int messageStart = colon + 2;
    // Without ": ", only a line ending in ':' is kept, and its message is empty: "... D Tag:"
    // gives tag "Tag".
    if (colon < 0) {
        if (!text.endsWith(QLatin1Char(':')) || text.size() - 1 < tagStart)
            return line;
        colon = text.size() - 1;
        messageStart = text.size();
    }
    int tagEnd = colon;
    // Spaces before the colon are trimmed, so "Tag   : msg" gives tag "Tag".
    while (tagEnd > tagStart && text.at(tagEnd - 1) == QLatin1Char(' '))
        --tagEnd;
    line.level = level;
    line.pid = pid;
    line.tid = tid;
    line.timeLength = timeLength;
    line.tagStart = tagStart;
    line.tagLength = tagEnd - tagStart;
    line.messageStart = messageStart;
    return line;
}

int levelRank(char level)
{
    switch (level) {
    case 'V':
        return 0;
    case 'D':
        return 1;
    case 'I':
        return 2;
    case 'W':
        return 3;
    case 'E':
        return 4;
    case 'F':
        return 5;
    default:
        return -1;
    }
}

char levelOfRank(int rank)
{
    static const char letters[] = "VDIWEF";
    // Out-of-range ranks are clamped: -1 gives 'V' and 9 gives 'F'.
    return letters[qBound(0, rank, 5)];
}

} // namespace logs
