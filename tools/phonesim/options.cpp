/*
 * Turns phonesim's argument list into a SimOptions record that the rest of the program reads.
 * parseOptions registers every option with a QCommandLineParser and parses the list. It then
 * copies each value into the record, checking it against a range or a fixed set of words where one
 * applies. The two helpers here turn "WxH" sizes and "I=VALUE" per-phone entries into typed
 * values; a malformed entry makes the whole parse fail. The result is reported through the return
 * value and *exitCode together: true means run the simulator, and false means exit with *exitCode.
 */
#include "options.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <cstdio>

namespace {

// The long help text that --help prints above the option table. It is a raw string literal, so its
// quotes and backslashes reach the user exactly as written.
const char *kDescription = R"(Simulated Android phones for the real adb (Debian adb 29).

One process hosts N phones. Each phone listens on 127.0.0.1 and speaks the adb
device protocol: CNXN/AUTH, shell (v1 and v2 with exit codes), exec, sync
push/pull/ls, streamed install, reverse and forward tunnels, tcpip, reboot.
Connect-style phones get serials "127.0.0.1:PORT" (run `adb connect`);
--emulator puts them on 5555, 5557, ... where an adb server started later finds
them as "emulator-5554", ... A phone only dials reverse targets registered
through its current adb connection and forgets them when it closes.

The shell answers getprop, ip addr show wlan0, wm size/density, pm, cmd package,
am, monkey, settings, input, screencap, dumpsys, ime and file/text commands.
`CLASSPATH=/data/local/tmp/scrcpy-server.jar app_process / com.genymobile.scrcpy.Server
<version> key=value...` runs the mirroring server: H.264 video, raw audio,
control messages in, device messages out.

When every phone listens, one line is printed on stdout:
  PHONESIM READY {"phones":[{"index":0,"port":40123,"serial":"127.0.0.1:40123",...}]}
(also written to --ports-file). Control lines on stdin (or --control-port), each optionally
prefixed by "#SEQ " (acknowledged by a "command" event with that seq):
  fault PHONE|all NAME on|off [VALUE]   switch a fault
  clipboard PHONE TEXT                   set the phone's clipboard (device message)
  drop PHONE|all                         close the phone's adb connections once
  video PHONE|all hold|go                pause the phone's video frames / resume them on their phase
  ping                                   just acknowledge
  quit                                   exit

Faults (--fault NAME[=VALUE] for all phones, --phone-fault I=NAME[=VALUE]):
  unauthorized, authorizing, offline     adb states (AUTH forever / one token / silence)
  drop-adb                               close adb connections and stop listening
  refuse-reverse                         reverse:forward answers FAIL
  handshake-delay=MS                     delay the 80-byte device block (2000)
  handshake-cut                          send half the device block, then close
  video-cut=N                            cut the video socket mid-packet after N packets (10)
  zero-size                              send a session packet announcing 0x0
  bad-device-msg                         send a device message of type 6
  oversized-device-msg                   send an app list item of 300000 bytes
  control-cut                            close the control connection alone (the video goes on)
  server-exit=MS                         the server exits with 1 after MS (1000)
  reject-server                          app_process fails at once
  no-wifi                                wlan0 has no inet address
  slow-shell=MS                          every shell command answers after MS (1000)
  install-fail=CODE                      installs fail with INSTALL_FAILED_CODE (INSUFFICIENT_STORAGE)
  list-error=CODE                        the app list ends with error CODE and no items (3)
  list-hang                              the app list items come, its end message never does
  list-empty                             the app list ends at once with count 0
  log-rate=N                             the phone logs N lines a second (100; off: only its start lines)
  log-levels=LEVELS                      levels the logged lines take in turn, of VDIWEF (VDDIIIIWE)
  battery-level=PCT                      dumpsys battery reports this level
  battery-temp=C                         dumpsys battery reports this temperature (degrees C)
  battery-unplugged                      the battery is not charging (discharging)
  storage-free=MB                        df reports this much free on /data and /sdcard

Events: JSON Lines in --event-log, {"t": microseconds, "mono": CLOCK_MONOTONIC
microseconds, "phone", "kind", ...};
see README.md. SIGINT and SIGTERM end the process cleanly.)";

// Accepts only plain decimal "WxH" with both sides at least 16. "1080x2340" gives QSize(1080,
// 2340); "8x8" and " 1080x2340" are rejected. *out is written before the range check, so it can
// hold a rejected size when this returns false.
bool parseSize(const QString &s, QSize *out)
{
    // The pattern is anchored at both ends, which rejects signs, spaces and trailing text. It is
    // static, so it is compiled only once.
    static const QRegularExpression re("^(\\d+)x(\\d+)$");
    const auto m = re.match(s);
    if (!m.hasMatch())
        return false;
    *out = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    // A run of digits too long for an int makes toInt return 0, so such a side fails here rather
    // than wrapping.
    return out->width() >= 16 && out->height() >= 16;
}

// "I=VALUE" → index and value
bool parseIndexed(const QString &s, int *index, QString *value)
{
    // Only the first '=' splits, so the value may hold more: "2=video-cut=5" gives index 2 and
    // value "video-cut=5".
    const int eq = s.indexOf('=');
    // -1 means there is no '='. 0 means the index part is empty, as in "=TEXT". Both are rejected.
    if (eq <= 0)
        return false;
    bool ok = false;
    *index = s.left(eq).toInt(&ok);
    *value = s.mid(eq + 1);
    // A non-numeric index or a negative one fails. An empty value, as in "3=", is accepted.
    return ok && *index >= 0;
}

} // namespace

// *exitCode stays -1 while the caller should go on. It becomes 0 after help or version output and
// 2 after a usage error; both of those return false. Fields of *o that the parse did not reach
// keep the values they had before the call.
bool parseOptions(const QStringList &args, SimOptions *o, int *exitCode)
{
    *exitCode = -1;
    // The parser is local, so its option definitions and parse state end with this call.
    QCommandLineParser p;
    p.setApplicationDescription(QString::fromUtf8(kDescription));
    // Registers -h/--help/-? and -v/--version. The isSet("help") and isSet("version") checks below
    // depend on these names.
    p.addHelpOption();
    p.addVersionOption();
    // Options that take a value carry their default as the last argument. p.value then returns
    // that default when the option is absent, so only options without one (name, replay, record,
    // files) come back empty.
    const QCommandLineOption phones("phones", "Number of phones (1).", "N", "1");
    const QCommandLineOption size("size", "Screen size of every phone (1080x2340).", "WxH", "1080x2340");
    // This has no default, so an absent --name leaves o->name empty.
    const QCommandLineOption name("name", "Device name; %n is replaced by the phone number (SimPhone-%n).", "TEXT");
    const QCommandLineOption model("model", "ro.product.model (SimPhone).", "TEXT", "SimPhone");
    const QCommandLineOption density("density", "Screen density (440).", "DPI", "440");
    const QCommandLineOption phoneName("phone-name", "Name of phone I (0-based).", "I=TEXT");
    const QCommandLineOption phoneModel("phone-model", "Model of phone I.", "I=TEXT");
    const QCommandLineOption phoneSize("phone-size", "Screen size of phone I.", "I=WxH");
    const QCommandLineOption phoneFault("phone-fault", "Fault of phone I at start.", "I=NAME[=VALUE]");
    const QCommandLineOption fault("fault", "Fault of every phone at start.", "NAME[=VALUE]");
    // This is a flag with no value; only its presence is read, through isSet.
    const QCommandLineOption emulator("emulator", "Phones on the emulator ports 5555, 5557, ...");
    const QCommandLineOption emulatorPort("emulator-port", "First emulator port (5555, odd).", "PORT", "5555");
    const QCommandLineOption host("host", "Loopback address the phones listen on (127.0.0.1).", "ADDR", "127.0.0.1");
    const QCommandLineOption basePort("base-port", "Port of phone 0, then +1 each (0: free ports).", "PORT", "0");
    const QCommandLineOption wlan("wlan-base", "Wi-Fi address of phone 0, then +1 each (127.x.y.1).", "ADDR");
    // --replay is a single string, so the choice between "auto" and a file name is left to the
    // code that reads o->replay.
    const QCommandLineOption replay("replay", "Replay mode: 'auto' encodes once per size, or a --record file.",
                                    "auto|FILE");
    const QCommandLineOption record("record", "Encode a replay loop at --size/--fps into FILE and exit.", "FILE");
    const QCommandLineOption recordSeconds("record-seconds", "Length of a recorded loop (2).", "S", "2");
    const QCommandLineOption replayContent(
        "replay-content",
        "Picture of replay and recorded loops: plain (a moving bar) or texture (fine "
        "scrolling detail and a noisy video area, reaches --replay-bitrate).",
        "KIND", "plain");
    const QCommandLineOption phoneReplayContent(
        "phone-replay-content", "Picture of phone I's --replay auto loop (plain or texture).", "I=KIND");
    const QCommandLineOption replayBitRate("replay-bitrate", "Bit rate of replay and recorded loops (2000000).", "BPS",
                                           "2000000");
    // Like --emulator, --log-video-sent and --no-packet-log, this is a flag, and isSet alone
    // decides it.
    const QCommandLineOption replayScale(
        "replay-scale", "With a --replay file: a session whose max_size is below the file's shorter side gets a "
                        "loop encoded at its own size, rate and bit rate instead, as a phone's encoder scales.");
    const QCommandLineOption logVideoSent("log-video-sent",
                                          "Log video_packet_sent when the socket has written a packet's last byte.");
    const QCommandLineOption noPacketLog(
        "no-packet-log", "No video_packet event per replayed packet (long runs with many phones).");
    const QCommandLineOption fps("fps", "Frame rate of the screens; max_fps lowers it (30).", "N", "30");
    const QCommandLineOption profile("profile", "H.264 profile: baseline or main.", "NAME", "baseline");
    const QCommandLineOption version("server-version", "Version word the server accepts (4.1).", "V", "4.1");
    const QCommandLineOption eventLog("event-log", "Append events as JSON Lines to FILE.", "FILE");
    const QCommandLineOption portsFile("ports-file", "Write the ready JSON to FILE.", "FILE");
    const QCommandLineOption controlPort(
        "control-port", "Also read control lines from TCP clients on 127.0.0.1:PORT (0: any).", "PORT");
    const QCommandLineOption rebootMs("reboot-ms", "Time a reboot keeps the phone away (1500).", "MS", "1500");
    // An option missing from this list is unknown to the parser: using it on the command line
    // fails parse(), and reading it through p.value gives only an empty string.
    for (const auto &opt : {phones,        size,          name,
                            model,         density,       phoneName,
                            phoneModel,    phoneSize,     phoneFault,
                            fault,         emulator,      emulatorPort,
                            host,          basePort,      wlan,
                            replay,        record,        recordSeconds,
                            fps,           profile,       version,
                            eventLog,      portsFile,     rebootMs,
                            controlPort,   replayContent, phoneReplayContent,
                            replayBitRate, logVideoSent,  noPacketLog,
                            replayScale})
        p.addOption(opt);
    // Every usage error goes to stderr with a "phonesim:" prefix, sets exit code 2 and returns
    // false, so each check can end with `return error(...)`.
    auto error = [&](const QString &msg) {
        fprintf(stderr, "phonesim: %s\n", qPrintable(msg));
        *exitCode = 2;
        return false;
    };
    // parse() fails on unknown options and on value options that are missing their value, before
    // any field of *o is written.
    if (!p.parse(args))
        return error(p.errorText());
    // Help and version are checked before any value is validated, so `--help --phones x` still
    // prints help and exits 0.
    if (p.isSet("help")) {
        fprintf(stdout, "%s\n", qPrintable(p.helpText()));
        *exitCode = 0;
        return false;
    }
    if (p.isSet("version")) {
        fprintf(stdout, "phonesim 1.0\n");
        *exitCode = 0;
        return false;
    }
    bool ok = false;
    // The same ok flag is reused later for --replay-bitrate.
    o->phones = p.value(phones).toInt(&ok);
    // 0 phones is accepted; more than 1000 is not.
    if (!ok || o->phones < 0 || o->phones > 1000)
        return error("bad --phones");
    if (!parseSize(p.value(size), &o->size))
        return error("bad --size " + p.value(size));
    o->name = p.value(name);
    o->model = p.value(model);
    // This is not validated: a non-numeric density becomes 0.
    o->density = p.value(density).toInt();
    // The per-phone maps are keyed by index without checking it against --phones. A repeated index
    // keeps the last value given.
    for (const QString &v : p.values(phoneName)) {
        int i;
        QString s;
        if (!parseIndexed(v, &i, &s))
            return error("bad --phone-name " + v);
        // `i` is set here because parseIndexed succeeded.
        o->names[i] = s;
    }
    for (const QString &v : p.values(phoneModel)) {
        int i;
        QString s;
        if (!parseIndexed(v, &i, &s))
            return error("bad --phone-model " + v);
        o->models[i] = s;
    }
    for (const QString &v : p.values(phoneSize)) {
        int i;
        QString s;
        QSize sz;
        // Both the "I=" form and the size inside it must parse. "1=720x1600" passes; "1=720"
        // fails.
        if (!parseIndexed(v, &i, &s) || !parseSize(s, &sz))
            return error("bad --phone-size " + v);
        o->sizes[i] = sz;
    }
    for (const QString &v : p.values(phoneFault)) {
        int i;
        QString s;
        if (!parseIndexed(v, &i, &s))
            return error("bad --phone-fault " + v);
        // Unlike the names, models and sizes, faults append, so one phone can start with several:
        // "0=offline" and "0=slow-shell=500" both stay in the list.
        o->phoneFaults[i] << s;
    }
    // The whole NAME[=VALUE] strings are kept; splitting them at '=' is left to their consumer.
    o->faults = p.values(fault);
    o->emulator = p.isSet(emulator);
    o->emulatorPort = p.value(emulatorPort).toInt();
    o->basePort = p.value(basePort).toInt();
    o->host = p.value(host);
    if (!o->host.startsWith("127.") && o->host != "::1")
        return error("--host must be a loopback address");
    o->wlanBase = p.value(wlan);
    o->replay = p.value(replay);
    o->record = p.value(record);
    // Clamped rather than rejected: "0" or "abc" (toInt gives 0) becomes 1 second.
    o->recordSeconds = qMax(1, p.value(recordSeconds).toInt());
    // Clamped to 1..120: "240" becomes 120, and a non-numeric value becomes 1.
    o->fps = qBound(1, p.value(fps).toInt(), 120);
    o->replayContent = p.value(replayContent);
    if (o->replayContent != "plain" && o->replayContent != "texture")
        return error("--replay-content must be plain or texture");
    for (const QString &v : p.values(phoneReplayContent)) {
        int i;
        QString s;
        // Each per-phone content must also be exactly "plain" or "texture"; "1=Plain" fails.
        if (!parseIndexed(v, &i, &s) || (s != "plain" && s != "texture"))
            return error("bad --phone-replay-content " + v);
        o->phoneReplayContents[i] = s;
    }
    o->replayScale = p.isSet(replayScale);
    // Unlike fps, the bit rate is rejected when out of range, not clamped: "50000" fails, and so
    // does "2e6", because it does not parse as an int.
    o->replayBitRate = p.value(replayBitRate).toInt(&ok);
    if (!ok || o->replayBitRate < 100000 || o->replayBitRate > 20000000)
        return error("bad --replay-bitrate (100000 to 20000000)");
    o->logVideoSent = p.isSet(logVideoSent);
    // Packet logging is on unless --no-packet-log is given; the two flags are read in opposite
    // senses.
    o->logVideoPackets = !p.isSet(noPacketLog);
    o->profile = p.value(profile);
    if (o->profile != "baseline" && o->profile != "main")
        return error("--profile must be baseline or main");
    o->serverVersion = p.value(version);
    o->eventLog = p.value(eventLog);
    o->portsFile = p.value(portsFile);
    o->rebootMs = p.value(rebootMs).toInt();
    // Unset gives -1, which means no control listener. "--control-port 0" gives 0, and a
    // non-numeric value also gives 0.
    o->controlPort = p.isSet(controlPort) ? p.value(controlPort).toInt() : -1;
    return true;
}
