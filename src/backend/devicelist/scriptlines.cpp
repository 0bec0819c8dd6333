/*
 * Turns script text into adb argument lists, one per useful line. parseAdbScript splits the text
 * on newlines and refuses the whole script at the first line over kMaxLineLength. Every other line
 * goes to commandOfLine, which trims it, drops batch-style lines, splits it into words, strips a
 * leading adb and any target options, and puts "shell" in front when the first word is not an
 * allowed adb subcommand.
 */
#include "devicelist/scriptlines.h"

namespace scriptlines {

namespace {

const QStringList kAllowedSubcommands = {
    QStringLiteral("shell"),     QStringLiteral("push"),    QStringLiteral("pull"),       QStringLiteral("install"),
    QStringLiteral("uninstall"), QStringLiteral("connect"), QStringLiteral("disconnect"), QStringLiteral("tcpip"),
    QStringLiteral("reboot"),    QStringLiteral("forward"), QStringLiteral("logcat"),     QStringLiteral("exec-out"),
};

bool skippedLine(const QString &line)
{
    // Any line containing '%' is skipped whole, wherever the sign appears; the prefix checks are
    // case-insensitive, so "REM x" and "Set X=1" are skipped too.
    if (line.isEmpty() || line.startsWith('#') || line.contains('%'))
        return true;
    const QString lower = line.toLower();
    return lower.startsWith(QLatin1String("rem ")) || lower.startsWith(QLatin1String("@echo ")) ||
           lower.startsWith(QLatin1String("set "));
}

} // namespace

QStringList splitScriptArgs(const QString &line)
{
    QStringList words;
    QString word;
    QChar quote;
    // Quotes may open inside a word and are dropped: ab"c d"e gives one word, "abc de". An empty
    // pair "" adds no word.
    for (const QChar c : line) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c.isSpace()) {
            if (!word.isEmpty())
                words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

QStringList commandOfLine(const QString &rawLine)
{
    const QString line = rawLine.trimmed();
    if (skippedLine(line))
        return {};
    QStringList words = splitScriptArgs(line);
    if (words.isEmpty())
        return {};
    const QString first = words.first().toLower();
    if (first == QLatin1String("adb") || first == QLatin1String("adb.exe"))
        words.removeFirst();
    // The console picks each phone and its adb server; a script's own choice
    // of device (-s, -t) or server (-H, -P) would send the line elsewhere.
    static const QStringList kTargetOptions = {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("-H"),
                                               QStringLiteral("-P")};
    for (;;) {
        // value(0) gives an empty string on an empty list, which ends the loop. Options that take
        // a value drop two words: adb -s X -d shell ls becomes ["shell", "ls"]. A lone trailing -s
        // leaves nothing, and the line is skipped.
        if (kTargetOptions.contains(words.value(0)))
            words = words.mid(2);
        else if (words.value(0) == QLatin1String("-d") || words.value(0) == QLatin1String("-e"))
            words.removeFirst();
        else
            break;
    }
    if (words.isEmpty())
        return {};
    // The check is case-insensitive, but the word keeps its spelling: "ls -l" becomes ["shell",
    // "ls", "-l"], while "PUSH a b" stays as written.
    if (!kAllowedSubcommands.contains(words.first().toLower()))
        words.prepend(QStringLiteral("shell"));
    return words;
}

Script parseAdbScript(const QString &text)
{
    Script script;
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Length is measured before trimming, so a CRLF line's '\r' counts; commandOfLine later
        // trims it away. Clearing the commands means a refused script yields nothing to run.
        if (lines.at(i).size() > kMaxLineLength) {
            script.tooLongLine = i + 1;
            script.commands.clear();
            return script;
        }
        const QStringList command = commandOfLine(lines.at(i));
        if (!command.isEmpty())
            script.commands << command;
    }
    return script;
}

} // namespace scriptlines
