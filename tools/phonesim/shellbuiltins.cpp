// The phone shell's POSIX commands: the shell's own built-ins (exit, export, cd,
// sh, test, ...), file commands on the phone's file system and the text tools.
#include "phone.h"
#include "shellcommands.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace {

// Maps the file-type bits of a node's mode (the POSIX S_IFMT field, mask 0170000) to the letter ls
// puts first. Regular files (0100000) and modes with no type bits fall to the default, where the
// node's own dir flag decides between 'd' and '-'.
QChar typeLetter(const Vfs::Node *n)
{
    switch (n->mode & 0170000) {
    case 0040000:
        return 'd';
    case 0120000:
        return 'l';
    case 0020000:
        return 'c';
    case 0060000:
        return 'b';
    case 0010000:
        return 'p';
    case 0140000:
        return 's';
    default:
        return n->dir ? 'd' : '-';
    }
}

// Builds the ten-character ls mode column: the type letter, then one letter per permission bit
// from 0400 down to 0001. For example, mode 0100755 gives '-' and then masks 0400, 0200 and 0100
// set, 0040 set, 0020 clear, and so on, which is "-rwxr-xr-x".
QString modeString(const Vfs::Node *n)
{
    QString s = typeLetter(n);
    const char *rwx = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        s += (n->mode & (0400 >> i)) ? QChar(rwx[i]) : QChar('-');
    return s;
}

// ------------------------------------------------------------------ the shell itself
// true, :, and the commands that have nothing to do here (kill, sync, md5sum).
int cmdNothing(const ShellCall &, const QStringList &, ShellIo &)
{
    // Succeeds without doing anything or writing any output, whatever its arguments are.
    return 0;
}

int cmdFalse(const ShellCall &, const QStringList &, ShellIo &)
{
    // Always returns 1 and prints nothing, so `false && x` skips x and `false || x` runs it.
    return 1;
}

// exec, nohup, command: run the rest of the words as a command.
int cmdExec(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    // A bare `exec` or `command` has nothing to run and counts as success.
    if (a.isEmpty())
        return 0;
    // Hands the remaining words back to the shell's command lookup, with this call's VAR=value
    // assignments, so `nohup /system/bin/ls` runs ls with the same standard input and output.
    return c.shell.runCommand(a, c.assigns, io);
}

int cmdExit(const ShellCall &c, const QStringList &a, ShellIo &)
{
    // Writes straight into the result run() will return, rather than only returning a status, so
    // the caller learns the shell should close.
    ShellResult &r = c.shell.result();
    r.exitShell = true;
    // With no argument the status of the previous command is kept. A given code is cut to 8 bits,
    // so `exit 257` yields 1 and a non-number yields 0.
    r.exitCode = a.isEmpty() ? c.shell.lastStatus() : (a[0].toInt() & 0xff);
    // Stops the rest of the command line, so in `exit 3; echo x` the echo never runs.
    c.shell.stop();
    return r.exitCode;
}

int cmdExport(const ShellCall &c, const QStringList &a, ShellIo &)
{
    // Only NAME=value words change anything. A bare name or a word starting with '=' (eq is 0) is
    // skipped silently, and a later NAME=... for the same name overwrites the earlier one.
    for (const QString &x : a) {
        const int eq = x.indexOf('=');
        if (eq > 0)
            c.shell.vars()[x.left(eq)] = x.mid(eq + 1);
    }
    return 0;
}

int cmdUnset(const ShellCall &c, const QStringList &a, ShellIo &)
{
    // Removing a name that was never set is harmless and still returns success.
    for (const QString &x : a)
        c.shell.vars().remove(x);
    return 0;
}

int cmdSleep(const ShellCall &c, const QStringList &a, ShellIo &)
{
    // No real waiting happens. The seconds, fractional allowed, are added to the command line's
    // reported delay: `sleep 1.5` adds 1500 ms, and a non-numeric argument adds 0.
    c.shell.result().delayMs += int(a.value(0).toDouble() * 1000);
    return 0;
}

int cmdCd(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    // With no argument the target is "/". The path is resolved before it is stored, so the working
    // directory keeps the resolved form of what was typed.
    const QString p = c.phone->vfs().resolve(c.shell.path(a.value(0, "/")));
    if (!c.phone->vfs().isDir(p)) {
        *io.err += line("/system/bin/sh: cd: " + a.value(0) + ": No such file or directory");
        // On failure the working directory is left unchanged and status 2 is returned.
        return 2;
    }
    c.shell.setCwd(p);
    return 0;
}

int cmdPwd(const ShellCall &c, const QStringList &, ShellIo &io)
{
    *io.out += line(c.shell.cwd());
    return 0;
}

// Runs a script in a new shell of the same phone; its output joins ours.
ShellResult runSubshell(const ShellCall &c, const QString &script, const QByteArray &in, ShellIo &io)
{
    // A separate Shell object, so any cd, variables or stop flag in the script change only this
    // subshell's state, never the caller's.
    Shell sub(c.phone);
    // The subshell gets its own output buffers, which are appended to ours afterwards, so its
    // output comes after anything already written by this pipeline stage.
    const ShellResult r = sub.run(script, in);
    *io.out += r.out;
    *io.err += r.err;
    return r;
}

// sh -c LINE, sh (the script on standard input), sh FILE.
int cmdSh(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    // `sh -c LINE` passes our own standard input on to LINE. Words after LINE are ignored.
    if (a.size() >= 2 && a[0] == "-c") {
        const ShellResult r = runSubshell(c, a[1], io.in, io);
        // Only the -c form carries the subshell's sleep time over into this command line's delay.
        c.shell.result().delayMs += r.delayMs;
        return r.exitCode;
    }
    // With no arguments the whole standard input is the script, and the script itself then reads
    // empty input.
    if (a.isEmpty())
        return runSubshell(c, QString::fromUtf8(io.in), QByteArray(), io).exitCode;
    const Vfs::Node *script = c.phone->vfs().node(c.shell.path(a[0]));
    if (!script) {
        *io.err += line("sh: " + a[0] + ": No such file or directory");
        // 127 is what sh reports for a script it cannot find.
        return 127;
    }
    // The file's bytes are run as the script, read as UTF-8, with empty standard input.
    return runSubshell(c, QString::fromUtf8(script->data), QByteArray(), io).exitCode;
}

// test and [.
int cmdTest(const ShellCall &c, const QStringList &a, ShellIo &)
{
    Vfs &vfs = c.phone->vfs();
    QStringList t = a;
    // Only the `[` spelling drops a closing "]"; `test a ]` keeps it as a word.
    if (c.name == "[" && !t.isEmpty() && t.last() == "]")
        t.removeLast();
    // Each form is matched by exact word count. `[ -f /x ]` becomes ["-f", "/x"] and takes the -f
    // branch, and any other shape falls to the final return 1.
    if (t.size() == 2 && t[0] == "-e")
        return vfs.exists(c.shell.path(t[1])) ? 0 : 1;
    if (t.size() == 2 && t[0] == "-f")
        return (vfs.exists(c.shell.path(t[1])) && !vfs.isDir(c.shell.path(t[1]))) ? 0 : 1;
    if (t.size() == 2 && t[0] == "-d")
        return vfs.isDir(c.shell.path(t[1])) ? 0 : 1;
    if (t.size() == 2 && t[0] == "-z")
        return t[1].isEmpty() ? 0 : 1;
    if (t.size() == 2 && t[0] == "-n")
        return t[1].isEmpty() ? 1 : 0;
    if (t.size() == 3 && t[1] == "=")
        return t[0] == t[2] ? 0 : 1;
    if (t.size() == 3 && t[1] == "!=")
        return t[0] != t[2] ? 0 : 1;
    // A single word is true when it is non-empty. An empty test, with no words at all, reaches the
    // end and is false.
    if (t.size() == 1)
        return t[0].isEmpty() ? 1 : 0;
    return 1;
}

// ------------------------------------------------------------------ output and the system
int cmdEcho(const ShellCall &, const QStringList &a, ShellIo &io)
{
    QStringList w = a;
    bool nl = true;
    // Only a leading -n is an option. Later "-n" words and backslash sequences are printed as they
    // are, and the words are joined by single spaces.
    if (!w.isEmpty() && w[0] == "-n") {
        nl = false;
        w.removeFirst();
    }
    *io.out += w.join(' ').toUtf8();
    if (nl)
        *io.out += '\n';
    return 0;
}

int cmdPrintf(const ShellCall &, const QStringList &a, ShellIo &io)
{
    // Without a format string, printf prints nothing and fails.
    if (a.isEmpty())
        return 1;
    QString f = a[0];
    int argi = 1;
    QString outS;
    for (int i = 0; i < f.size(); ++i) {
        // A backslash turns 'n' and 't' into newline and tab, and otherwise stands for the next
        // character. A trailing lone '\' or '%' is printed literally.
        if (f[i] == '\\' && i + 1 < f.size()) {
            const QChar e = f[++i];
            outS += e == 'n' ? QChar('\n') : e == 't' ? QChar('\t') : e;
        } else if (f[i] == '%' && i + 1 < f.size()) {
            // The conversion letter after '%' is not checked. Each % other than %% takes the next
            // argument verbatim, and a missing argument gives an empty string: printf '%s=%d\n' a
            // prints "a=" and a newline.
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

int cmdId(const ShellCall &, const QStringList &, ShellIo &io)
{
    *io.out += "uid=2000(shell) gid=2000(shell) "
               "groups=2000(shell),1004(input),1007(log),1011(adb),1015(sdcard_rw),3003(inet) context=u:r:shell:s0\n";
    return 0;
}

int cmdWhoami(const ShellCall &, const QStringList &, ShellIo &io)
{
    *io.out += "shell\n";
    return 0;
}

int cmdUname(const ShellCall &, const QStringList &a, ShellIo &io)
{
    *io.out += a.contains("-a")   ? "Linux localhost 5.15.0-phonesim #1 SMP PREEMPT aarch64 Toybox\n"
               : a.contains("-m") ? "aarch64\n"
                                  : "Linux\n";
    return 0;
}

int cmdDate(const ShellCall &, const QStringList &, ShellIo &io)
{
    *io.out += line(QDateTime::currentDateTime().toString("ddd MMM d HH:mm:ss t yyyy"));
    return 0;
}

int cmdWhich(const ShellCall &, const QStringList &a, ShellIo &io)
{
    // Answers a path under /system/bin for every word, whether or not that command exists in the
    // table.
    for (const QString &x : a)
        *io.out += line("/system/bin/" + x);
    return 0;
}

int cmdPs(const ShellCall &, const QStringList &, ShellIo &io)
{
    *io.out += "USER           PID  PPID     VSZ    RSS WCHAN            ADDR S NAME\n"
               "root             1     0 10862160  4420 0                   0 S init\n"
               "shell         4242     1 10872000  3200 0                   0 R ps\n";
    return 0;
}

// ------------------------------------------------------------------ files
int cmdLs(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    // Every word beginning with '-' and longer than one character is an option word whose letters
    // are scanned, so "-la", "-al" and "-l -a" all set both flags. Unknown letters are ignored.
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
        targets << c.shell.cwd();
    Vfs &vfs = c.phone->vfs();
    int code = 0;
    // Builds one output line: just the name, or in long form the mode column, fixed link count and
    // owner, the size right-aligned to 8 columns, the mtime and the name.
    auto entry = [&](const QString &name, const Vfs::Node *n) {
        if (!lng)
            return line(name);
        return line(QString("%1 1 shell shell %2 %3 %4")
                        .arg(modeString(n))
                        .arg(n->data.size(), 8)
                        .arg(QDateTime::fromSecsSinceEpoch(n->mtime).toString("yyyy-MM-dd HH:mm"), name));
    };
    for (const QString &t : targets) {
        const QString p = c.shell.path(t);
        const Vfs::Node *n = vfs.node(p);
        if (!n) {
            *io.err += line("ls: " + t + ": No such file or directory");
            code = 1;
            continue;
        }
        // A file target is printed once under the name as typed, not listed as a directory.
        if (!n->dir) {
            *io.out += entry(t, n);
            continue;
        }
        // A directory that may not be read gives an error, status 1, and the remaining targets
        // still run.
        if (!Vfs::mayRead(n)) {
            *io.err += line("ls: " + t + ": Permission denied");
            code = 1;
            continue;
        }
        // Headers of the form "dir:" appear only when more than one target was given.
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

int cmdCat(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    // With no files, cat copies standard input to standard output, which is what makes `... | cat`
    // work.
    if (a.isEmpty()) {
        *io.out += io.in;
        return 0;
    }
    int code = 0;
    for (const QString &f : a) {
        const Vfs::Node *node = c.phone->vfs().node(c.shell.path(f));
        if (!node) {
            *io.err += line("cat: " + f + ": No such file or directory");
            code = 1;
        } else if (Vfs::isLink(node) && c.phone->vfs().node(c.phone->vfs().resolve(c.shell.path(f)))) {
            *io.out += c.phone->vfs().node(c.phone->vfs().resolve(c.shell.path(f)))->data;
        } else if (node->dir) {
            *io.err += line("cat: " + f + ": Is a directory");
            code = 1;
        } else if (!Vfs::mayRead(node)) {
            *io.err += line("cat: " + f + ": Permission denied");
            code = 1;
        } else {
            *io.out += node->data;
        }
    }
    return code;
}

int cmdMkdir(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    Vfs &vfs = c.phone->vfs();
    bool parents = false;
    bool options = true;
    int code = 0;
    for (const QString &x : a) {
        // "--" ends option parsing, so a later "-p" or "-x" is taken as a directory name.
        if (options && x == "--") {
            options = false;
            continue;
        }
        if (options && x == "-p") {
            parents = true;
            continue;
        }
        // Option words other than -p are ignored.
        if (options && x.startsWith('-'))
            continue;
        const QString p = c.shell.path(x);
        const Vfs::Node *parent = vfs.node(Vfs::parentOf(p));
        // The permission error is only reported when the parent exists, is a directory and the
        // path is new. Other failures are left to mkdir/mkdirs and reported below.
        if (parent && parent->dir && !vfs.exists(p) && !Vfs::mayWrite(parent)) {
            *io.err += line(QString("mkdir: '%1': Permission denied").arg(x));
            code = 1;
            continue;
        }
        if (parents ? !vfs.mkdirs(p) : !vfs.mkdir(p)) {
            // With -p, a directory that already exists counts as success, as `mkdir -p` expects.
            if (parents && vfs.isDir(p))
                continue;
            *io.err +=
                line(QString("mkdir: '%1': %2").arg(x, vfs.exists(p) ? "File exists" : "No such file or directory"));
            code = 1;
        }
    }
    return code;
}

int cmdTouch(const ShellCall &c, const QStringList &a, ShellIo &)
{
    Vfs &vfs = c.phone->vfs();
    for (const QString &x : a) {
        if (x.startsWith('-'))
            continue;
        // Only creates missing files as empty. An existing file is left as it is, mtime included.
        if (!vfs.exists(c.shell.path(x)))
            vfs.writeFile(c.shell.path(x), QByteArray());
    }
    return 0;
}

int cmdRm(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    Vfs &vfs = c.phone->vfs();
    bool force = false, recursive = false, options = true;
    QStringList files;
    for (const QString &x : a) {
        if (options && x == "--") {
            options = false;
        } else if (options && x.startsWith('-') && x.size() > 1) {
            force |= x.contains('f');
            recursive |= x.contains('r') || x.contains('R');
        } else {
            files << x;
        }
    }
    int code = 0;
    for (const QString &f : files) {
        const QString p = c.shell.path(f);
        if (!vfs.exists(p)) {
            // -f silences missing paths and keeps the status at 0 for them.
            if (!force) {
                *io.err += line("rm: " + f + ": No such file or directory");
                code = 1;
            }
            continue;
        }
        // A directory is only removed with -r/-R.
        if (vfs.isDir(p) && !recursive) {
            *io.err += line("rm: " + f + ": is a directory");
            code = 1;
            continue;
        }
        // Deleting needs write permission on the containing directory, not on the path itself.
        if (!Vfs::mayWrite(vfs.node(Vfs::parentOf(p)))) {
            *io.err += line("rm: " + f + ": Permission denied");
            code = 1;
            continue;
        }
        vfs.remove(p, true);
    }
    return code;
}

int cmdRmdir(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    Vfs &vfs = c.phone->vfs();
    int code = 0;
    for (const QString &f : a)
        if (!vfs.isDir(c.shell.path(f)) || !vfs.remove(c.shell.path(f), false)) {
            *io.err += line("rmdir: " + f + ": Directory not empty");
            code = 1;
        }
    return code;
}

int cmdChmod(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    Vfs &vfs = c.phone->vfs();
    if (a.size() < 2) {
        *io.err += "chmod: Need 2 arguments\n";
        return 1;
    }
    bool okMode = false;
    // The mode is read as octal: "755" and "0644" parse, while "8" or "u+x" do not and go to the
    // symbolic branch.
    const uint mode = a[0].toUInt(&okMode, 8);
    int code = 0;
    for (const QString &f : a.mid(1)) {
        if (!vfs.exists(c.shell.path(f))) {
            *io.err += line("chmod: " + f + ": No such file or directory");
            code = 1;
        } else if (okMode) {
            vfs.chmod(c.shell.path(f), mode);
        } else if (a[0].contains("+x")) {
            vfs.chmod(c.shell.path(f), vfs.node(c.shell.path(f))->mode | 0111);
        }
    }
    return code;
}

// cp and mv; mv renames folders too.
int cmdCopy(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    Vfs &vfs = c.phone->vfs();
    QStringList files;
    bool options = true;
    // Dashed words are dropped as options until "--". A lone "-" is kept as a name.
    for (const QString &x : a) {
        if (options && x == "--")
            options = false;
        else if (!options || !x.startsWith('-') || x.size() == 1)
            files << x;
    }
    if (files.size() < 2) {
        *io.err += line(c.name + ": Need 2 arguments");
        return 1;
    }
    // The last name is the destination. When it is an existing directory, each source lands inside
    // it under its own base name.
    QString dest = c.shell.path(files.last());
    int code = 0;
    for (const QString &f : files.mid(0, files.size() - 1)) {
        const QString from = c.shell.path(f);
        const Vfs::Node *src = vfs.node(from);
        const QString target = vfs.isDir(dest) ? dest + '/' + Vfs::baseName(from) : dest;
        // cp refuses directories as if they did not exist. mv moves them.
        if (!src || (src->dir && c.name != "mv")) {
            *io.err += line(c.name + ": " + f + ": No such file or directory");
            code = 1;
            continue;
        }
        // Writing needs write permission on the target's parent. mv also needs it on the source's
        // parent, since the entry leaves it.
        if (!Vfs::mayWrite(vfs.node(Vfs::parentOf(target))) ||
            (c.name == "mv" && !Vfs::mayWrite(vfs.node(Vfs::parentOf(from))))) {
            *io.err += line(c.name + ": " + files.last() + ": Permission denied");
            code = 1;
            continue;
        }
        if (c.name == "mv") {
            // The rename is given dest, not target, and its error text names "File exists" when
            // target is already present.
            if (!vfs.rename(from, dest)) {
                *io.err += line("mv: " + f + ": " + (vfs.exists(target) ? "File exists" : "No such file or directory"));
                code = 1;
            }
            continue;
        }
        // Data and mode are copied out of the tree first, so writeFile reads from this value and
        // not from a node the write itself may change.
        const Vfs::Node copy = *src;
        vfs.writeFile(target, copy.data, copy.mode);
    }
    return code;
}

// ln -s TARGET LINK.
int cmdLn(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    QStringList words;
    bool symbolic = false;
    for (const QString &x : a) {
        // Any dashed word containing 's' sets symbolic. Other option letters are ignored.
        if (x.startsWith('-') && x.size() > 1)
            symbolic |= x.contains('s');
        else
            words << x;
    }
    // Only the symbolic form with exactly a target and a link name is supported.
    if (!symbolic || words.size() != 2) {
        *io.err += line("ln: only ln -s TARGET LINK here");
        return 1;
    }
    // The target text is stored as given, not resolved against the working directory; only the
    // link's own path is. A failure is always reported as an existing file.
    if (!c.phone->vfs().symlink(words[0], c.shell.path(words[1]))) {
        *io.err += line("ln: " + words[1] + ": File exists");
        return 1;
    }
    return 0;
}

// One stat -c format expansion; unknown escapes stay as they are, as toybox leaves them.
QString statFormat(const QString &format, const QString &shown, const Vfs::Node *n)
{
    QString out;
    for (int i = 0; i < format.size(); ++i) {
        const QChar ch = format[i];
        // A '%' at the very end of the format has no letter after it and is copied as it is.
        if (ch != '%' || i + 1 >= format.size()) {
            out += ch;
            continue;
        }
        const QChar f = format[++i];
        // Sizes come from the node's data bytes, so a directory or link reports the size of
        // whatever data it holds.
        const qint64 size = n->data.size();
        switch (f.toLatin1()) {
        case 'n':
            out += shown;
            break;
        case 'N':
            out += Vfs::isLink(n) ? "'" + shown + "' -> '" + n->link + "'" : "'" + shown + "'";
            break;
        case 's':
            out += QString::number(size);
            break;
        case 'A':
            out += modeString(n);
            break;
        case 'a':
            // %a masks off the type bits: mode 0100644 prints "644". %f keeps them in hex, giving
            // "81a4".
            out += QString::number(n->mode & 07777, 8);
            break;
        case 'f':
            out += QString::number(n->mode, 16);
            break;
        case 'h':
            out += QString::number(n->dir ? 2 : 1);
            break;
        case 'U':
            out += n->owner;
            break;
        case 'G':
            out += n->group;
            break;
        case 'u':
            // Owner and group names are mapped to fixed numbers; any name not listed gets 2000.
            out += QString::number(n->owner == "root" ? 0 : n->owner == "system" ? 1000 : 2000);
            break;
        case 'g':
            out += QString::number(n->group == "root"        ? 0
                                   : n->group == "everybody" ? 9997
                                   : n->group == "system"    ? 1000
                                                             : 2000);
            break;
        case 'X':
        case 'Y':
        case 'Z':
            // Access, modify and change times all report the one mtime the node keeps.
            out += QString::number(n->mtime);
            break;
        case 'F': {
            const QChar t = typeLetter(n);
            // For a regular file, the size picks between "regular empty file" and "regular file".
            out += t == 'd'    ? "directory"
                   : t == 'l'  ? "symbolic link"
                   : t == 'c'  ? "character special file"
                   : t == 'b'  ? "block special file"
                   : t == 'p'  ? "fifo"
                   : t == 's'  ? "socket"
                   : size == 0 ? "regular empty file"
                               : "regular file";
            break;
        }
        case '%':
            out += '%';
            break;
        default:
            // Unknown escapes are kept: "%q" prints "%q".
            out += '%';
            out += f;
            break;
        }
    }
    return out;
}

// find PATH... [-mindepth N] [-maxdepth N] [-type T] [-print | -print0 | -exec CMD {} + | -exec CMD {} ;]:
// paths as given joined with the names below them, a folder before what it holds.
int cmdFind(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    Vfs &vfs = c.phone->vfs();
    QStringList starts;
    int i = 0;
    // Start paths are the words before the first dashed word. With none, the search starts at ".".
    for (; i < a.size() && !a[i].startsWith('-'); ++i)
        starts << a[i];
    if (starts.isEmpty())
        starts << ".";
    // The default maximum depth is simply larger than any tree here, so there is no limit in
    // practice.
    int minDepth = 0, maxDepth = 1 << 20;
    QChar type;
    enum Action { Print, Print0, ExecPlus, ExecEach } action = Print;
    QStringList exec;
    for (; i < a.size(); ++i) {
        const QString &x = a[i];
        if (x == "-mindepth" && i + 1 < a.size()) {
            minDepth = a[++i].toInt();
        } else if (x == "-maxdepth" && i + 1 < a.size()) {
            maxDepth = a[++i].toInt();
        } else if (x == "-type" && i + 1 < a.size()) {
            {
                const QString t = a[++i];
                // Only the first letter of the -type argument counts. An empty argument leaves
                // type null, which matches everything.
                type = t.isEmpty() ? QChar() : t[0];
            }
        } else if (x == "-print") {
            action = Print;
        } else if (x == "-print0") {
            action = Print0;
        } else if (x == "-exec") {
            // Collects the command words up to ";" or "+". The last one must be "{}", which is
            // then dropped so the found paths can be appended in its place.
            for (++i; i < a.size() && a[i] != ";" && a[i] != "+"; ++i)
                exec << a[i];
            if (i >= a.size() || exec.isEmpty() || exec.last() != "{}") {
                *io.err += line("find: -exec needs {} before + or ;");
                return 1;
            }
            exec.removeLast();
            // A later -print or -exec overrides the action, so only the last one given takes
            // effect.
            action = a[i] == "+" ? ExecPlus : ExecEach;
        } else {
            *io.err += line("find: Unknown option '" + x + "'");
            return 1;
        }
    }
    int code = 0;
    QStringList found;
    // shown is the path as printed, built from the start word as typed. real is the absolute path
    // used for lookups. The two are kept apart so output keeps relative spellings like "./a/b".
    std::function<void(const QString &, const QString &, int)> walk = [&](const QString &shown, const QString &real,
                                                                          int depth) {
        const Vfs::Node *n = vfs.node(real);
        // A node is recorded before its children are walked, which is what puts a folder ahead of
        // its contents. -type f is compared with the '-' letter that regular files get.
        if (depth >= minDepth && (type.isNull() || typeLetter(n) == (type == 'f' ? QChar('-') : type)))
            found << shown;
        // Anything that is not a directory, or that sits at the depth limit, is a leaf. With
        // -maxdepth 0 only the start paths are visited.
        if (!n->dir || depth >= maxDepth)
            return;
        // An unreadable directory is still listed itself, but its contents are skipped with an
        // error and status 1.
        if (!Vfs::mayRead(n)) {
            *io.err += line("find: " + shown + ": Permission denied");
            code = 1;
            return;
        }
        for (const QString &name : vfs.list(real))
            walk(shown.endsWith('/') ? shown + name : shown + '/' + name, real == "/" ? "/" + name : real + '/' + name,
                 depth + 1);
    };
    for (const QString &start : starts) {
        // The start itself is followed when it is a link (toybox follows a given path's link only with -H/-L,
        // but a folder given with a trailing slash is opened through it).
        QString real = c.shell.path(start);
        // Only a start ending in '/' or the plain "." is resolved through links. Other starts are
        // looked up as written, so a link to a folder is reported but not entered.
        if (start.endsWith('/') || start == ".")
            real = vfs.resolve(real);
        if (!vfs.node(real)) {
            *io.err += line("find: " + start + ": No such file or directory");
            code = 1;
            continue;
        }
        walk(start, real, 0);
    }
    switch (action) {
    case Print:
        for (const QString &f : found)
            *io.out += line(f);
        break;
    case Print0:
        for (const QString &f : found)
            *io.out += f.toUtf8() + '\0';
        break;
    case ExecPlus:
        // Batches as an argument list limit would cut them.
        for (int from = 0; from < found.size(); from += 4096)
            if (c.shell.runCommand(exec + found.mid(from, 4096), c.assigns, io) != 0)
                code = 1;
        break;
    case ExecEach:
        // One run per found path. Any failing run makes find return 1, but every run still
        // happens.
        for (const QString &f : found)
            if (c.shell.runCommand(exec + QStringList{f}, c.assigns, io) != 0)
                code = 1;
        break;
    }
    return code;
}

int cmdStat(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    int code = 0;
    QString format;
    bool follow = false, options = true;
    QStringList files;
    // "-c FORMAT" and "--format FORMAT" take the next word. -L follows links before the lookup.
    // Other dashed words before "--" are ignored.
    for (int i = 0; i < a.size(); ++i) {
        if (options && a[i] == "--")
            options = false;
        else if (options && (a[i] == "-c" || a[i] == "--format") && i + 1 < a.size())
            format = a[++i];
        else if (options && a[i] == "-L")
            follow = true;
        else if (!options || !a[i].startsWith('-'))
            files << a[i];
    }
    for (const QString &f : files) {
        // Without -L, a link is described as itself, not its target.
        const QString p = follow ? c.phone->vfs().resolve(c.shell.path(f)) : c.shell.path(f);
        const Vfs::Node *node = c.phone->vfs().node(p);
        if (!node) {
            *io.err += line("stat: '" + f + "': No such file or directory");
            code = 1;
            continue;
        }
        // A format given with -c or --format replaces the default report, once per file, with %n
        // standing for the name as typed.
        if (!format.isNull()) {
            *io.out += line(statFormat(format, f, node));
            continue;
        }
        *io.out += line(QString("  File: %1\n  Size: %2\t %3\nAccess: (%4/%5)")
                            .arg(c.shell.path(f))
                            .arg(node->data.size())
                            .arg(node->dir ? "directory" : "regular file")
                            .arg(node->mode & 07777, 4, 8, QChar('0'))
                            .arg(modeString(node)));
    }
    return code;
}

// ------------------------------------------------------------------ text tools
// grep and egrep.
int cmdGrep(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    bool only = false, invert = false, icase = false, quiet = false, fixed = false, count = false;
    QString pattern;
    QStringList files;
    bool havePattern = false;
    for (int i = 0; i < a.size(); ++i) {
        const QString &x = a[i];
        // Options are only recognised before the pattern. After it, every word, dashed or not, is
        // a file name.
        if (x.startsWith('-') && x.size() > 1 && !havePattern) {
            // "-e PATTERN" takes the next word as the pattern, even if it starts with '-'.
            if (x == "-e" && i + 1 < a.size()) {
                pattern = a[++i];
                havePattern = true;
                continue;
            }
            // Flag letters are read from each option word, so "-vic" sets invert, icase and count
            // together.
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
    // Given files replace standard input. Their contents are joined into one stream, and missing
    // files are skipped without an error.
    if (!files.isEmpty()) {
        input.clear();
        for (const QString &f : files)
            if (const Vfs::Node *n = c.phone->vfs().node(c.shell.path(f)))
                input += n->data;
    }
    // -F escapes the pattern so it matches literally. The rest of the pattern is taken as a
    // Perl-style regular expression.
    QRegularExpression re(fixed ? QRegularExpression::escape(pattern) : pattern,
                          icase ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption);
    if (!re.isValid()) {
        *io.err += "grep: bad regex\n";
        // Status 2, as for a grep error, and no input is read.
        return 2;
    }
    int matches = 0;
    const QStringList lines = QString::fromUtf8(input).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString &l = lines[i];
        // The empty piece after a final newline is not a line, so "a\n" is one line, not two.
        if (i == lines.size() - 1 && l.isEmpty())
            break;
        const bool m = re.match(l).hasMatch();
        // Keeps lines whose match result differs from invert: without -v the matching ones, with
        // -v the rest.
        if (m == invert)
            continue;
        ++matches;
        // -q and -c still count matches but print no lines, so the exit status stays meaningful.
        if (quiet || count)
            continue;
        // -o prints each match on its own line; with -v it has no effect and whole lines are
        // printed.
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
    // 0 when at least one line was selected, otherwise 1, whatever -c printed.
    return matches > 0 ? 0 : 1;
}

int cmdWc(const ShellCall &, const QStringList &a, ShellIo &io)
{
    // Counts only standard input. File arguments are never opened.
    const QByteArray &d = io.in;
    // -l counts newline bytes and -c counts bytes. Otherwise "lines words bytes" is printed: "a
    // b\nc\n" gives "2 3 6".
    if (a.contains("-l"))
        *io.out += line(QString::number(d.count('\n')));
    else if (a.contains("-c"))
        *io.out += line(QString::number(d.size()));
    else
        *io.out += line(QString("%1 %2 %3")
                            .arg(d.count('\n'))
                            .arg(QString::fromUtf8(d).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).size())
                            .arg(d.size()));
    return 0;
}

// sort and uniq.
int cmdSort(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    // Blank lines are dropped before anything else.
    QStringList lines = QString::fromUtf8(io.in).split('\n', Qt::SkipEmptyParts);
    if (c.name == "sort")
        lines.sort();
    // Duplicates are removed across the whole input, not just between neighbours. For "sort -u"
    // this runs after sorting, and -r reverses afterwards.
    if (c.name == "uniq" || a.contains("-u"))
        lines.removeDuplicates();
    if (a.contains("-r"))
        std::reverse(lines.begin(), lines.end());
    for (const QString &l : lines)
        *io.out += line(l);
    return 0;
}

// head and tail.
int cmdHeadTail(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    int count = 10;
    for (int i = 0; i < a.size(); ++i) {
        // Both "-n 3" and "-3" set the count. A non-numeric -n value gives 0 and prints nothing.
        if (a[i] == "-n" && i + 1 < a.size())
            count = a[++i].toInt();
        else if (a[i].startsWith('-') && a[i].mid(1).toInt() > 0)
            count = a[i].mid(1).toInt();
    }
    QStringList lines = QString::fromUtf8(io.in).split('\n');
    // Drops the empty piece after a final newline so it is not counted as a line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Tail clamps the start at 0: 5 lines with a count of 2 gives mid(3), the last two lines, and
    // a count above 5 gives all of them.
    lines = c.name == "head" ? lines.mid(0, count) : lines.mid(qMax(0, lines.size() - count));
    for (const QString &l : lines)
        *io.out += line(l);
    return 0;
}

// tr, cut, sed, awk, xargs: their input passes through unchanged.
int cmdPassThrough(const ShellCall &, const QStringList &, ShellIo &io)
{
    *io.out += io.in;
    return 0;
}

} // namespace

void addShellBuiltins(ShellCommandTable &t)
{
    // Each handler is registered under every listed name. Handlers shared by several names read
    // c.name to tell them apart.
    t.add({"true", ":", "kill", "killall", "sync", "md5sum"}, cmdNothing);
    t.add({"false"}, cmdFalse);
    t.add({"exec", "nohup", "command"}, cmdExec);
    t.add({"exit"}, cmdExit);
    t.add({"export"}, cmdExport);
    t.add({"unset"}, cmdUnset);
    t.add({"sleep"}, cmdSleep);
    t.add({"cd"}, cmdCd);
    t.add({"pwd"}, cmdPwd);
    t.add({"sh"}, cmdSh);
    t.add({"test", "["}, cmdTest);

    t.add({"echo"}, cmdEcho);
    t.add({"printf"}, cmdPrintf);
    t.add({"id"}, cmdId);
    t.add({"whoami"}, cmdWhoami);
    t.add({"uname"}, cmdUname);
    t.add({"date"}, cmdDate);
    t.add({"which"}, cmdWhich);
    t.add({"ps"}, cmdPs);

    t.add({"ls"}, cmdLs);
    t.add({"cat"}, cmdCat);
    t.add({"mkdir"}, cmdMkdir);
    t.add({"touch"}, cmdTouch);
    t.add({"rm"}, cmdRm);
    t.add({"rmdir"}, cmdRmdir);
    t.add({"chmod"}, cmdChmod);
    t.add({"cp", "mv"}, cmdCopy);
    t.add({"stat"}, cmdStat);
    t.add({"find"}, cmdFind);
    t.add({"ln"}, cmdLn);

    // grep and egrep behave the same.
    t.add({"grep", "egrep"}, cmdGrep);
    t.add({"wc"}, cmdWc);
    t.add({"sort", "uniq"}, cmdSort);
    t.add({"head", "tail"}, cmdHeadTail);
    // These names are answered so scripts that pipe through them keep working, with their input
    // passed on as it came.
    t.add({"tr", "cut", "sed", "awk", "xargs"}, cmdPassThrough);
}
