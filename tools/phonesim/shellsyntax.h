#pragma once
// The phone shell's syntax: a command line parsed into a tree of lists, and-or
// chains, pipelines, loops, groups and simple commands; words stay raw.

#include <QString>
#include <QStringList>

#include <vector>

namespace shellsyntax {

struct Node
{
    enum Type { List, AndOr, Pipeline, Simple, For, If, Group };
    struct Redir
    {
        int fd = 1;
        QString op;     // ">", ">>", "<", ">&"
        QString target; // raw word
    };
    Type type = Simple;
    std::vector<Node> kids;
    QStringList ops; // AndOr: "&&" or "||" between kids
    bool negate = false;
    QStringList words; // Simple: raw words; For: raw item words
    QString var;       // For
    std::vector<Redir> redirs;
};

// Parses a whole command line into a List node. On a syntax error: false and
// what is wrong ("unterminated quoted string", "unexpected token").
bool parse(const QString &text, Node *root, QString *error);

// The index just past the $( ... ) group starting at text[i] == '$', text[i+1] == '('
// (the end of the text when it is not closed).
int substitutionEnd(const QString &text, int i);

// Splits a command line into words the way sh would (quotes removed, no expansion).
QStringList splitWords(const QString &line);
// The word in single quotes, safe to paste into a command line.
QString quote(const QString &word);

} // namespace shellsyntax
