// Opens a console window for the operator: on Windows a command interpreter
// window, elsewhere the user's terminal emulator.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace platform {

// One command: program and arguments. Each word is quoted for the shell, so a
// folder or path never turns into shell syntax.
using CommandWords = QStringList;

// Opens a terminal whose working folder is `folder`, runs `commands` one after
// the other while each succeeds (like "a && b"), then leaves an interactive
// shell open, as "cmd /K" does. Returns false when no terminal could start.
bool openTerminal(const QString &folder, const QVector<CommandWords> &commands = {});

// The program and arguments openTerminal would start. Empty when no terminal
// emulator is known on this machine.
QStringList terminalCommandLine(const QVector<CommandWords> &commands);

// The shell text that runs `commands` joined by "&&", every word quoted.
QString commandSequenceText(const QVector<CommandWords> &commands);

} // namespace platform
