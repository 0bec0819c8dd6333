/*
 * Runs command lines as a small POSIX-style shell over the phone's virtual files. run parses a
 * line with shellsyntax into a tree, and execNode walks it, handling lists, &&/||, pipelines, for,
 * if and groups. Simple commands go through execSimple for assignments, word expansion, globbing
 * and redirections, and then runCommand finds the handler in a table of builtin and Android
 * commands. Output and errors gather in m_result, m_vars and m_lastStatus outlive each run call,
 * and once m_stop is set the remaining nodes return without running.
 */
#include "shell.h"

#include "phone.h"
#include "shellcommands.h"
#include "shellsyntax.h"

#include <QRegularExpression>

using shellsyntax::Node;

namespace {

bool isName(const QString &s)
{
    static const QRegularExpression re("^[A-Za-z_][A-Za-z0-9_]*$");
    return re.match(s).hasMatch();
}

const ShellCommandTable &commands()
{
    // The command table is built on first use and shared by every Shell.
    static const ShellCommandTable table = [] {
        ShellCommandTable t;
        addShellBuiltins(t);
        addAndroidCommands(t);
        return t;
    }();
    return table;
}

} // namespace

// ------------------------------------------------------------------ public
Shell::Shell(Phone *phone)
    : m_phone(phone)
{
    m_vars = {{"PATH", "/product/bin:/apex/com.android.runtime/bin:/system/bin:/system/xbin"},
              {"HOME", "/"},
              {"USER", "shell"},
              {"HOSTNAME", phone->config().device}};
}

ShellResult Shell::run(const QString &commandLine, const QByteArray &stdinData)
{
    // Each call resets the result and the stop flag, but variables and the last status carry over
    // from earlier calls.
    m_result = ShellResult();
    m_stop = false;
    Node root;
    QString error;
    // A parse error runs nothing and exits with status 2.
    if (!shellsyntax::parse(commandLine, &root, &error)) {
        m_result.err = ("/system/bin/sh: syntax error: " + error + '\n').toUtf8();
        m_result.exitCode = 2;
        return m_result;
    }
    ShellIo io{stdinData, &m_result.out, &m_result.err};
    const int code = execNode(root, io);
    // When a command sets exitShell, its own exit code stands instead of the status of the whole
    // tree.
    if (!m_result.exitShell)
        m_result.exitCode = code;
    return m_result;
}

QStringList Shell::splitWords(const QString &line)
{
    return shellsyntax::splitWords(line);
}

QString Shell::quote(const QString &word)
{
    return shellsyntax::quote(word);
}

QString Shell::path(const QString &p) const
{
    return Vfs::normalize(p, m_cwd);
}

// ------------------------------------------------------------------ execution
int Shell::execNode(const Node &n, ShellIo &io)
{
    // After a stop, remaining nodes return the last status without running.
    if (m_stop)
        return m_lastStatus;
    switch (n.type) {
    case Node::List: {
        int code = 0;
        for (const Node &k : n.kids) {
            code = execNode(k, io);
            if (m_stop)
                break;
        }
        return m_lastStatus = code;
    }
    case Node::AndOr: {
        int code = execNode(n.kids[0], io);
        // ops[i-1] is the operator between kids[i-1] and kids[i]; in "false && a || b", code 1
        // skips a, and then || runs b.
        for (size_t i = 1; i < n.kids.size() && !m_stop; ++i) {
            const bool isAnd = n.ops[int(i) - 1] == "&&";
            if ((isAnd && code == 0) || (!isAnd && code != 0))
                code = execNode(n.kids[i], io);
        }
        return m_lastStatus = code;
    }
    case Node::Pipeline: {
        // Each stage reads the previous stage's whole output as stdin, only the last stage writes
        // to io.out, and all stages share stderr.
        QByteArray data = io.in;
        int code = 0;
        for (size_t i = 0; i < n.kids.size(); ++i) {
            const bool last = i + 1 == n.kids.size();
            QByteArray buf;
            ShellIo sub{data, last ? io.out : &buf, io.err};
            code = execNode(n.kids[i], sub);
            if (m_stop && !last)
                break;
            data = buf;
        }
        // A leading "!" turns 0 into 1 and any non-zero status into 0.
        if (n.negate)
            code = code == 0 ? 1 : 0;
        return m_lastStatus = code;
    }
    case Node::For: {
        QStringList items;
        // The word list is expanded once before the loop, and the variable keeps the last item
        // afterwards.
        for (const QString &w : n.words)
            items += expandWord(w);
        int code = 0;
        for (const QString &it : items) {
            m_vars[n.var] = it;
            code = execNode(n.kids[0], io);
            if (m_stop)
                break;
        }
        return m_lastStatus = code;
    }
    case Node::If: {
        int c = execNode(n.kids[0], io);
        if (m_stop)
            return c;
        if (c == 0)
            return m_lastStatus = execNode(n.kids[1], io);
        // An if without else that fails its test still returns 0.
        if (n.kids.size() > 2)
            return m_lastStatus = execNode(n.kids[2], io);
        return m_lastStatus = 0;
    }
    case Node::Group:
        return m_lastStatus = execNode(n.kids[0], io);
    case Node::Simple:
        return m_lastStatus = execSimple(n, io);
    }
    return 0;
}

int Shell::execSimple(const Node &n, ShellIo &io)
{
    QMap<QString, QString> assigns;
    QStringList argv;
    bool inAssigns = true;
    for (const QString &raw : n.words) {
        const int eq = raw.indexOf('=');
        // Only leading NAME=value words are assignments; the first other word ends them, so "A=1
        // echo" assigns A while "echo A=1" passes the text as an argument.
        if (inAssigns && eq > 0 && isName(raw.left(eq))) {
            const QStringList v = expandWord(raw.mid(eq + 1));
            assigns.insert(raw.left(eq), v.join(' '));
            continue;
        }
        inAssigns = false;
        const QStringList fields = expandWord(raw);
        for (const QString &f : fields)
            argv += (f.contains('*') && !raw.contains('\'') && !raw.contains('"')) ? glob(f) : QStringList{f};
    }
    // Redirections
    QByteArray localOut, localErr;
    // The copy lets redirections change this command's streams only.
    ShellIo cio = io;
    QString outFile, errFile;
    bool outAppend = false, errAppend = false;
    for (const Node::Redir &r : n.redirs) {
        const QStringList t = expandWord(r.target);
        const QString target = t.value(0);
        if (r.op == "<") {
            const Vfs::Node *f = m_phone->vfs().node(path(target));
            if (!f || f->dir) {
                *io.err += line(QString("/system/bin/sh: %1: No such file or directory").arg(target));
                return 1;
            }
            cio.in = f->data;
        } else if (r.op == ">&") {
            // ">&" copies whatever stream is set at that moment, so ">f 2>&1" sends both streams
            // to f, while "2>&1 >f" leaves stderr on the original output.
            if (target == "1")
                cio.err = cio.out;
            else if (target == "2")
                cio.out = cio.err;
        } else {
            if (r.fd == 2) {
                errFile = path(target);
                errAppend = r.op == ">>";
                cio.err = &localErr;
            } else {
                outFile = path(target);
                outAppend = r.op == ">>";
                cio.out = &localOut;
            }
        }
    }
    int code = 0;
    // Assignments alone set shell variables; with a command they are passed only to that command.
    if (argv.isEmpty()) {
        for (auto it = assigns.cbegin(); it != assigns.cend(); ++it)
            m_vars[it.key()] = it.value();
    } else {
        code = runCommand(argv, assigns, cio);
    }
    // Redirected output reaches the files only after the command ends. Stdout is flushed first,
    // and if it fails the stderr file is not written and the status is 1.
    auto flush = [&](const QString &file, bool append, const QByteArray &data) {
        if (file.isEmpty())
            return true;
        Vfs &vfs = m_phone->vfs();
        const bool okWrite = append ? vfs.appendFile(file, data) : vfs.writeFile(file, data);
        if (!okWrite)
            *io.err += line(QString("/system/bin/sh: can't create %1: No such file or directory").arg(file));
        return okWrite;
    };
    if (!flush(outFile, outAppend, localOut) || !flush(errFile, errAppend, localErr))
        return 1;
    return code;
}

QStringList Shell::expandWord(const QString &raw)
{
    QStringList fields;
    QString cur;
    bool have = false; // the current field exists (even if empty: "")
    auto addUnquoted = [&](const QString &text) {
        // Unquoted text splits on whitespace, and each break closes the current field: with cur
        // "a" and text "b c", "ab" is pushed and cur becomes "c".
        const QStringList parts = text.split(QRegularExpression("[ \\t\\n]+"));
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                if (have)
                    fields << cur;
                cur.clear();
                have = false;
            }
            if (!parts[i].isEmpty()) {
                cur += parts[i];
                have = true;
            }
        }
    };
    auto dollar = [&](int &i, bool quoted) {
        // raw[i] == '$'
        if (i + 1 >= raw.size()) {
            cur += '$';
            have = true;
            return;
        }
        const QChar c = raw[i + 1];
        QString value;
        if (c == '(') {
            // The inner text lies between "$(" and the closing ")"; i is set to e - 1 so the
            // caller's increment lands at e.
            const int e = shellsyntax::substitutionEnd(raw, i);
            value = expandSubst(raw.mid(i + 2, e - i - 3));
            i = e - 1;
        } else if (c == '{') {
            const int e = raw.indexOf('}', i);
            value = m_vars.value(raw.mid(i + 2, e - i - 2));
            i = e;
        } else if (c == '?') {
            value = QString::number(m_lastStatus);
            ++i;
        } else if (c.isLetter() || c == '_') {
            int j = i + 1;
            while (j < raw.size() && (raw[j].isLetterOrNumber() || raw[j] == '_'))
                ++j;
            value = m_vars.value(raw.mid(i + 1, j - i - 1));
            i = j - 1;
        } else {
            cur += '$';
            have = true;
            return;
        }
        // A quoted substitution stays inside one field, while an unquoted one is split on
        // whitespace.
        if (quoted) {
            cur += value;
            have = true;
        } else {
            addUnquoted(value);
        }
    };
    for (int i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == '\'') {
            const int e = raw.indexOf('\'', i + 1);
            cur += raw.mid(i + 1, e - i - 1);
            have = true;
            i = e;
        } else if (c == '"') {
            // Setting have here makes "" produce an empty field instead of no field at all.
            have = true;
            int j = i + 1;
            while (j < raw.size() && raw[j] != '"') {
                // Inside double quotes, a backslash escapes only ", \, $ and `; before anything
                // else it is kept as a literal backslash.
                if (raw[j] == '\\' && j + 1 < raw.size() && QString("\"\\$`").contains(raw[j + 1])) {
                    cur += raw[j + 1];
                    j += 2;
                } else if (raw[j] == '$') {
                    dollar(j, true);
                    ++j;
                } else {
                    cur += raw[j++];
                }
            }
            i = j;
        } else if (c == '\\') {
            if (i + 1 < raw.size())
                cur += raw[++i];
            have = true;
        } else if (c == '$') {
            dollar(i, false);
        } else if (c == '`') {
            // Backtick output is always split like unquoted text.
            const int e = raw.indexOf('`', i + 1);
            addUnquoted(expandSubst(raw.mid(i + 1, e - i - 1)));
            i = e;
        } else {
            cur += c;
            have = true;
        }
    }
    if (have)
        fields << cur;
    return fields;
}

QString Shell::expandSubst(const QString &inner)
{
    // Beyond 8 levels of nesting, a substitution yields empty output.
    if (m_depth > 8)
        return QString();
    ++m_depth;
    QByteArray out;
    Node root;
    QString error;
    if (shellsyntax::parse(inner, &root, &error)) {
        ShellIo io{QByteArray(), &out, &m_result.err};
        // The stop flag is saved and restored, so an exit inside a substitution does not stop the
        // outer command.
        const bool stop = m_stop;
        execNode(root, io);
        m_stop = stop;
    }
    --m_depth;
    QString s = QString::fromUtf8(out);
    // Trailing newlines are stripped, as in shell command substitution.
    while (s.endsWith('\n'))
        s.chop(1);
    return s;
}

QStringList Shell::glob(const QString &pattern)
{
    const QString full = path(pattern);
    const QString dir = Vfs::parentOf(full);
    const QString base = Vfs::baseName(full);
    // Only the last path component is matched as a pattern, and the folder part is taken
    // literally. When nothing matches, the pattern itself is returned.
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(base));
    QStringList out;
    for (const QString &name : m_phone->vfs().list(dir))
        if (re.match(name).hasMatch())
            out << (dir == "/" ? "/" + name : dir + '/' + name);
    return out.isEmpty() ? QStringList{pattern} : out;
}

int Shell::runCommand(const QStringList &argv, const QMap<QString, QString> &assigns, ShellIo &io)
{
    QString name = argv[0];
    // "/system/bin/x" and "/system/xbin/x" look up "x"; other paths are looked up exactly as
    // written.
    if (name.startsWith("/system/bin/") || name.startsWith("/system/xbin/"))
        name = name.mid(name.lastIndexOf('/') + 1);
    const ShellHandler handler = commands().find(name);
    if (!handler) {
        *io.err += line(QString("/system/bin/sh: %1: inaccessible or not found").arg(argv[0]));
        // 127 is the shell's status for a command that cannot be found.
        return 127;
    }
    return handler(ShellCall{*this, m_phone, argv, name, assigns}, argv.mid(1), io);
}
