// varelctl: drives a running VarelGroupControl console (windowed or
// `--serve`) through its automation interface, for people (tables, a progress
// bar on a terminal) and for CI (--json, exit statuses).
#include "apiclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Returned from main as the process's exit status; the numbers match the exit status text in
// kUsage.
enum Exit {
    AllSucceeded = 0,
    SomeFailed = 1,   // a phone failed, or the job was cancelled
    Usage = 2,        // bad arguments, or the console refused the request as bad
    NotRunning = 3,   // nothing answers at the console's address
    TokenRefused = 4, // the console refused the token
    Trouble = 5,      // any other failure (the console's own error, no answer in time)
};

const char kUsage[] = "Usage: varelctl [--url URL] [--token TOKEN] [--json] [--timeout SECONDS] COMMAND ...\n"
                      "\n"
                      "Commands (TARGETS: --all, --selected, --group NAME, or phone ids/numbers joined by commas):\n"
                      "  devices [--group NAME] [--state STATE]   list the phones\n"
                      "  groups                                   list the groups\n"
                      "  group create NAME | group delete NAME | group add NAME IDS   make, remove, fill a group\n"
                      "  shell TARGETS COMMAND...                 run a shell command on every target\n"
                      "  push TARGETS FILE... [--to FOLDER]       copy files to the phones\n"
                      "  install TARGETS APK...                   install packages\n"
                      "  screenshot TARGETS [--out FOLDER]        save each phone's picture as ID.png\n"
                      "  tap TARGETS X Y | swipe TARGETS X1 Y1 X2 Y2 [MS] | key TARGETS KEY | text TARGETS TEXT\n"
                      "  resolution TARGETS WxH [DPI] | resolution TARGETS reset   set or reset the screen size\n"
                      "  distribute TARGETS lines|paragraphs|numbered FILE   type a piece of FILE (- for stdin) "
                      "on each phone\n"
                      "  mirror TARGETS start|stop                start or stop mirroring\n"
                      "  jobs                                     list the jobs\n"
                      "  wait JOB                                 wait for a job and show its outcome\n"
                      "  cancel JOB                               cancel a job\n"
                      "\n"
                      "Job commands wait for the job to end unless --no-wait is given. Files go by path when the\n"
                      "console runs on this machine, else (or with --upload) inside the request.\n"
                      "The console's address and token come from --url/--token, $VARELCTL_URL/$VARELCTL_TOKEN, else\n"
                      "from the files the console writes in ~/.local/state/varelgroupcontrol ($XDG_STATE_HOME).\n"
                      "\n"
                      "Exit status: 0 every phone succeeded, 1 a phone failed or the job was cancelled, 2 bad\n"
                      "arguments or request, 3 the console is not running, 4 the token was refused, 5 other trouble.\n";

// Filled by main from the command line. Flags may come anywhere, and every other word lands in
// words in its order, with the command first.
struct Options
{
    QString url;
    QByteArray token;
    bool json = false;
    bool noWait = false;
    bool upload = false;
    // Used twice: as the per-request network limit (times 1000 in Ctl) and as the whole wait limit
    // in waitJob.
    int timeoutS = 600;
    QString group;
    QString state;
    QString to;
    QString out;
    bool all = false;
    bool selected = false;
    QStringList words; // the command and its positional words
};

// With XDG_STATE_HOME unset and a home of /home/u, this gives
// /home/u/.local/state/varelgroupcontrol.
QString stateFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_STATE_HOME");
    return (xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/state") : xdg) +
           QStringLiteral("/varelgroupcontrol");
}

// Returns an empty array when the file cannot be opened, and main then treats the value as not
// found.
QByteArray readFirstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readLine().trimmed();
}

void say(const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
}

void complain(const QString &text)
{
    std::fputs(qPrintable(QStringLiteral("varelctl: ") + text + QLatin1Char('\n')), stderr);
}

// Checks stderr (descriptor 2), because the progress bar is drawn there; off Unix no bar is ever
// drawn.
bool onTerminal()
{
#ifdef Q_OS_UNIX
    return isatty(2);
#else
    return false;
#endif
}

// Runs one command against the console. m_next is a cursor into the positional words, starting
// after the command: takeTargets may consume one word, so every command calls it before reading
// its own values.
class Ctl
{
public:
    // Only these literal loopback host names count as local; m_local decides whether push and
    // install send file paths or file contents.
    Ctl(const Options &o, const QUrl &url)
        : m_o(o)
        , m_client(url, o.token, o.timeoutS * 1000)
        , m_local(url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("localhost") ||
                  url.host() == QLatin1String("::1"))
    {
    }

    int run();

private:
    // The exit status an answer that is not a success deserves (with its message said).
    int refusal(const ApiAnswer &a)
    {
        if (!a.reached) {
            complain(QStringLiteral("the console is not running at %1 (%2)").arg(m_o.url, a.networkError));
            return NotRunning;
        }
        if (a.status == 401) {
            complain(QStringLiteral("the console refused the token: %1").arg(a.errorText()));
            return TokenRefused;
        }
        const QString field = a.json().value(QStringLiteral("field")).toString();
        complain(QStringLiteral("%1%2 (HTTP %3)")
                     .arg(a.errorText(), field.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(field))
                     .arg(a.status));
        return a.status >= 400 && a.status < 500 ? Usage : Trouble;
    }
    // Success means a reached answer with a 2xx status.
    bool ok(const ApiAnswer &a) const { return a.reached && a.status >= 200 && a.status < 300; }

    bool takeTargets(QJsonObject *targets, QString *error);
    int startJob(QJsonObject body);
    int waitJob(const QString &id);
    int showJob(const QJsonObject &job);
    int devices();
    int screenshot();

    Options m_o;
    ApiClient m_client;
    bool m_local;
    int m_next = 1; // the next positional word
};

// Takes the first that applies: --all, then --selected, then --group, then the next positional
// word as ids. Only the ids case consumes a word; "a,,b" yields ["a","b"]. It fails when no flag
// is given and no word is left.
bool Ctl::takeTargets(QJsonObject *targets, QString *error)
{
    if (m_o.all) {
        *targets = {{QStringLiteral("all"), true}};
    } else if (m_o.selected) {
        *targets = {{QStringLiteral("selected"), true}};
    } else if (!m_o.group.isEmpty()) {
        *targets = {{QStringLiteral("group"), m_o.group}};
    } else if (m_next < m_o.words.size()) {
        QJsonArray phones;
        for (const QString &id : m_o.words.at(m_next++).split(QLatin1Char(','), Qt::SkipEmptyParts))
            phones.append(id);
        *targets = {{QStringLiteral("phones"), phones}};
    } else {
        *error = QStringLiteral("name the phones: --all, --selected, --group NAME or ids");
        return false;
    }
    return true;
}

// Prints the job and derives the exit status from it. A phone counts as failed whenever its state
// is not "succeeded", so unfinished phones count too. While the job still runs, the result is
// AllSucceeded. Otherwise success needs state "finished", no failed phone and at least one phone:
// a cancelled job, or a finished one with no phones, gives SomeFailed.
int Ctl::showJob(const QJsonObject &job)
{
    const QString state = job.value(QStringLiteral("state")).toString();
    const QJsonArray phones = job.value(QStringLiteral("phones")).toArray();
    int failed = 0;
    for (const QJsonValue &p : phones)
        failed += p.toObject().value(QStringLiteral("state")).toString() != QLatin1String("succeeded");
    if (m_o.json) {
        say(QString::fromUtf8(QJsonDocument(job).toJson(QJsonDocument::Indented)).trimmed());
    } else {
        say(QStringLiteral("job %1 (%2): %3, %4 of %5 phones succeeded")
                .arg(job.value(QStringLiteral("id")).toString(), job.value(QStringLiteral("kind")).toString(), state)
                .arg(phones.size() - failed)
                .arg(phones.size()));
        // The column is at least as wide as the header "PHONE"; a negative field width pads on the
        // right, so the text is left-aligned.
        int width = 5;
        for (const QJsonValue &p : phones)
            width = qMax(width, p.toObject().value(QStringLiteral("id")).toString().size());
        say(QStringLiteral("%1  %2  %3")
                .arg(QStringLiteral("PHONE"), -width)
                .arg(QStringLiteral("STATE"), -9)
                .arg(QStringLiteral("OUTCOME")));
        for (const QJsonValue &v : phones) {
            const QJsonObject p = v.toObject();
            QString outcome = p.value(QStringLiteral("message")).toString();
            if (outcome.isEmpty())
                outcome = p.value(QStringLiteral("output")).toString();
            // Newlines are joined with " | " so each phone stays on one row, and the text is then
            // cut at 200 characters.
            outcome.replace(QLatin1Char('\n'), QStringLiteral(" | "));
            say(QStringLiteral("%1  %2  %3")
                    .arg(p.value(QStringLiteral("id")).toString(), -width)
                    .arg(p.value(QStringLiteral("state")).toString(), -9)
                    .arg(outcome.left(200)));
        }
    }
    if (state == QLatin1String("running") || state == QLatin1String("created"))
        return AllSucceeded;
    return failed == 0 && state == QLatin1String("finished") && !phones.isEmpty() ? AllSucceeded : SomeFailed;
}

// Polls the job every 200 ms until its state leaves "running" and "created", then hands the job to
// showJob. Any failing poll ends the wait through refusal. The limit is timeoutS, counted from the
// first poll.
int Ctl::waitJob(const QString &id)
{
    const bool bar = onTerminal() && !m_o.json;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const ApiAnswer a =
            m_client.get(QStringLiteral("/api/v1/jobs/") + QString::fromLatin1(QUrl::toPercentEncoding(id)));
        if (!ok(a))
            return refusal(a);
        const QJsonObject job = a.json();
        const QString state = job.value(QStringLiteral("state")).toString();
        if (state != QLatin1String("running") && state != QLatin1String("created")) {
            if (bar)
                std::fputs("\r\033[K", stderr);
            return showJob(job);
        }
        if (bar) {
            const double progress = job.value(QStringLiteral("progress")).toDouble();
            // A 30-character bar: for progress 0.5 it draws 15 "#" and 15 ".", followed by " 50%".
            const int filled = int(progress * 30);
            std::fprintf(stderr, "\r[%s%s] %3d%%  %d done, %d failed", QByteArray(filled, '#').constData(),
                         QByteArray(30 - filled, '.').constData(), int(progress * 100),
                         job.value(QStringLiteral("succeeded")).toInt(), job.value(QStringLiteral("failed")).toInt());
            std::fflush(stderr);
        }
        // Checked after the poll and its state test, so a job that ended by then is still reported
        // rather than timed out.
        if (clock.elapsed() > qint64(m_o.timeoutS) * 1000) {
            complain(QStringLiteral("job %1 still runs after %2 s").arg(id).arg(m_o.timeoutS));
            return Trouble;
        }
        QThread::msleep(200);
    }
}

// Adds targets from the words only when the body has none yet; callers that already filled in
// targets pass through unchanged. With --no-wait it prints only the job id, or the console's raw
// answer with --json, and returns at once.
int Ctl::startJob(QJsonObject body)
{
    QJsonObject targets;
    QString error;
    if (!body.contains(QStringLiteral("targets"))) {
        if (!takeTargets(&targets, &error)) {
            complain(error);
            return Usage;
        }
        body.insert(QStringLiteral("targets"), targets);
    }
    const ApiAnswer a = m_client.send("POST", QStringLiteral("/api/v1/jobs"), body);
    if (!ok(a))
        return refusal(a);
    const QString id = a.json().value(QStringLiteral("id")).toString();
    if (m_o.noWait) {
        if (m_o.json)
            say(QString::fromUtf8(a.body));
        else
            say(id);
        return AllSucceeded;
    }
    return waitJob(id);
}

// Each filter goes percent-encoded into the query string, and the two are joined with "&" when
// both are given.
int Ctl::devices()
{
    QStringList query;
    if (!m_o.group.isEmpty())
        query << QStringLiteral("group=") + QString::fromLatin1(QUrl::toPercentEncoding(m_o.group));
    if (!m_o.state.isEmpty())
        query << QStringLiteral("state=") + QString::fromLatin1(QUrl::toPercentEncoding(m_o.state));
    const ApiAnswer a = m_client.get(QStringLiteral("/api/v1/phones") +
                                     (query.isEmpty() ? QString() : QLatin1Char('?') + query.join(QLatin1Char('&'))));
    if (!ok(a))
        return refusal(a);
    const QJsonArray phones = a.json().value(QStringLiteral("phones")).toArray();
    if (m_o.json) {
        say(QString::fromUtf8(QJsonDocument(phones).toJson(QJsonDocument::Indented)).trimmed());
        return AllSucceeded;
    }
    // The column is at least as wide as the header "ID"; NO is right-aligned in 4 characters.
    int width = 2;
    for (const QJsonValue &p : phones)
        width = qMax(width, p.toObject().value(QStringLiteral("id")).toString().size());
    say(QStringLiteral("%1  %2  %3  %4")
            .arg(QStringLiteral("NO"), 4)
            .arg(QStringLiteral("ID"), -width)
            .arg(QStringLiteral("STATE"), -12)
            .arg(QStringLiteral("NAME")));
    for (const QJsonValue &v : phones) {
        const QJsonObject p = v.toObject();
        say(QStringLiteral("%1  %2  %3  %4")
                .arg(p.value(QStringLiteral("number")).toInt(), 4)
                .arg(p.value(QStringLiteral("id")).toString(), -width)
                .arg(p.value(QStringLiteral("state")).toString(), -12)
                .arg(p.value(QStringLiteral("name")).toString()));
    }
    return AllSucceeded;
}

// Saves one picture per phone, outside the job mechanism. Explicit ids are used as given. For
// --all, --group and --selected, the phone list is fetched and filtered here: only connected,
// mirroring or starting phones are kept, and the selected flag is applied on this side.
int Ctl::screenshot()
{
    QJsonObject targets;
    QString error;
    if (!takeTargets(&targets, &error)) {
        complain(error);
        return Usage;
    }
    // The phones named, as the console resolves them for a job.
    QStringList ids;
    if (targets.contains(QStringLiteral("phones"))) {
        for (const QJsonValue &v : targets.value(QStringLiteral("phones")).toArray())
            ids << v.toString();
    } else {
        const ApiAnswer a = m_client.get(targets.contains(QStringLiteral("group"))
                                             ? QStringLiteral("/api/v1/phones?group=") +
                                                   QString::fromLatin1(QUrl::toPercentEncoding(m_o.group))
                                             : QStringLiteral("/api/v1/phones"));
        if (!ok(a))
            return refusal(a);
        for (const QJsonValue &v : a.json().value(QStringLiteral("phones")).toArray()) {
            const QJsonObject p = v.toObject();
            const QString state = p.value(QStringLiteral("state")).toString();
            const bool online = state == QLatin1String("connected") || state == QLatin1String("mirroring") ||
                                state == QLatin1String("starting");
            if (online && (!m_o.selected || p.value(QStringLiteral("selected")).toBool()))
                ids << p.value(QStringLiteral("id")).toString();
        }
    }
    if (ids.isEmpty()) {
        complain(QStringLiteral("no connected phone among the targets"));
        return Usage;
    }
    const QString folder = m_o.out.isEmpty() ? QDir::currentPath() : m_o.out;
    QDir().mkpath(folder);
    QJsonArray results;
    int failed = 0;
    int worst = AllSucceeded;
    for (const QString &id : ids) {
        const ApiAnswer a = m_client.get(QStringLiteral("/api/v1/phones/") +
                                         QString::fromLatin1(QUrl::toPercentEncoding(id)) + QStringLiteral("/screen"));
        QJsonObject row{{QStringLiteral("id"), id}};
        // An unreachable console or a refused token stops the whole run; any other error counts
        // against that phone only, and the loop goes on.
        if (!ok(a)) {
            if (!a.reached || a.status == 401)
                return refusal(a);
            ++failed;
            row.insert(QStringLiteral("error"), a.errorText());
            if (!m_o.json)
                complain(QStringLiteral("%1: %2").arg(id, a.errorText()));
        } else {
            QString name = id;
            // Characters outside letters, digits, ".", "_" and "-" become "_", so "host:5555"
            // becomes "host_5555.png".
            name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
            const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(a.body) != a.body.size()) {
                complain(QStringLiteral("cannot write %1").arg(path));
                // A write failure skips the row, so the phone is missing from the JSON results,
                // and it lifts the exit status to Trouble.
                worst = Trouble;
                continue;
            }
            row.insert(QStringLiteral("file"), path);
            if (!m_o.json)
                say(QStringLiteral("%1  %2").arg(id, path));
        }
        results.append(row);
    }
    if (m_o.json)
        say(QString::fromUtf8(QJsonDocument(results).toJson(QJsonDocument::Indented)).trimmed());
    // A write failure outranks phone failures: Trouble beats SomeFailed.
    return worst != AllSucceeded ? worst : (failed ? SomeFailed : AllSucceeded);
}

int Ctl::run()
{
    // Dispatches on the first word. The rest lambda hands back every word after the cursor and
    // moves the cursor to the end.
    const QString command = m_o.words.value(0);
    auto rest = [this] {
        QStringList words = m_o.words.mid(m_next);
        m_next = m_o.words.size();
        return words;
    };
    QString error;
    if (command == QLatin1String("devices"))
        return devices();
    // Both lists share one request; the answer holds its array under a key named like the command.
    if (command == QLatin1String("groups") || command == QLatin1String("jobs")) {
        const ApiAnswer a = m_client.get(QStringLiteral("/api/v1/") + command);
        if (!ok(a))
            return refusal(a);
        const QJsonArray rows = a.json().value(command).toArray();
        if (m_o.json) {
            say(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Indented)).trimmed());
            return AllSucceeded;
        }
        for (const QJsonValue &v : rows) {
            const QJsonObject r = v.toObject();
            if (command == QLatin1String("groups"))
                say(QStringLiteral("%1  %2  (%3 phones)")
                        .arg(r.value(QStringLiteral("id")).toInt(), 4)
                        .arg(r.value(QStringLiteral("name")).toString())
                        .arg(r.value(QStringLiteral("phones")).toInt()));
            else
                say(QStringLiteral("%1  %2  %3  %4/%5 ok")
                        .arg(r.value(QStringLiteral("id")).toString(), 6)
                        .arg(r.value(QStringLiteral("kind")).toString(), -14)
                        .arg(r.value(QStringLiteral("state")).toString(), -10)
                        .arg(r.value(QStringLiteral("succeeded")).toInt())
                        .arg(r.value(QStringLiteral("targets")).toArray().size()));
        }
        return AllSucceeded;
    }
    if (command == QLatin1String("group")) {
        const QString how = m_o.words.value(1);
        const QString name = m_o.words.value(2);
        // create and delete need a NAME; add also needs a fourth word with the ids.
        if (name.isEmpty() || (how != QLatin1String("create") && how != QLatin1String("delete") &&
                               !(how == QLatin1String("add") && m_o.words.size() > 3))) {
            complain(QStringLiteral("group create NAME, group delete NAME or group add NAME IDS"));
            return Usage;
        }
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(name));
        if (how == QLatin1String("create")) {
            const ApiAnswer a =
                m_client.send("POST", QStringLiteral("/api/v1/groups"), {{QStringLiteral("name"), name}});
            return ok(a) ? AllSucceeded : refusal(a);
        }
        if (how == QLatin1String("delete")) {
            const ApiAnswer a = m_client.send("DELETE", QStringLiteral("/api/v1/groups/") + encoded, {});
            return ok(a) ? AllSucceeded : refusal(a);
        }
        // Sends one PATCH per id and stops at the first refusal; ids sent before it keep their new
        // group.
        for (const QString &id : m_o.words.at(3).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const ApiAnswer a = m_client.send(
                "PATCH", QStringLiteral("/api/v1/phones/") + QString::fromLatin1(QUrl::toPercentEncoding(id)),
                {{QStringLiteral("group"), name}});
            if (!ok(a))
                return refusal(a);
        }
        return AllSucceeded;
    }
    // The job id is always the second word. For cancel, the exit status comes from showJob on the
    // job the console returns.
    if (command == QLatin1String("wait") || command == QLatin1String("cancel")) {
        const QString id = m_o.words.value(1);
        if (id.isEmpty()) {
            complain(QStringLiteral("%1 needs a job id").arg(command));
            return Usage;
        }
        if (command == QLatin1String("wait"))
            return waitJob(id);
        const ApiAnswer a = m_client.send(
            "POST", QStringLiteral("/api/v1/jobs/%1/cancel").arg(QString::fromLatin1(QUrl::toPercentEncoding(id))), {});
        return ok(a) ? showJob(a.json()) : refusal(a);
    }
    if (command == QLatin1String("screenshot"))
        return screenshot();
    if (command == QLatin1String("shell")) {
        QJsonObject targets;
        if (!takeTargets(&targets, &error)) {
            complain(error);
            return Usage;
        }
        const QStringList words = rest();
        if (words.isEmpty()) {
            complain(QStringLiteral("shell needs a command"));
            return Usage;
        }
        // The words are joined with single spaces, so the quoting the local shell removed is not
        // restored.
        return startJob({{QStringLiteral("kind"), QStringLiteral("shell")},
                         {QStringLiteral("targets"), targets},
                         {QStringLiteral("command"), words.join(QLatin1Char(' '))}});
    }
    if (command == QLatin1String("push") || command == QLatin1String("install")) {
        QJsonObject targets;
        if (!takeTargets(&targets, &error)) {
            complain(error);
            return Usage;
        }
        const QStringList paths = rest();
        if (paths.isEmpty()) {
            complain(QStringLiteral("%1 needs files").arg(command));
            return Usage;
        }
        QJsonArray files;
        for (const QString &path : paths) {
            const QFileInfo info(path);
            if (!info.isFile()) {
                complain(QStringLiteral("no file at %1").arg(path));
                return Usage;
            }
            // A local console gets the absolute path. Otherwise, or with --upload, each file goes
            // inline as a name and base64 data.
            if (m_local && !m_o.upload) {
                files.append(info.absoluteFilePath());
                continue;
            }
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                complain(QStringLiteral("cannot read %1").arg(path));
                return Usage;
            }
            files.append(QJsonObject{{QStringLiteral("name"), info.fileName()},
                                     {QStringLiteral("data"), QString::fromLatin1(file.readAll().toBase64())}});
        }
        QJsonObject body{
            {QStringLiteral("kind"), command}, {QStringLiteral("targets"), targets}, {QStringLiteral("files"), files}};
        if (!m_o.to.isEmpty())
            body.insert(QStringLiteral("folder"), m_o.to);
        return startJob(body);
    }
    if (command == QLatin1String("tap") || command == QLatin1String("swipe") || command == QLatin1String("key") ||
        command == QLatin1String("text")) {
        QJsonObject targets;
        if (!takeTargets(&targets, &error)) {
            complain(error);
            return Usage;
        }
        const QStringList w = rest();
        QJsonObject body{{QStringLiteral("action"), command}, {QStringLiteral("targets"), targets}};
        // A word that is not a number is sent as 0.
        auto number = [](const QString &word) { return QJsonValue(word.toInt()); };
        if (command == QLatin1String("tap") && w.size() == 2) {
            body.insert(QStringLiteral("x"), number(w[0]));
            body.insert(QStringLiteral("y"), number(w[1]));
        } else if (command == QLatin1String("swipe") && (w.size() == 4 || w.size() == 5)) {
            body.insert(QStringLiteral("x"), number(w[0]));
            body.insert(QStringLiteral("y"), number(w[1]));
            body.insert(QStringLiteral("x2"), number(w[2]));
            body.insert(QStringLiteral("y2"), number(w[3]));
            if (w.size() == 5)
                body.insert(QStringLiteral("durationMs"), number(w[4]));
        } else if (command == QLatin1String("key") && w.size() == 1) {
            body.insert(QStringLiteral("key"), w[0]);
        } else if (command == QLatin1String("text") && !w.isEmpty()) {
            body.insert(QStringLiteral("text"), w.join(QLatin1Char(' ')));
        } else {
            complain(QStringLiteral("%1: wrong number of values (see varelctl --help)").arg(command));
            return Usage;
        }
        const ApiAnswer a = m_client.send("POST", QStringLiteral("/api/v1/input"), body);
        if (!ok(a))
            return refusal(a);
        // The input request answers with a job id, which is waited for like any other job unless
        // --no-wait is given.
        return m_o.noWait ? AllSucceeded : waitJob(a.json().value(QStringLiteral("id")).toString());
    }
    if (command == QLatin1String("resolution") || command == QLatin1String("distribute")) {
        QJsonObject targets;
        if (!takeTargets(&targets, &error)) {
            complain(error);
            return Usage;
        }
        const QStringList w = rest();
        QJsonObject body{{QStringLiteral("kind"), command == QLatin1String("resolution")
                                                      ? QStringLiteral("resolution")
                                                      : QStringLiteral("text-distribute")},
                         {QStringLiteral("targets"), targets}};
        // "1080x1920" captures 1080 and 1920. The match is made for distribute too, but only the
        // resolution branches use it.
        static const QRegularExpression kSize(QStringLiteral("^(\\d+)x(\\d+)$"));
        const QRegularExpressionMatch size = kSize.match(w.value(0));
        // reset is accepted only as the sole word after the targets.
        if (command == QLatin1String("resolution") && w == QStringList{QStringLiteral("reset")}) {
            body.insert(QStringLiteral("reset"), true);
        } else if (command == QLatin1String("resolution") && size.hasMatch() && w.size() <= 2) {
            body.insert(QStringLiteral("width"), size.captured(1).toInt());
            body.insert(QStringLiteral("height"), size.captured(2).toInt());
            // A density that is no number goes as 0, which the console refuses by name.
            if (w.size() == 2)
                body.insert(QStringLiteral("density"), w[1].toInt());
        } else if (command == QLatin1String("distribute") && w.size() == 2) {
            QFile file(w[1]);
            // "-" reads the text from standard input instead of a file.
            const bool opened =
                w[1] == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
            if (!opened) {
                complain(QStringLiteral("cannot read %1").arg(w[1]));
                return Usage;
            }
            body.insert(QStringLiteral("mode"), w[0]);
            body.insert(QStringLiteral("text"), QString::fromUtf8(file.readAll()));
        } else {
            complain(QStringLiteral("%1: wrong values (see varelctl --help)").arg(command));
            return Usage;
        }
        return startJob(body);
    }
    if (command == QLatin1String("mirror")) {
        QJsonObject targets;
        if (!takeTargets(&targets, &error)) {
            complain(error);
            return Usage;
        }
        // The word after the targets is read without moving the cursor. Mirroring starts no job,
        // so nothing is waited for.
        const QString how = m_o.words.value(m_next);
        if (how != QLatin1String("start") && how != QLatin1String("stop")) {
            complain(QStringLiteral("mirror takes start or stop"));
            return Usage;
        }
        const ApiAnswer a =
            m_client.send("POST", QStringLiteral("/api/v1/mirror/") + how, {{QStringLiteral("targets"), targets}});
        if (!ok(a))
            return refusal(a);
        say(m_o.json ? QString::fromUtf8(a.body) : QStringLiteral("mirror %1 asked").arg(how));
        return AllSucceeded;
    }
    complain(command.isEmpty() ? QStringLiteral("no command (see varelctl --help)")
                               : QStringLiteral("unknown command %1 (see varelctl --help)").arg(command));
    return Usage;
}

} // namespace

// Parses the flags and words, finds the console's address and token, and runs the command. Flag
// and word order is free, and "--" makes every later argument a word, even one starting with "--".
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // On success it advances i past the value, so the outer loop does not see the value as a
        // word.
        auto value = [&](QString *out) {
            if (i + 1 >= args.size())
                return false;
            *out = args.at(++i);
            return true;
        };
        QString v;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return AllSucceeded;
        } else if (a == QLatin1String("--json")) {
            o.json = true;
        } else if (a == QLatin1String("--no-wait")) {
            o.noWait = true;
        } else if (a == QLatin1String("--upload")) {
            o.upload = true;
        } else if (a == QLatin1String("--all")) {
            o.all = true;
        } else if (a == QLatin1String("--selected")) {
            o.selected = true;
        } else if (a == QLatin1String("--url") || a == QLatin1String("--token") || a == QLatin1String("--group") ||
                   a == QLatin1String("--state") || a == QLatin1String("--to") || a == QLatin1String("--out") ||
                   a == QLatin1String("--timeout")) {
            if (!value(&v)) {
                complain(QStringLiteral("%1 needs a value").arg(a));
                return Usage;
            }
            if (a == QLatin1String("--url"))
                o.url = v;
            else if (a == QLatin1String("--token"))
                o.token = v.toUtf8();
            else if (a == QLatin1String("--group"))
                o.group = v;
            else if (a == QLatin1String("--state"))
                o.state = v;
            else if (a == QLatin1String("--to"))
                o.to = v;
            else if (a == QLatin1String("--out"))
                o.out = v;
            else if ((o.timeoutS = v.toInt()) <= 0) {
                complain(QStringLiteral("--timeout takes seconds"));
                return Usage;
            }
        } else if (a == QLatin1String("--")) {
            o.words << args.mid(i + 1);
            break;
        } else {
            o.words << a;
        }
    }
    // With no command at all, the usage text goes to stderr and the exit status is Usage.
    if (o.words.isEmpty()) {
        std::fputs(kUsage, stderr);
        return Usage;
    }
    // The address comes from --url, then $VARELCTL_URL, then the endpoint file the console writes.
    if (o.url.isEmpty())
        o.url = qEnvironmentVariable("VARELCTL_URL");
    if (o.url.isEmpty())
        o.url = QString::fromUtf8(readFirstLine(stateFolder() + QStringLiteral("/automation-endpoint")));
    if (o.url.isEmpty()) {
        complain(QStringLiteral("the console is not running (no %1; start it with --serve or turn the interface "
                                "on in its settings, or give --url)")
                     .arg(stateFolder() + QStringLiteral("/automation-endpoint")));
        return NotRunning;
    }
    // The token is looked up the same way. It may still be empty, and is then sent as it is,
    // leaving the answer to the console.
    if (o.token.isEmpty())
        o.token = qgetenv("VARELCTL_TOKEN");
    if (o.token.isEmpty())
        o.token = readFirstLine(stateFolder() + QStringLiteral("/automation-token"));
    const QUrl url(o.url);
    // Only plain http addresses are accepted.
    if (!url.isValid() || url.scheme() != QLatin1String("http")) {
        complain(QStringLiteral("--url must be an http address: %1").arg(o.url));
        return Usage;
    }
    Ctl ctl(o, url);
    return ctl.run();
}
