#include "shell.h"

#include "phone.h"
#include "screen.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>

#include <vector>

// ------------------------------------------------------------------ syntax tree
struct Shell::Node {
    enum Type { List, AndOr, Pipeline, Simple, For, If, Group };
    struct Redir {
        int fd = 1;
        QString op;      // ">", ">>", "<", ">&"
        QString target;  // raw word
    };
    Type type = Simple;
    std::vector<Node> kids;
    QStringList ops;       // AndOr: "&&" or "||" between kids
    bool negate = false;
    QStringList words;     // Simple: raw words; For: raw item words
    QString var;           // For
    std::vector<Redir> redirs;
};

namespace {

struct Tok {
    enum Kind { Word, Op, Redir, End } kind = End;
    QString s;
    int fd = -1;
};

bool isDelim(QChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == ';' || c == '&' || c == '|' || c == '<' || c == '>' ||
           c == '(' || c == ')';
}

// Copies a $( ... ) group starting at line[i] == '$' and line[i+1] == '('.
int skipSubst(const QString &line, int i)
{
    int depth = 0;
    for (int j = i + 1; j < line.size(); ++j) {
        const QChar c = line[j];
        if (c == '\'') {
            const int e = line.indexOf('\'', j + 1);
            j = e < 0 ? line.size() - 1 : e;
        } else if (c == '\\') {
            ++j;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0)
                return j + 1;
        }
    }
    return line.size();
}

std::vector<Tok> lex(const QString &line, bool *ok)
{
    std::vector<Tok> toks;
    *ok = true;
    int i = 0;
    const int n = line.size();
    while (i < n) {
        const QChar c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') {
            while (i < n && line[i] != '\n')
                ++i;
            continue;
        }
        if (c == '\n' || c == ';') {
            toks.push_back({Tok::Op, ";"});
            ++i;
            continue;
        }
        if (c == '&' || c == '|') {
            if (i + 1 < n && line[i + 1] == c) {
                toks.push_back({Tok::Op, QString(c) + c});
                i += 2;
            } else {
                toks.push_back({Tok::Op, QString(c)});
                ++i;
            }
            continue;
        }
        if (c == '(' || c == ')') {
            toks.push_back({Tok::Op, QString(c)});
            ++i;
            continue;
        }
        if (c == '<' || c == '>') {
            Tok t{Tok::Redir, QString(c), c == '<' ? 0 : 1};
            ++i;
            if (c == '>' && i < n && line[i] == '>') {
                t.s = ">>";
                ++i;
            } else if (i < n && line[i] == '&') {
                t.s = ">&";
                ++i;
            }
            toks.push_back(t);
            continue;
        }
        // a word
        QString w;
        while (i < n && !isDelim(line[i])) {
            const QChar d = line[i];
            if (d == '\'') {
                const int e = line.indexOf('\'', i + 1);
                if (e < 0) {
                    *ok = false;
                    return toks;
                }
                w += line.mid(i, e - i + 1);
                i = e + 1;
            } else if (d == '"') {
                int j = i + 1;
                while (j < n && line[j] != '"') {
                    if (line[j] == '\\')
                        ++j;
                    else if (line[j] == '$' && j + 1 < n && line[j + 1] == '(')
                        j = skipSubst(line, j) - 1;
                    ++j;
                }
                if (j >= n) {
                    *ok = false;
                    return toks;
                }
                w += line.mid(i, j - i + 1);
                i = j + 1;
            } else if (d == '\\') {
                w += line.mid(i, 2);
                i += 2;
            } else if (d == '$' && i + 1 < n && line[i + 1] == '(') {
                const int e = skipSubst(line, i);
                w += line.mid(i, e - i);
                i = e;
            } else if (d == '`') {
                const int e = line.indexOf('`', i + 1);
                if (e < 0) {
                    *ok = false;
                    return toks;
                }
                w += line.mid(i, e - i + 1);
                i = e + 1;
            } else {
                w += d;
                ++i;
            }
        }
        // "2>" and "2>&1": a number right before a redirection is its descriptor.
        if (i < n && (line[i] == '>' || line[i] == '<') && !w.isEmpty() &&
            QRegularExpression("^\\d$").match(w).hasMatch()) {
            const int fd = w.toInt();
            Tok t{Tok::Redir, QString(line[i]), fd};
            ++i;
            if (i < n && line[i] == '>') {
                t.s = ">>";
                ++i;
            } else if (i < n && line[i] == '&') {
                t.s = ">&";
                ++i;
            }
            toks.push_back(t);
            continue;
        }
        toks.push_back({Tok::Word, w});
    }
    toks.push_back({Tok::End, QString()});
    return toks;
}

class Parser {
public:
    explicit Parser(std::vector<Tok> t) : m_t(std::move(t)) {}
    bool failed = false;

    Shell::Node parseList(const QStringList &stops)
    {
        Shell::Node list;
        list.type = Shell::Node::List;
        for (;;) {
            while (isOp(";") || isOp("&"))
                ++m_i;
            const Tok &t = cur();
            if (t.kind == Tok::End || isOp(")"))
                return list;
            if (t.kind == Tok::Word && stops.contains(t.s))
                return list;
            list.kids.push_back(parseAndOr(stops));
            if (failed)
                return list;
            if (!(isOp(";") || isOp("&") || cur().kind == Tok::End || isOp(")") ||
                  (cur().kind == Tok::Word && stops.contains(cur().s)))) {
                failed = true;
                return list;
            }
        }
    }

private:
    const Tok &cur() const { return m_t[size_t(m_i)]; }
    bool isOp(const char *s) const { return cur().kind == Tok::Op && cur().s == QLatin1String(s); }
    bool isWord(const char *s) const { return cur().kind == Tok::Word && cur().s == QLatin1String(s); }
    void expectWord(const char *s)
    {
        if (isWord(s))
            ++m_i;
        else
            failed = true;
    }

    Shell::Node parseAndOr(const QStringList &stops)
    {
        Shell::Node n;
        n.type = Shell::Node::AndOr;
        n.kids.push_back(parsePipeline(stops));
        while (!failed && (isOp("&&") || isOp("||"))) {
            n.ops << cur().s;
            ++m_i;
            while (isOp(";"))
                failed = true, ++m_i;
            n.kids.push_back(parsePipeline(stops));
        }
        return n;
    }

    Shell::Node parsePipeline(const QStringList &stops)
    {
        Shell::Node n;
        n.type = Shell::Node::Pipeline;
        if (isWord("!")) {
            n.negate = true;
            ++m_i;
        }
        n.kids.push_back(parseCommand(stops));
        while (!failed && isOp("|")) {
            ++m_i;
            n.kids.push_back(parseCommand(stops));
        }
        return n;
    }

    Shell::Node parseCommand(const QStringList &stops)
    {
        Shell::Node n;
        if (isWord("for")) {
            ++m_i;
            n.type = Shell::Node::For;
            if (cur().kind != Tok::Word) {
                failed = true;
                return n;
            }
            n.var = cur().s;
            ++m_i;
            if (isWord("in")) {
                ++m_i;
                while (cur().kind == Tok::Word) {
                    n.words << cur().s;
                    ++m_i;
                }
            }
            while (isOp(";"))
                ++m_i;
            expectWord("do");
            n.kids.push_back(parseList({"done"}));
            expectWord("done");
            return n;
        }
        if (isWord("if")) {
            ++m_i;
            n.type = Shell::Node::If;
            n.kids.push_back(parseList({"then"}));
            expectWord("then");
            n.kids.push_back(parseList({"else", "fi"}));
            if (isWord("else")) {
                ++m_i;
                n.kids.push_back(parseList({"fi"}));
            }
            expectWord("fi");
            return n;
        }
        if (isOp("(")) {
            ++m_i;
            n.type = Shell::Node::Group;
            n.kids.push_back(parseList({}));
            if (isOp(")"))
                ++m_i;
            else
                failed = true;
            return n;
        }
        if (isWord("{")) {
            ++m_i;
            n.type = Shell::Node::Group;
            n.kids.push_back(parseList({"}"}));
            expectWord("}");
            return n;
        }
        n.type = Shell::Node::Simple;
        for (;;) {
            const Tok &t = cur();
            if (t.kind == Tok::Word) {
                if (n.words.isEmpty() && stops.contains(t.s))
                    break;
                n.words << t.s;
                ++m_i;
            } else if (t.kind == Tok::Redir) {
                Shell::Node::Redir r;
                r.fd = t.fd;
                r.op = t.s;
                ++m_i;
                if (cur().kind != Tok::Word) {
                    failed = true;
                    return n;
                }
                r.target = cur().s;
                ++m_i;
                n.redirs.push_back(r);
            } else {
                break;
            }
        }
        if (n.words.isEmpty() && n.redirs.empty())
            failed = true;
        return n;
    }

    std::vector<Tok> m_t;
    int m_i = 0;
};

QByteArray line(const QString &s)
{
    return s.toUtf8() + '\n';
}

bool isName(const QString &s)
{
    static const QRegularExpression re("^[A-Za-z_][A-Za-z0-9_]*$");
    return re.match(s).hasMatch();
}

QString fakeApkPath(const QString &pkg)
{
    return QString("/data/app/~~c2ltcGhvbmU=/%1-1/base.apk").arg(pkg);
}

QString modeString(const Vfs::Node *n)
{
    QString s = n->dir ? "d" : "-";
    const char *rwx = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        s += (n->mode & (0400 >> i)) ? QChar(rwx[i]) : QChar('-');
    return s;
}

}  // namespace

// ------------------------------------------------------------------ public
Shell::Shell(Phone *phone) : m_phone(phone)
{
    m_vars = {{"PATH", "/product/bin:/apex/com.android.runtime/bin:/system/bin:/system/xbin"},
              {"HOME", "/"}, {"USER", "shell"}, {"HOSTNAME", phone->config().device}};
}

ShellResult Shell::run(const QString &commandLine, const QByteArray &stdinData)
{
    m_result = ShellResult();
    m_stop = false;
    bool ok = false;
    auto toks = lex(commandLine, &ok);
    if (!ok) {
        m_result.err = "/system/bin/sh: syntax error: unterminated quoted string\n";
        m_result.exitCode = 2;
        return m_result;
    }
    Parser p(std::move(toks));
    Node root = p.parseList({});
    if (p.failed) {
        m_result.err = "/system/bin/sh: syntax error: unexpected token\n";
        m_result.exitCode = 2;
        return m_result;
    }
    Io io{stdinData, &m_result.out, &m_result.err};
    const int code = execNode(root, io);
    if (!m_result.exitShell)
        m_result.exitCode = code;
    return m_result;
}

QStringList Shell::splitWords(const QString &line)
{
    bool ok = false;
    const auto toks = lex(line, &ok);
    QStringList out;
    for (const Tok &t : toks) {
        if (t.kind != Tok::Word)
            continue;
        // quote removal only
        QString w;
        const QString &s = t.s;
        for (int i = 0; i < s.size(); ++i) {
            if (s[i] == '\'') {
                const int e = s.indexOf('\'', i + 1);
                w += s.mid(i + 1, e - i - 1);
                i = e;
            } else if (s[i] == '"') {
                int j = i + 1;
                while (j < s.size() && s[j] != '"') {
                    if (s[j] == '\\' && j + 1 < s.size())
                        ++j;
                    w += s[j++];
                }
                i = j;
            } else if (s[i] == '\\' && i + 1 < s.size()) {
                w += s[++i];
            } else {
                w += s[i];
            }
        }
        out << w;
    }
    return out;
}

QString Shell::quote(const QString &word)
{
    QString w = word;
    w.replace("'", "'\\''");
    return '\'' + w + '\'';
}

QString Shell::path(const QString &p) const
{
    return Vfs::normalize(p, m_cwd);
}

// ------------------------------------------------------------------ execution
int Shell::execNode(const Node &n, Io &io)
{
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
        for (size_t i = 1; i < n.kids.size() && !m_stop; ++i) {
            const bool isAnd = n.ops[int(i) - 1] == "&&";
            if ((isAnd && code == 0) || (!isAnd && code != 0))
                code = execNode(n.kids[i], io);
        }
        return m_lastStatus = code;
    }
    case Node::Pipeline: {
        QByteArray data = io.in;
        int code = 0;
        for (size_t i = 0; i < n.kids.size(); ++i) {
            const bool last = i + 1 == n.kids.size();
            QByteArray buf;
            Io sub{data, last ? io.out : &buf, io.err};
            code = execNode(n.kids[i], sub);
            if (m_stop && !last)
                break;
            data = buf;
        }
        if (n.negate)
            code = code == 0 ? 1 : 0;
        return m_lastStatus = code;
    }
    case Node::For: {
        QStringList items;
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
        QByteArray dummyOut;
        int c = execNode(n.kids[0], io);
        if (m_stop)
            return c;
        if (c == 0)
            return m_lastStatus = execNode(n.kids[1], io);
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

int Shell::execSimple(const Node &n, Io &io)
{
    QMap<QString, QString> assigns;
    QStringList argv;
    bool inAssigns = true;
    for (const QString &raw : n.words) {
        const int eq = raw.indexOf('=');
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
    Io cio = io;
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
    if (argv.isEmpty()) {
        for (auto it = assigns.cbegin(); it != assigns.cend(); ++it)
            m_vars[it.key()] = it.value();
    } else {
        code = builtin(argv, assigns, cio);
    }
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
    bool have = false;  // the current field exists (even if empty: "")
    auto addUnquoted = [&](const QString &text) {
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
            const int e = skipSubst(raw, i);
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
            have = true;
            int j = i + 1;
            while (j < raw.size() && raw[j] != '"') {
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
    if (m_depth > 8)
        return QString();
    ++m_depth;
    bool ok = false;
    auto toks = lex(inner, &ok);
    QByteArray out;
    if (ok) {
        Parser p(std::move(toks));
        Node root = p.parseList({});
        if (!p.failed) {
            Io io{QByteArray(), &out, &m_result.err};
            const bool stop = m_stop;
            execNode(root, io);
            m_stop = stop;
        }
    }
    --m_depth;
    QString s = QString::fromUtf8(out);
    while (s.endsWith('\n'))
        s.chop(1);
    return s;
}

QStringList Shell::glob(const QString &pattern)
{
    const QString full = path(pattern);
    const QString dir = Vfs::parentOf(full);
    const QString base = Vfs::baseName(full);
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(base));
    QStringList out;
    for (const QString &name : m_phone->vfs().list(dir))
        if (re.match(name).hasMatch())
            out << (dir == "/" ? "/" + name : dir + '/' + name);
    return out.isEmpty() ? QStringList{pattern} : out;
}

// ------------------------------------------------------------------ builtins
int Shell::builtin(const QStringList &argv0, const QMap<QString, QString> &assigns, Io &io)
{
    QStringList argv = argv0;
    QString cmd = argv[0];
    if (cmd.startsWith("/system/bin/") || cmd.startsWith("/system/xbin/"))
        cmd = cmd.mid(cmd.lastIndexOf('/') + 1);
    const QStringList a = argv.mid(1);
    Vfs &vfs = m_phone->vfs();

    if (cmd == "exec" || cmd == "nohup" || cmd == "command") {
        if (a.isEmpty())
            return 0;
        return builtin(a, assigns, io);
    }
    if (cmd == "app_process" || cmd == "app_process64") {
        m_result.longRunning = true;
        m_result.argv = argv;
        m_result.env = assigns;
        for (auto it = m_vars.cbegin(); it != m_vars.cend(); ++it)
            if (!m_result.env.contains(it.key()) && it.key() == "CLASSPATH")
                m_result.env.insert(it.key(), it.value());
        m_stop = true;
        return 0;
    }
    if (cmd == "true" || cmd == ":")
        return 0;
    if (cmd == "false")
        return 1;
    if (cmd == "exit") {
        m_result.exitShell = true;
        m_result.exitCode = a.isEmpty() ? m_lastStatus : (a[0].toInt() & 0xff);
        m_stop = true;
        return m_result.exitCode;
    }
    if (cmd == "export") {
        for (const QString &x : a) {
            const int eq = x.indexOf('=');
            if (eq > 0)
                m_vars[x.left(eq)] = x.mid(eq + 1);
        }
        return 0;
    }
    if (cmd == "unset") {
        for (const QString &x : a)
            m_vars.remove(x);
        return 0;
    }
    if (cmd == "echo") {
        QStringList w = a;
        bool nl = true;
        if (!w.isEmpty() && w[0] == "-n") {
            nl = false;
            w.removeFirst();
        }
        *io.out += w.join(' ').toUtf8();
        if (nl)
            *io.out += '\n';
        return 0;
    }
    if (cmd == "printf") {
        if (a.isEmpty())
            return 1;
        QString f = a[0];
        int argi = 1;
        QString outS;
        for (int i = 0; i < f.size(); ++i) {
            if (f[i] == '\\' && i + 1 < f.size()) {
                const QChar e = f[++i];
                outS += e == 'n' ? QChar('\n') : e == 't' ? QChar('\t') : e;
            } else if (f[i] == '%' && i + 1 < f.size()) {
                const QChar e = f[++i];
                if (e == '%')
                    outS += '%';
                else
                    outS += a.value(argi++);
            } else {
                outS += f[i];
            }
        }
        *io.out += outS.toUtf8();
        return 0;
    }
    if (cmd == "sleep") {
        m_result.delayMs += int(a.value(0).toDouble() * 1000);
        return 0;
    }
    if (cmd == "cd") {
        const QString p = path(a.value(0, "/"));
        if (!vfs.isDir(p)) {
            *io.err += line("/system/bin/sh: cd: " + a.value(0) + ": No such file or directory");
            return 2;
        }
        m_cwd = p;
        return 0;
    }
    if (cmd == "pwd") {
        *io.out += line(m_cwd);
        return 0;
    }
    if (cmd == "id") {
        *io.out += "uid=2000(shell) gid=2000(shell) groups=2000(shell),1004(input),1007(log),1011(adb),1015(sdcard_rw),3003(inet) context=u:r:shell:s0\n";
        return 0;
    }
    if (cmd == "whoami") {
        *io.out += "shell\n";
        return 0;
    }
    if (cmd == "uname") {
        *io.out += a.contains("-a") ? "Linux localhost 5.15.0-phonesim #1 SMP PREEMPT aarch64 Toybox\n"
                   : a.contains("-m") ? "aarch64\n" : "Linux\n";
        return 0;
    }
    if (cmd == "date") {
        *io.out += line(QDateTime::currentDateTime().toString("ddd MMM d HH:mm:ss t yyyy"));
        return 0;
    }
    if (cmd == "which") {
        int code = 0;
        for (const QString &x : a)
            *io.out += line("/system/bin/" + x);
        return code;
    }
    if (cmd == "getprop")
        return cmdGetprop(a, io);
    if (cmd == "setprop") {
        if (a.size() < 2) {
            *io.err += "usage: setprop NAME VALUE\n";
            return 1;
        }
        m_phone->props()[a[0]] = a[1];
        return 0;
    }
    if (cmd == "ip" || cmd == "ifconfig")
        return cmdIp(cmd == "ifconfig" ? QStringList{"addr", "show"} + a : a, io);
    if (cmd == "wm")
        return cmdWm(a, io);
    if (cmd == "pm")
        return cmdPm(a, io);
    if (cmd == "cmd") {
        if (a.value(0) == "package")
            return cmdPm(a.mid(1), io);
        if (a.value(0) == "activity")
            return cmdAm(a.mid(1), io);
        if (a.value(0) == "settings")
            return cmdSettings(a.mid(1), io);
        if (a.value(0) == "input_method")
            return cmdIme(a.mid(1), io);
        if (a.value(0) == "window")
            return cmdWm(a.mid(1), io);
        *io.err += line("cmd: Can't find service: " + a.value(0));
        return 20;
    }
    if (cmd == "am")
        return cmdAm(a, io);
    if (cmd == "monkey")
        return cmdMonkey(a, io);
    if (cmd == "settings")
        return cmdSettings(a, io);
    if (cmd == "input")
        return cmdInput(a, io);
    if (cmd == "screencap")
        return cmdScreencap(a, io);
    if (cmd == "dumpsys")
        return cmdDumpsys(a, io);
    if (cmd == "ime")
        return cmdIme(a, io);
    if (cmd == "logcat")
        return cmdLogcat(a, io);
    if (cmd == "reboot") {
        m_phone->reboot(a.value(0));
        return 0;
    }
    if (cmd == "svc") {
        if (a.value(0) == "power" && a.value(1) == "stayon")
            return 0;
        return 0;
    }
    if (cmd == "ls")
        return cmdLs(a, io);
    if (cmd == "grep" || cmd == "egrep")
        return cmdGrep(cmd == "egrep" ? QStringList{"-E"} + a : a, io);
    if (cmd == "cat") {
        if (a.isEmpty()) {
            *io.out += io.in;
            return 0;
        }
        int code = 0;
        for (const QString &f : a) {
            const Vfs::Node *node = vfs.node(path(f));
            if (!node) {
                *io.err += line("cat: " + f + ": No such file or directory");
                code = 1;
            } else if (node->dir) {
                *io.err += line("cat: " + f + ": Is a directory");
                code = 1;
            } else {
                *io.out += node->data;
            }
        }
        return code;
    }
    if (cmd == "mkdir") {
        bool parents = false;
        int code = 0;
        for (const QString &x : a) {
            if (x == "-p") {
                parents = true;
                continue;
            }
            if (x.startsWith('-'))
                continue;
            const QString p = path(x);
            if (parents ? !vfs.mkdirs(p) : !vfs.mkdir(p)) {
                if (parents && vfs.isDir(p))
                    continue;
                *io.err += line(QString("mkdir: '%1': %2").arg(x, vfs.exists(p) ? "File exists" : "No such file or directory"));
                code = 1;
            }
        }
        return code;
    }
    if (cmd == "touch") {
        for (const QString &x : a) {
            if (x.startsWith('-'))
                continue;
            if (!vfs.exists(path(x)))
                vfs.writeFile(path(x), QByteArray());
        }
        return 0;
    }
    if (cmd == "rm") {
        bool force = false, recursive = false;
        QStringList files;
        for (const QString &x : a) {
            if (x.startsWith('-') && x.size() > 1) {
                force |= x.contains('f');
                recursive |= x.contains('r') || x.contains('R');
            } else {
                files << x;
            }
        }
        int code = 0;
        for (const QString &f : files) {
            const QString p = path(f);
            if (!vfs.exists(p)) {
                if (!force) {
                    *io.err += line("rm: " + f + ": No such file or directory");
                    code = 1;
                }
                continue;
            }
            if (vfs.isDir(p) && !recursive) {
                *io.err += line("rm: " + f + ": is a directory");
                code = 1;
                continue;
            }
            vfs.remove(p, true);
        }
        return code;
    }
    if (cmd == "rmdir") {
        int code = 0;
        for (const QString &f : a)
            if (!vfs.isDir(path(f)) || !vfs.remove(path(f), false)) {
                *io.err += line("rmdir: " + f + ": Directory not empty");
                code = 1;
            }
        return code;
    }
    if (cmd == "chmod") {
        if (a.size() < 2) {
            *io.err += "chmod: Need 2 arguments\n";
            return 1;
        }
        bool okMode = false;
        const uint mode = a[0].toUInt(&okMode, 8);
        int code = 0;
        for (const QString &f : a.mid(1)) {
            if (!vfs.exists(path(f))) {
                *io.err += line("chmod: " + f + ": No such file or directory");
                code = 1;
            } else if (okMode) {
                vfs.chmod(path(f), mode);
            } else if (a[0].contains("+x")) {
                vfs.chmod(path(f), vfs.node(path(f))->mode | 0111);
            }
        }
        return code;
    }
    if (cmd == "cp" || cmd == "mv") {
        QStringList files;
        for (const QString &x : a)
            if (!x.startsWith('-'))
                files << x;
        if (files.size() < 2) {
            *io.err += line(cmd + ": Need 2 arguments");
            return 1;
        }
        QString dest = path(files.last());
        int code = 0;
        for (const QString &f : files.mid(0, files.size() - 1)) {
            const Vfs::Node *src = vfs.node(path(f));
            if (!src || src->dir) {
                *io.err += line(cmd + ": " + f + ": No such file or directory");
                code = 1;
                continue;
            }
            const QString target = vfs.isDir(dest) ? dest + '/' + Vfs::baseName(path(f)) : dest;
            const Vfs::Node copy = *src;
            vfs.writeFile(target, copy.data, copy.mode);
            if (cmd == "mv")
                vfs.remove(path(f), false);
        }
        return code;
    }
    if (cmd == "stat") {
        int code = 0;
        for (const QString &f : a) {
            if (f.startsWith('-'))
                continue;
            const Vfs::Node *node = vfs.node(path(f));
            if (!node) {
                *io.err += line("stat: '" + f + "': No such file or directory");
                code = 1;
                continue;
            }
            *io.out += line(QString("  File: %1\n  Size: %2\t %3\nAccess: (%4/%5)")
                                .arg(path(f)).arg(node->data.size())
                                .arg(node->dir ? "directory" : "regular file")
                                .arg(node->mode & 07777, 4, 8, QChar('0')).arg(modeString(node)));
        }
        return code;
    }
    if (cmd == "md5sum") {
        return 0;
    }
    if (cmd == "wc") {
        const QByteArray &d = io.in;
        if (a.contains("-l"))
            *io.out += line(QString::number(d.count('\n')));
        else if (a.contains("-c"))
            *io.out += line(QString::number(d.size()));
        else
            *io.out += line(QString("%1 %2 %3").arg(d.count('\n')).arg(QString::fromUtf8(d).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).size()).arg(d.size()));
        return 0;
    }
    if (cmd == "sort" || cmd == "uniq") {
        QStringList lines = QString::fromUtf8(io.in).split('\n', Qt::SkipEmptyParts);
        if (cmd == "sort")
            lines.sort();
        if (cmd == "uniq" || a.contains("-u"))
            lines.removeDuplicates();
        if (a.contains("-r"))
            std::reverse(lines.begin(), lines.end());
        for (const QString &l : lines)
            *io.out += line(l);
        return 0;
    }
    if (cmd == "head" || cmd == "tail") {
        int count = 10;
        for (int i = 0; i < a.size(); ++i) {
            if (a[i] == "-n" && i + 1 < a.size())
                count = a[++i].toInt();
            else if (a[i].startsWith('-') && a[i].mid(1).toInt() > 0)
                count = a[i].mid(1).toInt();
        }
        QStringList lines = QString::fromUtf8(io.in).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        lines = cmd == "head" ? lines.mid(0, count) : lines.mid(qMax(0, lines.size() - count));
        for (const QString &l : lines)
            *io.out += line(l);
        return 0;
    }
    if (cmd == "tr" || cmd == "cut" || cmd == "sed" || cmd == "awk" || cmd == "xargs") {
        *io.out += io.in;  // passed through unchanged
        return 0;
    }
    if (cmd == "test" || cmd == "[") {
        QStringList t = a;
        if (cmd == "[" && !t.isEmpty() && t.last() == "]")
            t.removeLast();
        if (t.size() == 2 && t[0] == "-e")
            return vfs.exists(path(t[1])) ? 0 : 1;
        if (t.size() == 2 && t[0] == "-f")
            return (vfs.exists(path(t[1])) && !vfs.isDir(path(t[1]))) ? 0 : 1;
        if (t.size() == 2 && t[0] == "-d")
            return vfs.isDir(path(t[1])) ? 0 : 1;
        if (t.size() == 2 && t[0] == "-z")
            return t[1].isEmpty() ? 0 : 1;
        if (t.size() == 2 && t[0] == "-n")
            return t[1].isEmpty() ? 1 : 0;
        if (t.size() == 3 && t[1] == "=")
            return t[0] == t[2] ? 0 : 1;
        if (t.size() == 3 && t[1] == "!=")
            return t[0] != t[2] ? 0 : 1;
        if (t.size() == 1)
            return t[0].isEmpty() ? 1 : 0;
        return 1;
    }
    if (cmd == "sh") {
        if (a.size() >= 2 && a[0] == "-c") {
            Shell sub(m_phone);
            ShellResult r = sub.run(a[1], io.in);
            *io.out += r.out;
            *io.err += r.err;
            m_result.delayMs += r.delayMs;
            return r.exitCode;
        }
        if (a.isEmpty()) {
            Shell sub(m_phone);
            ShellResult r = sub.run(QString::fromUtf8(io.in));
            *io.out += r.out;
            *io.err += r.err;
            return r.exitCode;
        }
        const Vfs::Node *script = vfs.node(path(a[0]));
        if (!script) {
            *io.err += line("sh: " + a[0] + ": No such file or directory");
            return 127;
        }
        Shell sub(m_phone);
        ShellResult r = sub.run(QString::fromUtf8(script->data));
        *io.out += r.out;
        *io.err += r.err;
        return r.exitCode;
    }
    if (cmd == "df") {
        *io.out += "Filesystem      1K-blocks    Used Available Use% Mounted on\n"
                   "/dev/block/dm-5  116454012 2345678 114108334   3% /data\n";
        return 0;
    }
    if (cmd == "ps") {
        *io.out += "USER           PID  PPID     VSZ    RSS WCHAN            ADDR S NAME\n"
                   "root             1     0 10862160  4420 0                   0 S init\n"
                   "shell         4242     1 10872000  3200 0                   0 R ps\n";
        return 0;
    }
    if (cmd == "kill" || cmd == "killall" || cmd == "sync")
        return 0;
    *io.err += line(QString("/system/bin/sh: %1: inaccessible or not found").arg(argv[0]));
    return 127;
}

int Shell::cmdGetprop(const QStringList &a, Io &io)
{
    const auto &props = m_phone->props();
    if (a.isEmpty()) {
        for (auto it = props.cbegin(); it != props.cend(); ++it)
            *io.out += line(QString("[%1]: [%2]").arg(it.key(), it.value()));
        return 0;
    }
    *io.out += line(props.value(a[0], a.value(1)));
    return 0;
}

int Shell::cmdIp(const QStringList &a, Io &io)
{
    const QStringList w = a.filter(QRegularExpression("^[^-]"));
    const QString sub = w.value(0);
    if (sub != "addr" && sub != "a" && sub != "address" && sub != "route" && sub != "link") {
        *io.err += line("Object \"" + sub + "\" is unknown, try \"ip help\".");
        return 1;
    }
    const QString dev = w.contains("wlan0") ? "wlan0" : w.contains("lo") ? "lo" : QString();
    const QString ip = m_phone->config().wlanAddress;
    if (sub == "route") {
        if (!m_phone->hasFault("no-wifi"))
            *io.out += line(QString("%1/24 dev wlan0 proto kernel scope link src %2")
                                .arg(ip.section('.', 0, 2) + ".0", ip));
        return 0;
    }
    auto lo = [&] {
        *io.out += "1: lo: <LOOPBACK,UP,LOWER_UP> mtu 65536 qdisc noqueue state UNKNOWN group default qlen 1000\n"
                   "    link/loopback 00:00:00:00:00:00 brd 00:00:00:00:00:00\n"
                   "    inet 127.0.0.1/8 scope host lo\n"
                   "       valid_lft forever preferred_lft forever\n";
    };
    auto wlan = [&] {
        const int idx = m_phone->index();
        const QString mac = QString("02:00:00:%1:%2:%3").arg((idx >> 16) & 0xff, 2, 16, QChar('0'))
                                .arg((idx >> 8) & 0xff, 2, 16, QChar('0')).arg(idx & 0xff, 2, 16, QChar('0'));
        if (m_phone->hasFault("no-wifi")) {
            *io.out += "30: wlan0: <BROADCAST,MULTICAST> mtu 1500 qdisc mq state DOWN group default qlen 3000\n";
            *io.out += line("    link/ether " + mac + " brd ff:ff:ff:ff:ff:ff");
            return;
        }
        *io.out += "30: wlan0: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc mq state UP group default qlen 3000\n";
        *io.out += line("    link/ether " + mac + " brd ff:ff:ff:ff:ff:ff");
        *io.out += line(QString("    inet %1/24 brd %2.255 scope global wlan0").arg(ip, ip.section('.', 0, 2)));
        *io.out += "       valid_lft forever preferred_lft forever\n";
        *io.out += line(QString("    inet6 fe80::%1/64 scope link").arg(idx + 1, 0, 16));
        *io.out += "       valid_lft forever preferred_lft forever\n";
    };
    if (dev.isEmpty()) {
        lo();
        wlan();
    } else if (dev == "lo") {
        lo();
    } else {
        wlan();
    }
    return 0;
}

int Shell::cmdWm(const QStringList &a, Io &io)
{
    const QString sub = a.value(0);
    if (sub == "size") {
        const QString arg = a.value(1);
        if (arg.isEmpty()) {
            const QSize p = m_phone->physicalSize();
            *io.out += line(QString("Physical size: %1x%2").arg(p.width()).arg(p.height()));
            const QSize o = m_phone->sizeOverride();
            if (o.isValid())
                *io.out += line(QString("Override size: %1x%2").arg(o.width()).arg(o.height()));
            return 0;
        }
        if (arg == "reset") {
            m_phone->setSizeOverride(QSize());
            m_phone->log("wm_size", {{"reset", true}});
            return 0;
        }
        static const QRegularExpression re("^(\\d+)x(\\d+)$");
        const auto m = re.match(arg);
        if (!m.hasMatch() || m.captured(1).toInt() <= 0 || m.captured(2).toInt() <= 0) {
            *io.err += line("Error: bad size " + arg);
            return 255;
        }
        const QSize s(m.captured(1).toInt(), m.captured(2).toInt());
        m_phone->setSizeOverride(s);
        m_phone->log("wm_size", {{"width", s.width()}, {"height", s.height()}});
        return 0;
    }
    if (sub == "density") {
        const QString arg = a.value(1);
        if (arg.isEmpty()) {
            *io.out += line(QString("Physical density: %1").arg(m_phone->config().density));
            if (m_phone->densityOverride() > 0)
                *io.out += line(QString("Override density: %1").arg(m_phone->densityOverride()));
            return 0;
        }
        if (arg == "reset") {
            m_phone->setDensityOverride(0);
            m_phone->log("wm_density", {{"reset", true}});
            return 0;
        }
        bool ok = false;
        const int d = arg.toInt(&ok);
        if (!ok || d <= 0) {
            *io.err += line("Error: bad density " + arg);
            return 255;
        }
        m_phone->setDensityOverride(d);
        m_phone->log("wm_density", {{"density", d}});
        return 0;
    }
    *io.err += line("Unknown command: " + sub);
    return 255;
}

QString Shell::installApk(Phone *phone, const QByteArray &apk, const QString &fileName, bool replace)
{
    if (apk.isEmpty())
        return "Failure [INSTALL_FAILED_INVALID_APK: Failed to parse: empty file]";
    // A test APK may name itself: lines "package=..." / "label=..." / "version=..."
    // anywhere in its first kilobytes. Otherwise the file name decides.
    AppPackage p;
    const QString head = QString::fromLatin1(apk.left(8192));
    static const QRegularExpression pkgRe("package=\"?([A-Za-z][A-Za-z0-9_.]*)");
    static const QRegularExpression labelRe("label=([^\\n\\r\"]+)");
    static const QRegularExpression verRe("version=([0-9][0-9A-Za-z_.]*)");
    const auto pm = pkgRe.match(head);
    if (pm.hasMatch()) {
        p.name = pm.captured(1);
    } else {
        const QString base = Vfs::baseName(fileName).section('.', 0, 0);
        if (base.compare("VarelMirror", Qt::CaseInsensitive) == 0)
            p.name = Phone::companionPackage();
        else if (!base.isEmpty())
            p.name = "com.sim." + base.toLower().remove(QRegularExpression("[^a-z0-9_]"));
        else  // a streamed install carries no file name: the content names the app
            p.name = "com.sim.app" + QCryptographicHash::hash(apk, QCryptographicHash::Md5).toHex().left(8);
    }
    const auto lm = labelRe.match(head);
    p.label = lm.hasMatch() ? lm.captured(1).trimmed()
              : p.name == Phone::companionPackage() ? QStringLiteral("VarelMirror") : p.name.section('.', -1);
    const auto vm = verRe.match(head);
    if (vm.hasMatch())
        p.versionName = vm.captured(1);
    if (p.name == Phone::companionPackage()) {
        p.activity = ".MainActivity";
        p.services = QStringList{".VarelMirrorService"};
        p.permissions = QStringList{"android.permission.INTERNET", "android.permission.SYSTEM_ALERT_WINDOW",
                         "android.permission.READ_EXTERNAL_STORAGE", "android.permission.WRITE_EXTERNAL_STORAGE",
                         "android.permission.FOREGROUND_SERVICE"};
    } else {
        p.activity = ".MainActivity";
        p.permissions = QStringList{"android.permission.INTERNET"};
    }
    const bool exists = phone->packages().contains(p.name);
    if (exists && !replace)
        return QString("Failure [INSTALL_FAILED_ALREADY_EXISTS: Attempt to re-install %1 without first uninstalling.]").arg(p.name);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    p.firstInstall = exists ? phone->packages().value(p.name).firstInstall : now;
    p.lastUpdate = now;
    phone->installPackage(p);
    phone->log("package_installed", {{"package", p.name}, {"replace", exists}});
    return QStringLiteral("Success");
}

int Shell::cmdResolveActivity(const QString &pkg, bool brief, Io &io)
{
    const auto &pk = m_phone->packages();
    if (!pk.contains(pkg) || pk[pkg].activity.isEmpty() || !pk[pkg].launchable) {
        *io.out += "No activity found\n";
        return 0;
    }
    const QString comp = pkg + '/' + pk[pkg].activity;
    if (brief) {
        *io.out += "priority=0 preferredOrder=0 match=0x108000 specificIndex=-1 isDefault=false\n";
        *io.out += line(comp);
    } else {
        *io.out += line("Activity Resolver: " + comp);
    }
    return 0;
}

int Shell::cmdPm(const QStringList &a, Io &io)
{
    auto &pk = m_phone->packages();
    const QString sub = a.value(0);
    auto unknownPkg = [&](const QString &what, const QString &name) {
        *io.err += line(QString("Exception occurred while executing '%1':").arg(what));
        *io.err += line("java.lang.IllegalArgumentException: Unknown package: " + name);
        return 255;
    };
    if (sub == "path") {
        const QString name = a.value(1);
        if (!pk.contains(name))
            return 1;
        *io.out += line("package:" + fakeApkPath(name));
        return 0;
    }
    if (sub == "list" && (a.value(1) == "packages" || a.value(1) == "package")) {
        bool third = false, system = false, withPath = false;
        QString filter;
        for (const QString &x : a.mid(2)) {
            if (x == "-3")
                third = true;
            else if (x == "-s")
                system = true;
            else if (x == "-f")
                withPath = true;
            else if (!x.startsWith('-'))
                filter = x;
        }
        for (const AppPackage &p : pk) {
            if ((third && p.system) || (system && !p.system) || (!filter.isEmpty() && !p.name.contains(filter)))
                continue;
            *io.out += line("package:" + (withPath ? fakeApkPath(p.name) + "=" : QString()) + p.name);
        }
        return 0;
    }
    if (sub == "install" || sub == "install-streaming") {
        bool replace = false;
        QString file;
        for (const QString &x : a.mid(1)) {
            if (x == "-r")
                replace = true;
            else if (!x.startsWith('-'))
                file = x;
        }
        if (file.isEmpty()) {
            *io.err += "Error: no package specified\n";
            return 1;
        }
        const Vfs::Node *f = m_phone->vfs().node(path(file));
        if (!f || f->dir) {
            *io.err += line(QString("Error: Unable to open file: %1").arg(file));
            *io.err += "Consider using a file under /data/local/tmp/\n";
            return 1;
        }
        const QString r = installApk(m_phone, f->data, file, replace);
        *io.out += line(r);
        m_phone->log("install", {{"method", "pm"}, {"file", path(file)}, {"result", r}});
        return r == "Success" ? 0 : 1;
    }
    if (sub == "uninstall") {
        QString name = a.value(a.size() - 1);
        if (!pk.contains(name) || pk[name].system) {
            *io.out += "Failure [DELETE_FAILED_INTERNAL_ERROR]\n";
            return 1;
        }
        pk.remove(name);
        if (m_phone->currentIme().startsWith(name + '/'))
            m_phone->setCurrentIme("com.android.inputmethod.latin/.LatinIME");
        m_phone->enabledImes().remove(name + "/.VarelIME");
        if (m_phone->foregroundApp() == name)
            m_phone->setForegroundApp(QString());
        m_phone->log("package_removed", {{"package", name}});
        *io.out += "Success\n";
        return 0;
    }
    if (sub == "clear") {
        const QString name = a.value(a.size() - 1);
        if (!pk.contains(name)) {
            *io.out += "Failed\n";
            return 1;
        }
        m_phone->log("package_cleared", {{"package", name}});
        *io.out += "Success\n";
        return 0;
    }
    if (sub == "grant" || sub == "revoke") {
        const QString name = a.value(1);
        if (!pk.contains(name))
            return unknownPkg(sub, name);
        const QString perm = a.value(2);
        if (!perm.startsWith("android.permission.")) {
            *io.err += line(QString("Exception occurred while executing '%1':").arg(sub));
            *io.err += line("java.lang.IllegalArgumentException: Unknown permission: " + perm);
            return 255;
        }
        m_phone->log("permission", {{"package", name}, {"permission", perm}, {"granted", sub == "grant"}});
        return 0;
    }
    if (sub == "resolve-activity") {
        bool brief = false;
        QString name;
        for (const QString &x : a.mid(1)) {
            if (x == "--brief")
                brief = true;
            else if (!x.startsWith('-'))
                name = x;
        }
        return cmdResolveActivity(name, brief, io);
    }
    if (sub == "enable" || sub == "disable" || sub == "disable-user") {
        const QString name = a.value(a.size() - 1);
        if (!pk.contains(name))
            return unknownPkg(sub, name);
        pk[name].enabled = sub == "enable";
        *io.out += line(QString("Package %1 new state: %2").arg(name, sub == "enable" ? "enabled" : "disabled-user"));
        return 0;
    }
    if (sub == "dump")
        return cmdDumpsys({"package", a.value(1)}, io);
    *io.err += line("Unknown command: " + sub);
    return 255;
}

int Shell::cmdAm(const QStringList &a, Io &io)
{
    const QString sub = a.value(0);
    auto &pk = m_phone->packages();
    // Intent arguments
    QString action, data, component, category;
    QMap<QString, QString> extras;
    QStringList rest;
    for (int i = 1; i < a.size(); ++i) {
        const QString &x = a[i];
        if (x == "-a" && i + 1 < a.size())
            action = a[++i];
        else if (x == "-d" && i + 1 < a.size())
            data = a[++i];
        else if (x == "-n" && i + 1 < a.size())
            component = a[++i];
        else if (x == "-c" && i + 1 < a.size())
            category = a[++i];
        else if ((x == "--es" || x == "--ei" || x == "--ez" || x == "--el" || x == "-e") && i + 2 < a.size()) {
            extras.insert(a[i + 1], a[i + 2]);
            i += 2;
        } else if ((x == "-f" || x == "--user") && i + 1 < a.size())
            ++i;
        else
            rest << x;
    }
    auto intentText = [&] {
        QStringList parts;
        if (!action.isEmpty())
            parts << "act=" + action;
        if (!category.isEmpty())
            parts << "cat=[" + category + "]";
        if (!data.isEmpty())
            parts << "dat=" + data;
        if (!component.isEmpty())
            parts << "cmp=" + component;
        if (!extras.isEmpty())
            parts << "(has extras)";
        return "Intent { " + parts.join(' ') + " }";
    };
    QJsonObject ex;
    for (auto it = extras.cbegin(); it != extras.cend(); ++it)
        ex.insert(it.key(), it.value());
    if (sub == "start" || sub == "start-activity") {
        *io.out += line("Starting: " + intentText());
        QString pkg;
        if (!component.isEmpty()) {
            pkg = component.section('/', 0, 0);
            if (!pk.contains(pkg)) {
                *io.err += line(QString("Error type 3\nError: Activity class {%1} does not exist.").arg(component));
                m_phone->log("am_start", {{"component", component}, {"action", action}, {"ok", false}});
                return 1;
            }
        } else if (action == "android.intent.action.VIEW") {
            pkg = "com.android.chrome";
        } else if (action.startsWith("android.settings.")) {
            pkg = "com.android.settings";
        }
        if (!pkg.isEmpty())
            m_phone->setForegroundApp(pkg);
        m_phone->log("am_start", {{"component", component}, {"action", action}, {"data", data}, {"ok", true},
                                  {"extras", ex}});
        return 0;
    }
    if (sub == "startservice" || sub == "start-service" || sub == "start-foreground-service") {
        const QString pkg = component.section('/', 0, 0);
        const QString cls = component.section('/', 1);
        if (!pk.contains(pkg) || !pk[pkg].services.contains(cls)) {
            *io.out += line("Starting service: " + intentText());
            *io.err += line("Error: Not found; no service started.");
            m_phone->log("am_startservice", {{"component", component}, {"ok", false}, {"extras", ex}});
            return 1;
        }
        *io.out += line("Starting service: " + intentText());
        m_phone->log("am_startservice", {{"component", component}, {"ok", true}, {"extras", ex}});
        const QString act = extras.value("action");
        if (act == "start_script") {
            const QString file = extras.value("data");
            const bool present = m_phone->vfs().exists(file);
            m_phone->log("script_start", {{"file", file}, {"present", present}});
        } else if (act == "stop_all_script") {
            m_phone->log("script_stop_all");
        }
        return 0;
    }
    if (sub == "broadcast") {
        *io.out += line("Broadcasting: " + intentText());
        m_phone->log("am_broadcast", {{"action", action}, {"extras", ex}});
        // The companion app's input method answers two actions when it is the current one.
        const bool imeActive = m_phone->currentIme() == Phone::companionIme() &&
                               pk.contains(Phone::companionPackage());
        if (action == "ZARODURU_INPUT_B64") {
            const QByteArray raw = QByteArray::fromBase64(extras.value("msg").toLatin1());
            const QString text = QString::fromUtf8(raw);
            m_phone->log("ime_text", {{"text", text}, {"delivered", imeActive}});
            if (imeActive)
                m_phone->screen()->typeText(text);
        } else if (action == "ZARODURU_EDITOR_CODE") {
            m_phone->log("ime_editor_action", {{"code", extras.value("code").toInt()}, {"delivered", imeActive}});
        }
        *io.out += "Broadcast completed: result=0\n";
        return 0;
    }
    if (sub == "force-stop" || sub == "kill") {
        const QString pkg = rest.value(rest.size() - 1);
        if (m_phone->foregroundApp() == pkg)
            m_phone->setForegroundApp(QString());
        m_phone->log("am_force_stop", {{"package", pkg}});
        return 0;
    }
    *io.err += line("Unknown command: " + sub);
    return 255;
}

int Shell::cmdMonkey(const QStringList &a, Io &io)
{
    QString pkg;
    for (int i = 0; i < a.size(); ++i)
        if (a[i] == "-p" && i + 1 < a.size())
            pkg = a[i + 1];
    const auto &pk = m_phone->packages();
    *io.out += "  bash arg: -p\n";
    if (pkg.isEmpty() || !pk.contains(pkg) || !pk[pkg].launchable || pk[pkg].activity.isEmpty()) {
        *io.out += "** No activities found to run, monkey aborted.\n";
        m_phone->log("monkey", {{"package", pkg}, {"ok", false}});
        return 252;
    }
    m_phone->setForegroundApp(pkg);
    m_phone->log("monkey", {{"package", pkg}, {"ok", true}});
    *io.out += "Events injected: 1\n## Network stats: elapsed time=14ms (0ms mobile, 0ms wifi, 14ms not connected)\n";
    return 0;
}

int Shell::cmdSettings(const QStringList &a, Io &io)
{
    const QString sub = a.value(0);
    const QString ns = a.value(1);
    auto &s = m_phone->settings();
    if (ns != "system" && ns != "secure" && ns != "global") {
        *io.err += line("Invalid namespace '" + ns + "'");
        return 255;
    }
    if (sub == "get") {
        *io.out += line(s[ns].value(a.value(2), "null"));
        return 0;
    }
    if (sub == "put") {
        if (a.size() < 4) {
            *io.err += "Missing value\n";
            return 255;
        }
        s[ns][a[2]] = a[3];
        m_phone->log("settings_put", {{"namespace", ns}, {"key", a[2]}, {"value", a[3]}});
        return 0;
    }
    if (sub == "delete") {
        s[ns].remove(a.value(2));
        *io.out += "Deleted 1 rows\n";
        return 0;
    }
    if (sub == "list") {
        for (auto it = s[ns].cbegin(); it != s[ns].cend(); ++it)
            *io.out += line(it.key() + "=" + it.value());
        return 0;
    }
    *io.err += line("Invalid command: " + sub);
    return 255;
}

int Shell::cmdInput(const QStringList &a0, Io &io)
{
    QStringList a = a0;
    // optional source word (touchscreen, keyboard ...)
    static const QStringList sources{"touchscreen", "keyboard", "mouse", "touchpad", "dpad", "gamepad", "stylus"};
    if (!a.isEmpty() && sources.contains(a[0]))
        a.removeFirst();
    const QString sub = a.value(0);
    Screen *sc = m_phone->screen();
    auto num = [&](int i, bool *ok) { return int(a.value(i).toDouble(ok)); };
    if (sub == "tap" && a.size() >= 3) {
        bool ok1, ok2;
        const int x = num(1, &ok1), y = num(2, &ok2);
        if (!ok1 || !ok2) {
            *io.err += line("Error: Invalid arguments for command: tap");
            return 255;
        }
        sc->touch(x, y, m_phone->displaySize(), true);
        m_phone->log("input", {{"type", "tap"}, {"x", x}, {"y", y}});
        return 0;
    }
    if ((sub == "swipe" || sub == "draganddrop") && a.size() >= 5) {
        bool ok = true, o;
        QList<int> v;
        for (int i = 1; i <= 4; ++i) {
            v << num(i, &o);
            ok &= o;
        }
        if (!ok) {
            *io.err += line("Error: Invalid arguments for command: " + sub);
            return 255;
        }
        sc->swipe(v[0], v[1], v[2], v[3], m_phone->displaySize());
        m_phone->log("input", {{"type", sub}, {"x1", v[0]}, {"y1", v[1]}, {"x2", v[2]}, {"y2", v[3]},
                               {"duration", a.value(5).toInt()}});
        return 0;
    }
    if (sub == "keyevent" || sub == "keycombination") {
        QJsonArray codes;
        for (const QString &k : a.mid(1)) {
            if (k.startsWith("--"))
                continue;
            bool ok = false;
            int code = k.toInt(&ok);
            if (!ok) {
                static const QMap<QString, int> names{{"KEYCODE_HOME", 3}, {"KEYCODE_BACK", 4}, {"KEYCODE_POWER", 26},
                                                      {"KEYCODE_ENTER", 66}, {"KEYCODE_MENU", 82},
                                                      {"KEYCODE_APP_SWITCH", 187}, {"KEYCODE_WAKEUP", 224},
                                                      {"KEYCODE_VOLUME_UP", 24}, {"KEYCODE_VOLUME_DOWN", 25}};
                code = names.value(k, -1);
            }
            if (code < 0) {
                *io.err += line("Error: Unknown keycode: " + k);
                return 255;
            }
            codes.append(code);
            sc->key(code);
            if (code == 3)
                m_phone->setForegroundApp(QString());
            if (code == 26)
                m_phone->setDisplayOn(!m_phone->displayOn());
            if (code == 224)
                m_phone->setDisplayOn(true);
            if (code == 223)
                m_phone->setDisplayOn(false);
        }
        m_phone->log("input", {{"type", "keyevent"}, {"codes", codes}});
        return 0;
    }
    if (sub == "text" && a.size() >= 2) {
        QString t = a.mid(1).join(' ');
        t.replace("%s", " ");
        sc->typeText(t);
        m_phone->log("input", {{"type", "text"}, {"text", t}});
        return 0;
    }
    *io.err += "Usage: input [<source>] <command> [<arg>...]\n";
    return 255;
}

int Shell::cmdScreencap(const QStringList &a, Io &io)
{
    const bool png = a.contains("-p");
    QString file;
    for (const QString &x : a)
        if (!x.startsWith('-'))
            file = x;
    const QImage img = m_phone->screen()->snapshot(m_phone->displaySize());
    QByteArray bytes;
    if (png || file.endsWith(".png")) {
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
    } else {
        const QImage rgba = img.convertToFormat(QImage::Format_RGBA8888);
        QByteArray hdr(16, '\0');
        auto put = [&](int off, quint32 v) { memcpy(hdr.data() + off, &v, 4); };
        put(0, quint32(rgba.width()));
        put(4, quint32(rgba.height()));
        put(8, 1);
        put(12, 0);
        bytes = hdr + QByteArray(reinterpret_cast<const char *>(rgba.constBits()), int(rgba.sizeInBytes()));
    }
    m_phone->log("screencap", {{"png", png}, {"file", file}, {"bytes", bytes.size()}});
    if (!file.isEmpty()) {
        if (!m_phone->vfs().writeFile(path(file), bytes)) {
            *io.err += line("Error opening file: " + file + " (No such file or directory)");
            return 1;
        }
        return 0;
    }
    *io.out += bytes;
    return 0;
}

int Shell::cmdDumpsys(const QStringList &a, Io &io)
{
    const QString svc = a.value(0);
    auto &pk = m_phone->packages();
    if (svc == "clipboard") {
        const QString c = m_phone->clipboard();
        *io.out += "Clipboard for user 0:\n";
        *io.out += line("  mClipData: " + (c.isEmpty() ? QStringLiteral("null") : QString(c).replace('\n', ' ')));
        return 0;
    }
    if (svc == "package") {
        const QString name = a.value(1);
        if (name.isEmpty() || !pk.contains(name)) {
            if (!name.isEmpty())
                *io.out += line("Unable to find package: " + name);
            return 0;
        }
        const AppPackage &p = pk[name];
        *io.out += "Packages:\n";
        *io.out += line(QString("  Package [%1] (5ee%2):").arg(name).arg(qHash(name) % 10000));
        *io.out += line("    versionCode=" + QString::number(p.versionCode) + " minSdk=21 targetSdk=33");
        *io.out += line("    versionName=" + p.versionName);
        *io.out += line("    codePath=" + fakeApkPath(name).section('/', 0, -2));
        *io.out += "    requested permissions:\n";
        for (const QString &perm : p.permissions)
            *io.out += line("      " + perm);
        *io.out += "    install permissions:\n";
        for (const QString &perm : p.permissions)
            *io.out += line("      " + perm + ": granted=true");
        return 0;
    }
    if (svc == "deviceidle") {
        if (a.value(1) == "whitelist") {
            for (const QString &x : a.mid(2)) {
                if (x.startsWith('+')) {
                    if (!pk.contains(x.mid(1))) {
                        *io.out += line("Package not found: " + x.mid(1));
                        continue;
                    }
                    *io.out += line("Added: " + x.mid(1));
                    m_phone->log("deviceidle_whitelist", {{"package", x.mid(1)}});
                } else if (x.startsWith('-')) {
                    *io.out += line("Removed: " + x.mid(1));
                }
            }
            return 0;
        }
        *io.out += "  mState=ACTIVE\n";
        return 0;
    }
    if (svc == "window" || svc == "display") {
        const QSize s = m_phone->displaySize();
        *io.out += line(QString("  mDisplayWidth=%1 mDisplayHeight=%2").arg(s.width()).arg(s.height()));
        *io.out += line(QString("  init=%1x%2 %3dpi cur=%1x%2").arg(s.width()).arg(s.height()).arg(m_phone->density()));
        *io.out += line(QString("  mScreenOn=%1").arg(m_phone->displayOn() ? "true" : "false"));
        return 0;
    }
    if (svc == "power") {
        *io.out += line(QString("  mWakefulness=%1").arg(m_phone->displayOn() ? "Awake" : "Asleep"));
        return 0;
    }
    if (svc == "battery") {
        *io.out += "Current Battery Service state:\n  AC powered: false\n  USB powered: true\n  level: 87\n  scale: 100\n  status: 2\n  temperature: 300\n";
        return 0;
    }
    if (svc == "input_method") {
        *io.out += line("  mCurMethodId=" + m_phone->currentIme());
        return 0;
    }
    if (svc == "activity") {
        *io.out += line("  mResumedActivity: ActivityRecord{0 u0 " +
                        (m_phone->foregroundApp().isEmpty() ? QStringLiteral("com.android.launcher3/.Launcher")
                                                            : m_phone->foregroundApp() + "/.MainActivity") + "}");
        return 0;
    }
    *io.out += line("Can't find service: " + svc);
    return 0;
}

int Shell::cmdIme(const QStringList &a, Io &io)
{
    const QString sub = a.value(0);
    const QString id = a.value(a.size() - 1);
    const QStringList avail = m_phone->availableImes();
    if (sub == "list") {
        for (const QString &x : avail)
            if (!a.contains("-a") && !a.contains("-s") ? m_phone->enabledImes().contains(x) : true)
                *io.out += line(a.contains("-s") ? x : x + ":");
        return 0;
    }
    if (sub != "enable" && sub != "disable" && sub != "set" && sub != "reset") {
        *io.err += line("Unknown command: " + sub);
        return 255;
    }
    if (sub == "reset") {
        m_phone->setCurrentIme("com.android.inputmethod.latin/.LatinIME");
        return 0;
    }
    if (!avail.contains(id)) {
        *io.err += line(QString("Unknown input method %1 cannot be %2 for user #0")
                            .arg(id, sub == "set" ? "selected" : sub + "d"));
        return 255;
    }
    if (sub == "enable") {
        const bool was = m_phone->enabledImes().contains(id);
        m_phone->enabledImes().insert(id);
        *io.out += line(QString("Input method %1: %2").arg(id, was ? "already enabled for user #0" : "enabled for user #0"));
    } else if (sub == "disable") {
        m_phone->enabledImes().remove(id);
        if (m_phone->currentIme() == id)
            m_phone->setCurrentIme("com.android.inputmethod.latin/.LatinIME");
        *io.out += line(QString("Input method %1: now disabled for user #0").arg(id));
    } else {
        m_phone->enabledImes().insert(id);
        m_phone->setCurrentIme(id);
        *io.out += line(QString("Input method %1 selected for user #0").arg(id));
    }
    m_phone->log("ime", {{"op", sub}, {"id", id}});
    return 0;
}

int Shell::cmdLs(const QStringList &a, Io &io)
{
    bool lng = false, all = false;
    QStringList targets;
    for (const QString &x : a) {
        if (x.startsWith('-') && x.size() > 1) {
            lng |= x.contains('l');
            all |= x.contains('a');
        } else {
            targets << x;
        }
    }
    if (targets.isEmpty())
        targets << m_cwd;
    Vfs &vfs = m_phone->vfs();
    int code = 0;
    auto entry = [&](const QString &name, const Vfs::Node *n) {
        if (!lng)
            return line(name);
        return line(QString("%1 1 shell shell %2 %3 %4")
                        .arg(modeString(n)).arg(n->data.size(), 8)
                        .arg(QDateTime::fromSecsSinceEpoch(n->mtime).toString("yyyy-MM-dd HH:mm"), name));
    };
    for (const QString &t : targets) {
        const QString p = path(t);
        const Vfs::Node *n = vfs.node(p);
        if (!n) {
            *io.err += line("ls: " + t + ": No such file or directory");
            code = 1;
            continue;
        }
        if (!n->dir) {
            *io.out += entry(t, n);
            continue;
        }
        if (targets.size() > 1)
            *io.out += line(t + ":");
        if (lng)
            *io.out += line(QString("total %1").arg(vfs.list(p).size()));
        for (const QString &name : vfs.list(p)) {
            if (!all && name.startsWith('.'))
                continue;
            *io.out += entry(name, vfs.node(p + (p == "/" ? "" : "/") + name));
        }
    }
    return code;
}

int Shell::cmdGrep(const QStringList &a, Io &io)
{
    bool only = false, invert = false, icase = false, quiet = false, fixed = false, count = false;
    QString pattern;
    QStringList files;
    bool havePattern = false;
    for (int i = 0; i < a.size(); ++i) {
        const QString &x = a[i];
        if (x.startsWith('-') && x.size() > 1 && !havePattern) {
            if (x == "-e" && i + 1 < a.size()) {
                pattern = a[++i];
                havePattern = true;
                continue;
            }
            only |= x.contains('o');
            invert |= x.contains('v');
            icase |= x.contains('i');
            quiet |= x.contains('q');
            fixed |= x.contains('F');
            count |= x.contains('c');
        } else if (!havePattern) {
            pattern = x;
            havePattern = true;
        } else {
            files << x;
        }
    }
    QByteArray input = io.in;
    if (!files.isEmpty()) {
        input.clear();
        for (const QString &f : files)
            if (const Vfs::Node *n = m_phone->vfs().node(path(f)))
                input += n->data;
    }
    QRegularExpression re(fixed ? QRegularExpression::escape(pattern) : pattern,
                          icase ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption);
    if (!re.isValid()) {
        *io.err += "grep: bad regex\n";
        return 2;
    }
    int matches = 0;
    const QStringList lines = QString::fromUtf8(input).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString &l = lines[i];
        if (i == lines.size() - 1 && l.isEmpty())
            break;
        const bool m = re.match(l).hasMatch();
        if (m == invert)
            continue;
        ++matches;
        if (quiet || count)
            continue;
        if (only && !invert) {
            auto it = re.globalMatch(l);
            while (it.hasNext())
                *io.out += line(it.next().captured(0));
        } else {
            *io.out += line(l);
        }
    }
    if (count)
        *io.out += line(QString::number(matches));
    return matches > 0 ? 0 : 1;
}

int Shell::cmdLogcat(const QStringList &a, Io &io)
{
    if (a.contains("-c"))
        return 0;
    const QString t = QDateTime::currentDateTime().toString("MM-dd HH:mm:ss.zzz");
    *io.out += "--------- beginning of main\n";
    *io.out += line(t + "  1000  1000 I ActivityManager: Start proc com.android.systemui");
    *io.out += line(t + "  2000  2000 I phonesim: simulated phone " + m_phone->config().name);
    if (!a.contains("-d"))
        m_result.delayMs += 0;
    return 0;
}
