// The phone shell's syntax: the lexer that cuts a command line into words and
// operators, and the parser that builds the tree the interpreter runs.
#include "shellsyntax.h"

#include <QRegularExpression>

namespace shellsyntax {

// Returns the index just past the ')' that closes the group, counting nesting from the '(' at i+1.
// A single-quoted stretch is skipped whole, and an unclosed quote runs to the end. A backslash
// skips the next character. Example: for "$(a (b))x" with i = 0, depth goes 1, 2, 1, 0 at index 7,
// so the result is 8, the index of 'x'.
int substitutionEnd(const QString &text, int i)
{
    int depth = 0;
    for (int j = i + 1; j < text.size(); ++j) {
        const QChar c = text[j];
        if (c == '\'') {
            const int e = text.indexOf('\'', j + 1);
            j = e < 0 ? text.size() - 1 : e;
        } else if (c == '\\') {
            ++j;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0)
                return j + 1;
        }
    }
    return text.size();
}

namespace {

// One lexer token. A Word keeps its raw text, quotes included. An Op is one of ";", "&", "&&",
// "|", "||", "(", ")", and newlines also arrive as ";". A Redir carries its operator in s and its
// descriptor in fd. End is appended last so the parser always has a token to stop on.
struct Tok
{
    enum Kind { Word, Op, Redir, End } kind = End;
    QString s;
    int fd = -1;
};

// Characters that end an unquoted word. '#' is not among them, so it starts a comment only where a
// token would begin: in "a#b" it stays part of the word.
bool isDelim(QChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == ';' || c == '&' || c == '|' || c == '<' || c == '>' || c == '(' ||
           c == ')';
}

// The redirection operator at line[i] ('<' or '>') with what follows it ('>' or '&'),
// for descriptor fd (-1: the operator's own, 0 for '<', 1 for '>').
Tok redirection(const QString &line, int &i, int fd)
{
    const QChar c = line[i++];
    // The token starts as the bare operator. Example: "<" gets fd 0, ">" gets fd 1, and "2>" keeps
    // fd 2.
    Tok t{Tok::Redir, QString(c), fd < 0 ? (c == '<' ? 0 : 1) : fd};
    const QChar next = i < line.size() ? line[i] : QChar();
    // After a descriptor number, "<>" reads as ">>" too.
    if (next == '>' && (c == '>' || fd >= 0)) {
        t.s = ">>";
        ++i;
    } else if (next == '&') {
        t.s = ">&";
        ++i;
    }
    return t;
}

// Returns the tokens ending with End. On an unclosed single quote, double quote or backtick, it
// sets *ok to false and returns the tokens so far, with no End and without the unfinished word.
std::vector<Tok> lex(const QString &line, bool *ok)
{
    std::vector<Tok> toks;
    *ok = true;
    int i = 0;
    const int n = line.size();
    while (i < n) {
        const QChar c = line[i];
        // '\r' counts as a blank, so CRLF line endings lex like plain newlines.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') {
            while (i < n && line[i] != '\n')
                ++i;
            continue;
        }
        // Newline and ';' both become ";", so the parser sees one kind of separator.
        if (c == '\n' || c == ';') {
            toks.push_back({Tok::Op, ";"});
            ++i;
            continue;
        }
        // A doubled character becomes "&&" or "||". A single "&" is skipped by the parser exactly
        // like ";".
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
            toks.push_back(redirection(line, i, -1));
            continue;
        }
        // a word
        QString w;
        while (i < n && !isDelim(line[i])) {
            const QChar d = line[i];
            // Single-quoted text is copied verbatim with its quotes, so later expansion can still
            // tell it was quoted.
            if (d == '\'') {
                const int e = line.indexOf('\'', i + 1);
                if (e < 0) {
                    *ok = false;
                    return toks;
                }
                w += line.mid(i, e - i + 1);
                i = e + 1;
            } else if (d == '"') {
                // Inside double quotes, a backslash skips the next character. A "$(" jumps to the
                // end of its substitution, so a '"' nested inside $( ) does not close the string.
                // substitutionEnd - 1 plus the ++j lands just past the ')'.
                int j = i + 1;
                while (j < n && line[j] != '"') {
                    if (line[j] == '\\')
                        ++j;
                    else if (line[j] == '$' && j + 1 < n && line[j + 1] == '(')
                        j = substitutionEnd(line, j) - 1;
                    ++j;
                }
                if (j >= n) {
                    *ok = false;
                    return toks;
                }
                w += line.mid(i, j - i + 1);
                i = j + 1;
            } else if (d == '\\') {
                // The backslash is kept together with the character it escapes. A trailing
                // backslash copies just itself, and i passes n, ending the word.
                w += line.mid(i, 2);
                i += 2;
            } else if (d == '$' && i + 1 < n && line[i + 1] == '(') {
                // The whole $( ... ) is taken into the word, including any blanks or operators
                // inside it. An unclosed one takes the rest of the line.
                const int e = substitutionEnd(line, i);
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
            toks.push_back(redirection(line, i, w.toInt()));
            continue;
        }
        toks.push_back({Tok::Word, w});
    }
    toks.push_back({Tok::End, QString()});
    return toks;
}

// Recursive descent over the token vector, with m_i as the cursor. The levels are list, and-or
// chain, pipeline, then command. On an error it sets the sticky failed flag, and each level
// returns its partial node instead of throwing.
class Parser
{
public:
    explicit Parser(std::vector<Tok> t)
        : m_t(std::move(t))
    {
    }
    bool failed = false;

    // stops holds the keywords that end this list when they appear as a command's first word
    // ("then", "done", "fi", "}"), so an inner list hands control back to the construct expecting
    // them. ")" and End also end a list. Leading and repeated ";" and "&" are skipped, so an empty
    // list is allowed.
    Node parseList(const QStringList &stops)
    {
        Node list;
        list.type = Node::List;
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
            // After each and-or chain, only a separator or a stop may follow. Example: in "(a) b",
            // the word b right after the group sets failed.
            if (!(isOp(";") || isOp("&") || cur().kind == Tok::End || isOp(")") ||
                  (cur().kind == Tok::Word && stops.contains(cur().s)))) {
                failed = true;
                return list;
            }
        }
    }

private:
    // Indexing is in range because lex ends the vector with End and no step ever consumes End.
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

    // ops[k] is the operator between kids[k] and kids[k+1].
    Node parseAndOr(const QStringList &stops)
    {
        Node n;
        n.type = Node::AndOr;
        n.kids.push_back(parsePipeline(stops));
        while (!failed && (isOp("&&") || isOp("||"))) {
            n.ops << cur().s;
            ++m_i;
            // Because newlines lex as ";", a line break right after && or || also sets failed.
            while (isOp(";"))
                failed = true, ++m_i;
            n.kids.push_back(parsePipeline(stops));
        }
        return n;
    }

    Node parsePipeline(const QStringList &stops)
    {
        Node n;
        n.type = Node::Pipeline;
        // "!" negates only as a separate word at the start of a pipeline.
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

    Node parseCommand(const QStringList &stops)
    {
        Node n;
        // The items after "in" run up to the next operator token. So "do" needs a ';' or newline
        // before it, or it becomes an item. Without "in", words stays empty.
        if (isWord("for")) {
            ++m_i;
            n.type = Node::For;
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
        // kids[0] is the condition, kids[1] the then-branch and the optional kids[2] the
        // else-branch.
        if (isWord("if")) {
            ++m_i;
            n.type = Node::If;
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
        // "( )" and "{ }" both build a Group node, so the tree does not record which form was
        // written. "{" and "}" count only as separate words.
        if (isOp("(")) {
            ++m_i;
            n.type = Node::Group;
            n.kids.push_back(parseList({}));
            if (isOp(")"))
                ++m_i;
            else
                failed = true;
            return n;
        }
        if (isWord("{")) {
            ++m_i;
            n.type = Node::Group;
            n.kids.push_back(parseList({"}"}));
            expectWord("}");
            return n;
        }
        // Words and redirections may come in any order. A stop word ends the command only in first
        // position, so "echo fi" keeps "fi" as an argument. A redirection must be followed
        // directly by its target word.
        n.type = Node::Simple;
        for (;;) {
            const Tok &t = cur();
            if (t.kind == Tok::Word) {
                if (n.words.isEmpty() && stops.contains(t.s))
                    break;
                n.words << t.s;
                ++m_i;
            } else if (t.kind == Tok::Redir) {
                Node::Redir r;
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
        // A command with neither words nor redirections is an error. Example: "a |" reaches End
        // here.
        if (n.words.isEmpty() && n.redirs.empty())
            failed = true;
        return n;
    }

    std::vector<Tok> m_t;
    int m_i = 0;
};

} // namespace

// Lexing errors are reported before any parsing. When the parse fails, *root still receives the
// partial tree.
bool parse(const QString &text, Node *root, QString *error)
{
    bool ok = false;
    auto toks = lex(text, &ok);
    if (!ok) {
        *error = QStringLiteral("unterminated quoted string");
        return false;
    }
    Parser p(std::move(toks));
    *root = p.parseList({});
    if (p.failed) {
        *error = QStringLiteral("unexpected token");
        return false;
    }
    return true;
}

// Ignores the lexer's ok flag, so an unclosed quote drops that word and all after it. Operator and
// redirection tokens are dropped, and a redirection's target stays as a word. Example: "echo 2>x"
// gives ["echo", "x"]. $( ) and backticks are kept as text.
QStringList splitWords(const QString &line)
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
            // lex only emits words whose single quotes are closed, so e is found.
            if (s[i] == '\'') {
                const int e = s.indexOf('\'', i + 1);
                w += s.mid(i + 1, e - i - 1);
                i = e;
            } else if (s[i] == '"') {
                int j = i + 1;
                while (j < s.size() && s[j] != '"') {
                    // Inside double quotes, a backslash always drops itself and keeps the next
                    // character.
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

// Each ' becomes '\'' (close, escaped quote, reopen). Example: it's gives 'it'\''s'.
QString quote(const QString &word)
{
    QString w = word;
    w.replace("'", "'\\''");
    return '\'' + w + '\'';
}

} // namespace shellsyntax
