// The phone shell's Android commands: properties, network, window, package and
// activity managers, settings, input, screen capture, services, the mirroring server.
#include "phone.h"
#include "screen.h"
#include "logcat.h"
#include "shellcommands.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>

#include <cstring>

namespace {

// Forwards to Phone::apkPath, so pm path, pm list -f and dumpsys codePath all report the same
// location for a package.
QString fakeApkPath(const QString &pkg)
{
    return Phone::apkPath(pkg);
}

// ------------------------------------------------------------------ properties, network, window
int cmdGetprop(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    const auto &props = c.phone->props();
    // With no arguments every property prints as [name]: [value]. With a name, its value prints,
    // or the second argument as a default, or an empty line when both are missing.
    if (a.isEmpty()) {
        for (auto it = props.cbegin(); it != props.cend(); ++it)
            *io.out += line(QString("[%1]: [%2]").arg(it.key(), it.value()));
        return 0;
    }
    *io.out += line(props.value(a[0], a.value(1)));
    return 0;
}

int cmdSetprop(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    if (a.size() < 2) {
        *io.err += "usage: setprop NAME VALUE\n";
        return 1;
    }
    // Creates or overwrites the property; words after the value are ignored.
    c.phone->props()[a[0]] = a[1];
    return 0;
}

int cmdIp(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    // Keeps the words that do not start with '-', so options are skipped: 'ip -4 addr show wlan0'
    // gives sub 'addr'.
    const QStringList w = a.filter(QRegularExpression("^[^-]"));
    const QString sub = w.value(0);
    if (sub != "addr" && sub != "a" && sub != "address" && sub != "route" && sub != "link") {
        *io.err += line("Object \"" + sub + "\" is unknown, try \"ip help\".");
        return 1;
    }
    // Only wlan0 or lo narrow the output; any other device name prints both, as does no name.
    const QString dev = w.contains("wlan0") ? "wlan0" : w.contains("lo") ? "lo" : QString();
    const QString ip = c.phone->config().wlanAddress;
    if (sub == "route") {
        if (!c.phone->hasFault("no-wifi"))
            *io.out +=
                line(QString("%1/24 dev wlan0 proto kernel scope link src %2").arg(ip.section('.', 0, 2) + ".0", ip));
        return 0;
    }
    auto lo = [&] {
        *io.out += "1: lo: <LOOPBACK,UP,LOWER_UP> mtu 65536 qdisc noqueue state UNKNOWN group default qlen 1000\n"
                   "    link/loopback 00:00:00:00:00:00 brd 00:00:00:00:00:00\n"
                   "    inet 127.0.0.1/8 scope host lo\n"
                   "       valid_lft forever preferred_lft forever\n";
    };
    auto wlan = [&] {
        const int idx = c.phone->index();
        // The last three MAC bytes are the phone index in hex, so index 258 gives
        // 02:00:00:00:01:02; the IPv6 link-local suffix below is index+1 in hex.
        const QString mac = QString("02:00:00:%1:%2:%3")
                                .arg((idx >> 16) & 0xff, 2, 16, QChar('0'))
                                .arg((idx >> 8) & 0xff, 2, 16, QChar('0'))
                                .arg(idx & 0xff, 2, 16, QChar('0'));
        // With no-wifi the interface is listed as down, with no addresses.
        if (c.phone->hasFault("no-wifi")) {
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

int cmdIfconfig(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    // Rewritten as 'ip addr show' plus the caller's words, so an interface name still selects lo
    // or wlan0.
    return cmdIp(c, QStringList{"addr", "show"} + a, io);
}

int cmdWm(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    const QString sub = a.value(0);
    if (sub == "size") {
        const QString arg = a.value(1);
        // With no argument, wm size reports the physical size, and the override only when one is
        // set.
        if (arg.isEmpty()) {
            const QSize p = c.phone->physicalSize();
            *io.out += line(QString("Physical size: %1x%2").arg(p.width()).arg(p.height()));
            const QSize o = c.phone->sizeOverride();
            if (o.isValid())
                *io.out += line(QString("Override size: %1x%2").arg(o.width()).arg(o.height()));
            return 0;
        }
        if (arg == "reset") {
            c.phone->setSizeOverride(QSize());
            c.phone->log("wm_size", {{"reset", true}});
            return 0;
        }
        // Accepts only WxH digits with both sides positive: '1080x2400' sets the override, while
        // '0x100' or '1080' fail with 255.
        static const QRegularExpression re("^(\\d+)x(\\d+)$");
        const auto m = re.match(arg);
        if (!m.hasMatch() || m.captured(1).toInt() <= 0 || m.captured(2).toInt() <= 0) {
            *io.err += line("Error: bad size " + arg);
            return 255;
        }
        const QSize s(m.captured(1).toInt(), m.captured(2).toInt());
        c.phone->setSizeOverride(s);
        c.phone->log("wm_size", {{"width", s.width()}, {"height", s.height()}});
        return 0;
    }
    if (sub == "density") {
        const QString arg = a.value(1);
        if (arg.isEmpty()) {
            *io.out += line(QString("Physical density: %1").arg(c.phone->config().density));
            if (c.phone->densityOverride() > 0)
                *io.out += line(QString("Override density: %1").arg(c.phone->densityOverride()));
            return 0;
        }
        if (arg == "reset") {
            // Zero means no override; the report above tests densityOverride() > 0.
            c.phone->setDensityOverride(0);
            c.phone->log("wm_density", {{"reset", true}});
            return 0;
        }
        bool ok = false;
        const int d = arg.toInt(&ok);
        if (!ok || d <= 0) {
            *io.err += line("Error: bad density " + arg);
            return 255;
        }
        c.phone->setDensityOverride(d);
        c.phone->log("wm_density", {{"density", d}});
        return 0;
    }
    *io.err += line("Unknown command: " + sub);
    return 255;
}

// ------------------------------------------------------------------ settings, input, screen, services
int cmdSettings(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    const QString sub = a.value(0);
    const QString ns = a.value(1);
    auto &s = c.phone->settings();
    // The namespace is checked before the subcommand, so a bad namespace is reported even for an
    // unknown subcommand.
    if (ns != "system" && ns != "secure" && ns != "global") {
        *io.err += line("Invalid namespace '" + ns + "'");
        return 255;
    }
    // A missing key prints null rather than failing.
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
        c.phone->log("settings_put", {{"namespace", ns}, {"key", a[2]}, {"value", a[3]}});
        return 0;
    }
    if (sub == "delete") {
        // delete always reports one deleted row, whether or not the key existed.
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

int cmdInput(const ShellCall &c, const QStringList &a0, ShellIo &io)
{
    QStringList a = a0;
    // optional source word (touchscreen, keyboard ...)
    static const QStringList sources{"touchscreen", "keyboard", "mouse", "touchpad", "dpad", "gamepad", "stylus"};
    // A leading source word is dropped and otherwise ignored.
    if (!a.isEmpty() && sources.contains(a[0]))
        a.removeFirst();
    const QString sub = a.value(0);
    Screen *sc = c.phone->screen();
    // Coordinates are parsed as doubles and truncated, so 100.7 taps at 100; a non-numeric word
    // clears ok.
    auto num = [&](int i, bool *ok) { return int(a.value(i).toDouble(ok)); };
    // tap needs both x and y; with fewer words it falls through to the usage message.
    if (sub == "tap" && a.size() >= 3) {
        bool ok1, ok2;
        const int x = num(1, &ok1), y = num(2, &ok2);
        if (!ok1 || !ok2) {
            *io.err += line("Error: Invalid arguments for command: tap");
            return 255;
        }
        sc->touch(x, y, c.phone->displaySize(), true);
        c.phone->log("input", {{"type", "tap"}, {"x", x}, {"y", y}});
        return 0;
    }
    // draganddrop is treated as a swipe; an optional sixth word is only logged, as the duration (0
    // when absent or non-numeric).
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
        sc->swipe(v[0], v[1], v[2], v[3], c.phone->displaySize());
        c.phone->log(
            "input",
            {{"type", sub}, {"x1", v[0]}, {"y1", v[1]}, {"x2", v[2]}, {"y2", v[3]}, {"duration", a.value(5).toInt()}});
        return 0;
    }
    if (sub == "keyevent" || sub == "keycombination") {
        QJsonArray codes;
        // Words starting with -- are skipped; each other word is a number or one of the names
        // below. The first unknown word stops with 255, after earlier codes have already reached
        // the screen and display state, and before anything is logged.
        for (const QString &k : a.mid(1)) {
            if (k.startsWith("--"))
                continue;
            bool ok = false;
            int code = k.toInt(&ok);
            if (!ok) {
                static const QMap<QString, int> names{
                    {"KEYCODE_HOME", 3},     {"KEYCODE_BACK", 4},       {"KEYCODE_POWER", 26},
                    {"KEYCODE_ENTER", 66},   {"KEYCODE_MENU", 82},      {"KEYCODE_APP_SWITCH", 187},
                    {"KEYCODE_WAKEUP", 224}, {"KEYCODE_VOLUME_UP", 24}, {"KEYCODE_VOLUME_DOWN", 25}};
                code = names.value(k, -1);
            }
            if (code < 0) {
                *io.err += line("Error: Unknown keycode: " + k);
                return 255;
            }
            codes.append(code);
            sc->key(code);
            // 3 clears the foreground app, 26 toggles the display, 224 turns it on and 223 turns
            // it off; 223 has no name in the table, so it only works as a number.
            if (code == 3)
                c.phone->setForegroundApp(QString());
            if (code == 26)
                c.phone->setDisplayOn(!c.phone->displayOn());
            if (code == 224)
                c.phone->setDisplayOn(true);
            if (code == 223)
                c.phone->setDisplayOn(false);
        }
        c.phone->log("input", {{"type", "keyevent"}, {"codes", codes}});
        return 0;
    }
    if (sub == "text" && a.size() >= 2) {
        // The remaining words are joined with spaces and %s becomes a space, so 'input text
        // hello%sworld' types 'hello world'.
        QString t = a.mid(1).join(' ');
        t.replace("%s", " ");
        sc->typeText(t);
        c.phone->log("input", {{"type", "text"}, {"text", t}});
        return 0;
    }
    *io.err += "Usage: input [<source>] <command> [<arg>...]\n";
    return 255;
}

int cmdScreencap(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    // -p or a .png file name gives PNG. Otherwise the output is raw: a 16-byte header holding
    // width, height, 1 and 0 as native-endian 32-bit words, then the RGBA8888 pixels.
    const bool png = a.contains("-p");
    QString file;
    // The last word not starting with '-' is the output file; without one the bytes go to standard
    // output.
    for (const QString &x : a)
        if (!x.startsWith('-'))
            file = x;
    const QImage img = c.phone->screen()->snapshot(c.phone->displaySize());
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
    c.phone->log("screencap", {{"png", png}, {"file", file}, {"bytes", bytes.size()}});
    // The path is resolved from the shell's current directory; a failed write is reported as a
    // missing directory with status 1.
    if (!file.isEmpty()) {
        if (!c.phone->vfs().writeFile(c.shell.path(file), bytes)) {
            *io.err += line("Error opening file: " + file + " (No such file or directory)");
            return 1;
        }
        return 0;
    }
    *io.out += bytes;
    return 0;
}

// ------------------------------------------------------------------ vitals
// Each phone has its own battery and storage figures (spread over the phone
// index, so a farm does not read as one phone), which the faults battery-level,
// battery-temp, battery-unplugged and storage-free change while it runs.
struct PhoneVitals
{
    // Battery percentage, clamped to 0..100.
    int level;
    double temperatureC;
    bool charging;
    // Free storage in KiB.
    qint64 freeKb;
    // Uptime in seconds, derived from the index only.
    qint64 uptimeS;
};

PhoneVitals phoneVitals(const Phone *p)
{
    const int i = p->index();
    // Base values spread by index: index 0 gives level 55, 27.0 C, 6000 MiB free and 18000 s;
    // index 1 gives level 68, 27.7 C, 6731 MiB and 18097 s. The level stays between 55 and 99.
    PhoneVitals v{55 + (i * 13) % 45, 27.0 + (i % 9) * 0.7, true, (6000LL + (i * 731) % 20000) * 1024,
                  3600LL * 5 + i * 97};
    // Whatever battery-level yields, the level is clamped to 0..100.
    v.level = qBound(0, p->faultInt("battery-level", v.level), 100);
    bool ok = false;
    // battery-temp applies only when set and numeric; otherwise the spread value stays.
    const double t = p->faultValue("battery-temp").toDouble(&ok);
    if (p->hasFault("battery-temp") && ok)
        v.temperatureC = t;
    v.charging = !p->hasFault("battery-unplugged");
    // storage-free is read in MiB: 500 gives 512000 KiB, and a negative value gives zero.
    if (p->hasFault("storage-free"))
        v.freeKb = qMax(0, p->faultInt("storage-free", 0)) * 1024LL;
    return v;
}

// As Android 12's BatteryService prints it (status 2 charging, 3 discharging, 5 full).
int dumpsysBattery(const ShellCall &c, ShellIo &io)
{
    const PhoneVitals v = phoneVitals(c.phone);
    // Temperature below is printed in tenths of a degree (27.7 becomes 277), and the charge
    // counter is 30000 per percent.
    const int status = !v.charging ? 3 : v.level >= 100 ? 5 : 2;
    *io.out += "Current Battery Service state:\n";
    *io.out += line(QString("  AC powered: false"));
    *io.out += line(QString("  USB powered: %1").arg(v.charging ? "true" : "false"));
    *io.out += line(QString("  Wireless powered: false"));
    *io.out += line(QString("  Max charging current: %1").arg(v.charging ? 500000 : 0));
    *io.out += line(QString("  Max charging voltage: 5000000"));
    *io.out += line(QString("  Charge counter: %1").arg(v.level * 30000));
    *io.out += line(QString("  status: %1").arg(status));
    *io.out += line(QString("  health: 2"));
    *io.out += line(QString("  present: true"));
    *io.out += line(QString("  level: %1").arg(v.level));
    *io.out += line(QString("  scale: 100"));
    *io.out += line(QString("  voltage: 4123"));
    *io.out += line(QString("  temperature: %1").arg(qRound(v.temperatureC * 10)));
    *io.out += line(QString("  technology: Li-ion"));
    return 0;
}

// toybox df: 1K blocks; /data and /sdcard share one volume as on a real phone.
int cmdDfVitals(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    const PhoneVitals v = phoneVitals(c.phone);
    // Fixed volume size in 1K blocks; avail is capped to it, so Used never goes negative.
    const qint64 size = 116454012;
    const qint64 avail = qMin(v.freeKb, size);
    QStringList targets;
    for (const QString &x : a)
        if (!x.startsWith('-'))
            targets << x;
    // Targets are the non-option words, or /data when there are none. A path outside /data,
    // /sdcard and /storage/emulated sets status 1, but the other targets still print.
    if (targets.isEmpty())
        targets << "/data";
    *io.out += "Filesystem      1K-blocks    Used Available Use% Mounted on\n";
    int status = 0;
    for (const QString &t : targets) {
        if (t != "/data" && t != "/sdcard" && !t.startsWith("/data/") && !t.startsWith("/sdcard/") &&
            !t.startsWith("/storage/emulated")) {
            *io.err += line("df: " + t + ": No such file or directory");
            status = 1;
            continue;
        }
        // Use% truncates: with 100000000 of 116454012 blocks used it prints 85%.
        const bool fuse = t.startsWith("/sdcard") || t.startsWith("/storage");
        *io.out += line(QString("%1 %2 %3 %4 %5% %6")
                            .arg(fuse ? "/dev/fuse      " : "/dev/block/dm-5")
                            .arg(size, 10)
                            .arg(size - avail, 9)
                            .arg(avail, 9)
                            .arg(int((size - avail) * 100 / size), 3)
                            .arg(fuse ? "/storage/emulated" : "/data"));
    }
    return status;
}

int cmdUptime(const ShellCall &c, const QStringList &, ShellIo &io)
{
    // Prints days, hours padded with a space and minutes padded with a zero; 18097 s gives 'up 0
    // days,  5:01'.
    const qint64 s = phoneVitals(c.phone).uptimeS;
    *io.out += line(QString(" 12:00:00 up %1 days, %2:%3,  0 users,  load average: 0.52, 0.48, 0.40")
                        .arg(s / 86400)
                        .arg((s % 86400) / 3600, 2, 10, QChar(' '))
                        .arg((s % 3600) / 60, 2, 10, QChar('0')));
    return 0;
}

int cmdDumpsys(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    // Every branch returns 0, including an unknown service, which prints "Can't find service".
    const QString svc = a.value(0);
    auto &pk = c.phone->packages();
    if (svc == "clipboard") {
        // Line breaks in the clip become spaces so it stays on one line; an empty clipboard shows
        // null.
        const QString clip = c.phone->clipboard();
        *io.out += "Clipboard for user 0:\n";
        *io.out += line("  mClipData: " + (clip.isEmpty() ? QStringLiteral("null") : QString(clip).replace('\n', ' ')));
        return 0;
    }
    if (svc == "package") {
        const QString name = a.value(1);
        // An unknown package prints a notice and a missing name prints nothing; both still exit 0.
        if (name.isEmpty() || !pk.contains(name)) {
            if (!name.isEmpty())
                *io.out += line("Unable to find package: " + name);
            return 0;
        }
        // The number after 5ee is qHash of the name taken mod 10000, so it is at most four digits.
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
            // +pkg is echoed and logged only for installed packages; -pkg only echoes Removed,
            // with nothing changed or logged; other words are ignored.
            for (const QString &x : a.mid(2)) {
                if (x.startsWith('+')) {
                    if (!pk.contains(x.mid(1))) {
                        *io.out += line("Package not found: " + x.mid(1));
                        continue;
                    }
                    *io.out += line("Added: " + x.mid(1));
                    c.phone->log("deviceidle_whitelist", {{"package", x.mid(1)}});
                } else if (x.startsWith('-')) {
                    *io.out += line("Removed: " + x.mid(1));
                }
            }
            return 0;
        }
        *io.out += "  mState=ACTIVE\n";
        return 0;
    }
    // window and display share one report, built from the current display size, density and screen
    // state.
    if (svc == "window" || svc == "display") {
        const QSize s = c.phone->displaySize();
        *io.out += line(QString("  mDisplayWidth=%1 mDisplayHeight=%2").arg(s.width()).arg(s.height()));
        *io.out += line(QString("  init=%1x%2 %3dpi cur=%1x%2").arg(s.width()).arg(s.height()).arg(c.phone->density()));
        *io.out += line(QString("  mScreenOn=%1").arg(c.phone->displayOn() ? "true" : "false"));
        return 0;
    }
    if (svc == "power") {
        *io.out += line(QString("  mWakefulness=%1").arg(c.phone->displayOn() ? "Awake" : "Asleep"));
        return 0;
    }
    if (svc == "battery")
        return dumpsysBattery(c, io);
    if (svc == "input_method") {
        *io.out += line("  mCurMethodId=" + c.phone->currentIme());
        return 0;
    }
    // The resumed activity is the launcher when no app is in front, otherwise the foreground
    // package's .MainActivity.
    if (svc == "activity") {
        *io.out += line("  mResumedActivity: ActivityRecord{0 u0 " +
                        (c.phone->foregroundApp().isEmpty() ? QStringLiteral("com.android.launcher3/.Launcher")
                                                            : c.phone->foregroundApp() + "/.MainActivity") +
                        "}");
        return 0;
    }
    *io.out += line("Can't find service: " + svc);
    return 0;
}

int cmdIme(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    const QString sub = a.value(0);
    // The id is the last word, so for a bare 'ime set' it is the word 'set' itself.
    const QString id = a.value(a.size() - 1);
    const QStringList avail = c.phone->availableImes();
    if (sub == "list") {
        // Without -a or -s only enabled methods print, each with a trailing colon; -a prints all
        // available ones, and -s prints all available ids with no colon.
        for (const QString &x : avail)
            if (!a.contains("-a") && !a.contains("-s") ? c.phone->enabledImes().contains(x) : true)
                *io.out += line(a.contains("-s") ? x : x + ":");
        return 0;
    }
    if (sub != "enable" && sub != "disable" && sub != "set" && sub != "reset") {
        *io.err += line("Unknown command: " + sub);
        return 255;
    }
    // reset selects the built-in keyboard without checking any id and without logging.
    if (sub == "reset") {
        c.phone->setCurrentIme("com.android.inputmethod.latin/.LatinIME");
        return 0;
    }
    if (!avail.contains(id)) {
        *io.err += line(
            QString("Unknown input method %1 cannot be %2 for user #0").arg(id, sub == "set" ? "selected" : sub + "d"));
        return 255;
    }
    // enable, disable and set all need an available id. Disabling the current method falls back to
    // the built-in keyboard; set also adds the id to the enabled set.
    if (sub == "enable") {
        const bool was = c.phone->enabledImes().contains(id);
        c.phone->enabledImes().insert(id);
        *io.out +=
            line(QString("Input method %1: %2").arg(id, was ? "already enabled for user #0" : "enabled for user #0"));
    } else if (sub == "disable") {
        c.phone->enabledImes().remove(id);
        if (c.phone->currentIme() == id)
            c.phone->setCurrentIme("com.android.inputmethod.latin/.LatinIME");
        *io.out += line(QString("Input method %1: now disabled for user #0").arg(id));
    } else {
        c.phone->enabledImes().insert(id);
        c.phone->setCurrentIme(id);
        *io.out += line(QString("Input method %1 selected for user #0").arg(id));
    }
    c.phone->log("ime", {{"op", sub}, {"id", id}});
    return 0;
}

// ------------------------------------------------------------------ packages and activities
int resolveActivity(const ShellCall &c, const QString &pkg, bool brief, ShellIo &io)
{
    const auto &pk = c.phone->packages();
    // A package resolves only with a non-empty activity and the launchable flag; otherwise 'No
    // activity found' is printed with status 0.
    if (!pk.contains(pkg) || pk[pkg].activity.isEmpty() || !pk[pkg].launchable) {
        *io.out += "No activity found\n";
        return 0;
    }
    const QString comp = pkg + '/' + pk[pkg].activity;
    // --brief prints the two-line form with the component on the second line.
    if (brief) {
        *io.out += "priority=0 preferredOrder=0 match=0x108000 specificIndex=-1 isDefault=false\n";
        *io.out += line(comp);
    } else {
        *io.out += line("Activity Resolver: " + comp);
    }
    return 0;
}

int cmdPm(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    auto &pk = c.phone->packages();
    const QString sub = a.value(0);
    auto unknownPkg = [&](const QString &what, const QString &name) {
        *io.err += line(QString("Exception occurred while executing '%1':").arg(what));
        *io.err += line("java.lang.IllegalArgumentException: Unknown package: " + name);
        return 255;
    };
    if (sub == "path") {
        // For an unknown package pm path prints nothing and returns 1.
        const QString name = a.value(1);
        if (!pk.contains(name))
            return 1;
        *io.out += line("package:" + fakeApkPath(name));
        return 0;
    }
    // -3 drops system packages, -s drops the rest, -f prefixes the apk path and '=', and a bare
    // word filters by substring; giving both -3 and -s lists nothing.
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
        // The last non-option word is the file; -r allows replacing an installed package, and
        // other options are ignored.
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
        // The file must already exist in the phone's file system, resolved from the shell's
        // directory; a missing path or a directory fails with status 1.
        const Vfs::Node *f = c.phone->vfs().node(c.shell.path(file));
        if (!f || f->dir) {
            *io.err += line(QString("Error: Unable to open file: %1").arg(file));
            *io.err += "Consider using a file under /data/local/tmp/\n";
            return 1;
        }
        // Status is 0 only for the exact text Success; every Failure message gives 1.
        const QString r = Shell::installApk(c.phone, f->data, file, replace);
        *io.out += line(r);
        c.phone->log("install", {{"method", "pm"}, {"file", c.shell.path(file)}, {"result", r}});
        return r == "Success" ? 0 : 1;
    }
    if (sub == "uninstall") {
        // The package is the last word, so options before it are skipped; unknown names and system
        // packages give the same failure.
        QString name = a.value(a.size() - 1);
        if (!pk.contains(name) || pk[name].system) {
            *io.out += "Failure [DELETE_FAILED_INTERNAL_ERROR]\n";
            return 1;
        }
        // After removal, a current input method from this package falls back to the built-in
        // keyboard, its input method id leaves the enabled set, and it stops being the foreground
        // app.
        c.phone->removePackage(name);
        if (c.phone->currentIme().startsWith(name + '/'))
            c.phone->setCurrentIme("com.android.inputmethod.latin/.LatinIME");
        c.phone->enabledImes().remove(name + "/.VarelIME");
        if (c.phone->foregroundApp() == name)
            c.phone->setForegroundApp(QString());
        c.phone->log("package_removed", {{"package", name}});
        *io.out += "Success\n";
        return 0;
    }
    if (sub == "clear") {
        const QString name = a.value(a.size() - 1);
        if (!pk.contains(name)) {
            *io.out += "Failed\n";
            return 1;
        }
        // clear only logs; no package state changes.
        c.phone->log("package_cleared", {{"package", name}});
        *io.out += "Success\n";
        return 0;
    }
    if (sub == "grant" || sub == "revoke") {
        const QString name = a.value(1);
        if (!pk.contains(name))
            return unknownPkg(sub, name);
        const QString perm = a.value(2);
        // Only names under android.permission. are accepted; grant and revoke only log, and
        // nothing is stored on the package.
        if (!perm.startsWith("android.permission.")) {
            *io.err += line(QString("Exception occurred while executing '%1':").arg(sub));
            *io.err += line("java.lang.IllegalArgumentException: Unknown permission: " + perm);
            return 255;
        }
        c.phone->log("permission", {{"package", name}, {"permission", perm}, {"granted", sub == "grant"}});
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
        return resolveActivity(c, name, brief, io);
    }
    if (sub == "enable" || sub == "disable" || sub == "disable-user") {
        const QString name = a.value(a.size() - 1);
        if (!pk.contains(name))
            return unknownPkg(sub, name);
        // disable and disable-user both clear enabled, and both are reported as disabled-user.
        pk[name].enabled = sub == "enable";
        *io.out += line(QString("Package %1 new state: %2").arg(name, sub == "enable" ? "enabled" : "disabled-user"));
        return 0;
    }
    // pm dump is dumpsys package for the same name.
    if (sub == "dump")
        return cmdDumpsys(c, {"package", a.value(1)}, io);
    *io.err += line("Unknown command: " + sub);
    return 255;
}

int cmdAm(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    const QString sub = a.value(0);
    auto &pk = c.phone->packages();
    // Intent arguments
    QString action, data, component, category;
    QMap<QString, QString> extras;
    QStringList rest;
    // Intent options take their values: -e, --es, --ei, --ez and --el all store the extra as a
    // string, and -f and --user values are skipped. Unrecognised words, or an option missing its
    // value, are collected in rest.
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
    // Mirrors the intent summary: 'am start -a X -d Y' prints 'Intent { act=X dat=Y }'.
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
    // The extras become one JSON object that every log entry below carries.
    QJsonObject ex;
    for (auto it = extras.cbegin(); it != extras.cend(); ++it)
        ex.insert(it.key(), it.value());
    if (sub == "start" || sub == "start-activity") {
        *io.out += line("Starting: " + intentText());
        QString pkg;
        // An explicit component must name an installed package; its class is not checked. Without
        // one, VIEW brings the browser package forward and android.settings.* brings settings;
        // other actions change nothing but still succeed.
        if (!component.isEmpty()) {
            pkg = component.section('/', 0, 0);
            if (!pk.contains(pkg)) {
                *io.err += line(QString("Error type 3\nError: Activity class {%1} does not exist.").arg(component));
                c.phone->log("am_start", {{"component", component}, {"action", action}, {"ok", false}});
                return 1;
            }
        } else if (action == "android.intent.action.VIEW") {
            pkg = "com.android.chrome";
        } else if (action.startsWith("android.settings.")) {
            pkg = "com.android.settings";
        }
        if (!pkg.isEmpty())
            c.phone->setForegroundApp(pkg);
        c.phone->log("am_start",
                     {{"component", component}, {"action", action}, {"data", data}, {"ok", true}, {"extras", ex}});
        return 0;
    }
    if (sub == "startservice" || sub == "start-service" || sub == "start-foreground-service") {
        const QString pkg = component.section('/', 0, 0);
        const QString cls = component.section('/', 1);
        // The class must appear in the package's service list exactly as written after the slash,
        // e.g. pkg/.Service matches .Service.
        if (!pk.contains(pkg) || !pk[pkg].services.contains(cls)) {
            *io.out += line("Starting service: " + intentText());
            *io.err += line("Error: Not found; no service started.");
            c.phone->log("am_startservice", {{"component", component}, {"ok", false}, {"extras", ex}});
            return 1;
        }
        *io.out += line("Starting service: " + intentText());
        c.phone->log("am_startservice", {{"component", component}, {"ok", true}, {"extras", ex}});
        // An action extra of start_script logs whether the file named by the data extra exists;
        // stop_all_script logs a stop.
        const QString act = extras.value("action");
        if (act == "start_script") {
            const QString file = extras.value("data");
            const bool present = c.phone->vfs().exists(file);
            c.phone->log("script_start", {{"file", file}, {"present", present}});
        } else if (act == "stop_all_script") {
            c.phone->log("script_stop_all");
        }
        return 0;
    }
    if (sub == "broadcast") {
        *io.out += line("Broadcasting: " + intentText());
        c.phone->log("am_broadcast", {{"action", action}, {"extras", ex}});
        // The companion app's input method answers two actions when it is the current one.
        const bool imeActive = c.phone->currentIme() == Phone::companionIme() && pk.contains(Phone::companionPackage());
        if (action == "ZARODURU_INPUT_B64") {
            const QByteArray raw = QByteArray::fromBase64(extras.value("msg").toLatin1());
            const QString text = QString::fromUtf8(raw);
            c.phone->log("ime_text", {{"text", text}, {"delivered", imeActive}});
            if (imeActive)
                c.phone->screen()->typeText(text);
        } else if (action == "ZARODURU_EDITOR_CODE") {
            c.phone->log("ime_editor_action", {{"code", extras.value("code").toInt()}, {"delivered", imeActive}});
        }
        *io.out += "Broadcast completed: result=0\n";
        return 0;
    }
    if (sub == "force-stop" || sub == "kill") {
        // Clears the foreground only when this package is in front; the status is 0 even for
        // unknown packages.
        const QString pkg = rest.value(rest.size() - 1);
        if (c.phone->foregroundApp() == pkg)
            c.phone->setForegroundApp(QString());
        c.phone->log("am_force_stop", {{"package", pkg}});
        return 0;
    }
    *io.err += line("Unknown command: " + sub);
    return 255;
}

int cmdMonkey(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    QString pkg;
    // The last -p value wins.
    for (int i = 0; i < a.size(); ++i)
        if (a[i] == "-p" && i + 1 < a.size())
            pkg = a[i + 1];
    const auto &pk = c.phone->packages();
    *io.out += "  bash arg: -p\n";
    if (pkg.isEmpty() || !pk.contains(pkg) || !pk[pkg].launchable || pk[pkg].activity.isEmpty()) {
        *io.out += "** No activities found to run, monkey aborted.\n";
        c.phone->log("monkey", {{"package", pkg}, {"ok", false}});
        // 252 signals that monkey found nothing to launch.
        return 252;
    }
    c.phone->setForegroundApp(pkg);
    c.phone->log("monkey", {{"package", pkg}, {"ok", true}});
    *io.out += "Events injected: 1\n## Network stats: elapsed time=14ms (0ms mobile, 0ms wifi, 14ms not connected)\n";
    return 0;
}

// cmd SERVICE ...: the services the console reaches this way.
int cmdCmd(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    // Passes the remaining words on, so 'cmd package list packages' behaves as 'pm list packages';
    // unknown services return 20.
    if (a.value(0) == "package")
        return cmdPm(c, a.mid(1), io);
    if (a.value(0) == "activity")
        return cmdAm(c, a.mid(1), io);
    if (a.value(0) == "settings")
        return cmdSettings(c, a.mid(1), io);
    if (a.value(0) == "input_method")
        return cmdIme(c, a.mid(1), io);
    if (a.value(0) == "window")
        return cmdWm(c, a.mid(1), io);
    *io.err += line("cmd: Can't find service: " + a.value(0));
    return 20;
}

// ------------------------------------------------------------------ the system
// app_process (the mirroring server): the stream that runs the shell starts it
// with these words and variables, and nothing after it on the line runs.
int cmdAppProcess(const ShellCall &c, const QStringList &, ShellIo &)
{
    // CLASSPATH is the only shell variable copied into the environment, and only when no inline
    // assignment set it; stop() keeps later words on the line from running.
    ShellResult &r = c.shell.result();
    r.longRunning = true;
    r.argv = c.argv;
    r.env = c.assigns;
    for (auto it = c.shell.vars().cbegin(); it != c.shell.vars().cend(); ++it)
        if (!r.env.contains(it.key()) && it.key() == "CLASSPATH")
            r.env.insert(it.key(), it.value());
    c.shell.stop();
    return 0;
}

int cmdReboot(const ShellCall &c, const QStringList &a, ShellIo &)
{
    // Passes the first word, or an empty string when there is none, to the phone.
    c.phone->reboot(a.value(0));
    return 0;
}

// svc (power stayon, ...): accepted, nothing to change here.
int cmdSvc(const ShellCall &, const QStringList &, ShellIo &)
{
    return 0;
}

} // namespace

QString Shell::installApk(Phone *phone, const QByteArray &apk, const QString &fileName, bool replace)
{
    // install-fail with a value gives INSTALL_FAILED_<value>; without a value it gives
    // INSUFFICIENT_STORAGE, before the APK is even looked at.
    if (phone->hasFault("install-fail")) {
        const QString code = phone->faultValue("install-fail");
        return QString("Failure [INSTALL_FAILED_%1]")
            .arg(code.isEmpty() ? QStringLiteral("INSUFFICIENT_STORAGE") : code);
    }
    if (apk.isEmpty())
        return "Failure [INSTALL_FAILED_INVALID_APK: Failed to parse: empty file]";
    // A test APK may name itself: lines "package=..." / "label=..." / "version=..."
    // anywhere in its first kilobytes. Otherwise the file name decides.
    AppPackage p;
    // Only the first 8192 bytes are scanned, read as Latin-1 so any byte sequence decodes.
    const QString head = QString::fromLatin1(apk.left(8192));
    // The name must start with a letter and may be quoted: package="com.x.y" gives com.x.y.
    static const QRegularExpression pkgRe("package=\"?([A-Za-z][A-Za-z0-9_.]*)");
    static const QRegularExpression labelRe("label=([^\\n\\r\"]+)");
    static const QRegularExpression verRe("version=([0-9][0-9A-Za-z_.]*)");
    const auto pm = pkgRe.match(head);
    if (pm.hasMatch()) {
        p.name = pm.captured(1);
    } else {
        // The base name is cut at its first dot. Apart from the companion name, it is lowercased
        // and stripped to a-z, 0-9 and _: 'My-App.v2.apk' becomes com.sim.myapp. Without a name,
        // the first eight hex digits of the content's MD5 are used, so identical bytes get the
        // same name.
        const QString base = Vfs::baseName(fileName).section('.', 0, 0);
        if (base.compare("VarelMirror", Qt::CaseInsensitive) == 0)
            p.name = Phone::companionPackage();
        else if (!base.isEmpty())
            p.name = "com.sim." + base.toLower().remove(QRegularExpression("[^a-z0-9_]"));
        else // a streamed install carries no file name: the content names the app
            p.name = "com.sim.app" + QCryptographicHash::hash(apk, QCryptographicHash::Md5).toHex().left(8);
    }
    const auto lm = labelRe.match(head);
    // Label precedence: the label= line, then the companion's fixed label, then the last name
    // segment (com.sim.myapp gives myapp).
    p.label = lm.hasMatch()                         ? lm.captured(1).trimmed()
              : p.name == Phone::companionPackage() ? QStringLiteral("VarelMirror")
                                                    : p.name.section('.', -1);
    const auto vm = verRe.match(head);
    if (vm.hasMatch())
        p.versionName = vm.captured(1);
    // Only the companion gets a service and the extra permissions; every package gets
    // .MainActivity.
    if (p.name == Phone::companionPackage()) {
        p.activity = ".MainActivity";
        p.services = QStringList{".VarelMirrorService"};
        p.permissions =
            QStringList{"android.permission.INTERNET", "android.permission.SYSTEM_ALERT_WINDOW",
                        "android.permission.READ_EXTERNAL_STORAGE", "android.permission.WRITE_EXTERNAL_STORAGE",
                        "android.permission.FOREGROUND_SERVICE"};
    } else {
        p.activity = ".MainActivity";
        p.permissions = QStringList{"android.permission.INTERNET"};
    }
    // Reinstalling without replace fails; with it, the first-install time is kept and only
    // lastUpdate moves.
    const bool exists = phone->packages().contains(p.name);
    if (exists && !replace)
        return QString("Failure [INSTALL_FAILED_ALREADY_EXISTS: Attempt to re-install %1 without first uninstalling.]")
            .arg(p.name);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    p.firstInstall = exists ? phone->packages().value(p.name).firstInstall : now;
    p.lastUpdate = now;
    phone->installPackage(p, apk);
    phone->log("package_installed", {{"package", p.name}, {"replace", exists}});
    return QStringLiteral("Success");
}

// Registers every handler in this file plus logcat's two under their shell names; app_process and
// app_process64 share one handler.
void addAndroidCommands(ShellCommandTable &t)
{
    t.add({"getprop"}, cmdGetprop);
    t.add({"setprop"}, cmdSetprop);
    t.add({"ip"}, cmdIp);
    t.add({"ifconfig"}, cmdIfconfig);
    t.add({"wm"}, cmdWm);
    t.add({"settings"}, cmdSettings);
    t.add({"input"}, cmdInput);
    t.add({"screencap"}, cmdScreencap);
    t.add({"dumpsys"}, cmdDumpsys);
    t.add({"ime"}, cmdIme);
    t.add({"logcat"}, logcat::command);
    t.add({"bugreportz"}, logcat::bugreportz);
    t.add({"pm"}, cmdPm);
    t.add({"am"}, cmdAm);
    t.add({"monkey"}, cmdMonkey);
    t.add({"cmd"}, cmdCmd);
    t.add({"app_process", "app_process64"}, cmdAppProcess);
    t.add({"reboot"}, cmdReboot);
    t.add({"svc"}, cmdSvc);
    t.add({"df"}, cmdDfVitals);
    t.add({"uptime"}, cmdUptime);
}
