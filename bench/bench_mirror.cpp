// Mirroring many simulated phones, measured against this machine's own limit
// in one run: the same packets decoded by a bare libavcodec loop (parser +
// send/receive, one context and thread per stream, paced at the stream's
// rate), in turn with the console's session core (real adb, demuxer, decoder,
// frame buffer, renderer, a video surface) in slices of a few seconds. Frame
// latency from the phone's socket write to the surface, memory per session,
// and the group-input fan-out from a host to N targets. Prints Markdown
// tables; this file reads the options and prints them, row by row.
#include "baredecoders.h"
#include "consoledecode.h"
#include "fanout.h"
#include "manyphones.h"
#include "phonesimfiles.h"
#include "procstats.h"
#include "samples.h"
#include "thumbnails.h"
#include "recording.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace bench;

namespace {

// One memory row: the number of sessions connected and the console's resident memory in KB.
struct Mem
{
    int sessions;
    long rssKb;
};
// One latency row per profile and stream count: total frame latency, the bare decode time, the
// phone's Qt buffer time, and the bare decode CPU per frame.
struct Lat
{
    QString profile;
    int n;
    Percentiles total, decode, qtBuffer;
    double decodeCpu;
};
// One start-up row: how long until every session was connected, how many frames fell behind, and
// when the last of them caught up.
struct Start
{
    QString profile;
    int n;
    double connectS;
    long behind;
    double caughtUpS;
};

// What the decode tables leave for the tables after them.
struct DecodeRows
{
    // Memory rows come only from baseline runs, after the idle row that main adds first.
    std::vector<Mem> memory;
    std::vector<Lat> latencies;
    std::vector<Start> starts;
};

// Splits a comma list into numbers and skips empty parts: "1,4,,16" gives 1, 4 and 16. A part that
// is not a number gives 0.
QList<int> intList(const QString &text)
{
    QList<int> out;
    for (const QString &n : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << n.toInt();
    return out;
}

// The lowest and highest slice.
QString spread(const std::vector<double> &v)
{
    // With no slices the cell is a dash. Otherwise it shows the lowest and highest slice to two
    // decimals, such as 0.41–0.57.
    if (v.empty())
        return QStringLiteral("-");
    const auto mm = std::minmax_element(v.begin(), v.end());
    return QStringLiteral("%1–%2").arg(*mm.first, 0, 'f', 2).arg(*mm.second, 0, 'f', 2);
}

// One profile's decode table, a row a stream count; false when its loop could not be recorded.
bool decodeTable(const QString &profile, const QList<int> &counts, const QString &content, const QString &loopFile,
                 double seconds, int rounds, DecodeRows *rows)
{
    Loop loop;
    // The loop file is recorded and then read back. If either step fails, the table is abandoned
    // and main exits with 1.
    if (!recordLoop(loopFile, profile, content) || !loadLoop(loopFile, &loop)) {
        std::fprintf(stderr, "could not record a replay loop\n");
        return false;
    }
    qint64 bytes = 0;
    for (const QByteArray &f : loop.frames)
        bytes += f.size();
    // The bit rate is the mean frame size times the frame rate. For example, 300 frames totalling
    // 2,500,000 bytes at 30 fps give 2,500,000 × 8 × 30 / 300 / 1e6 = 2.0 Mbit/s.
    std::printf("\n### Decode: %dx%d, %d fps, %s profile, %.2f Mbit/s\n\n", loop.size.width(), loop.size.height(),
                loop.fps, qPrintable(profile), double(bytes) * 8 * loop.fps / loop.frames.size() / 1e6);
    std::printf(
        "| streams | bare CPU/frame (ms) | bare slices | console CPU/frame (ms) | console slices | console/bare | "
        "bare late/decoded | console sent | delivered | skipped | late | bare decode / thread | "
        "console demuxer / UI | console cores | phones+adb cores | load avg |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    for (int streams : counts) {
        BareResult bare;
        // consoleDecode runs the console slices in turn with the bare ones and fills the bare
        // result through the pointer it is given.
        const ConsoleResult console = consoleDecode(loopFile, loop, streams, seconds, rounds, &bare);
        // Each row is flushed as soon as it is printed, so a long run shows its results row by
        // row.
        std::printf("| %d | %.3f | %s | %.3f | %s | %.2f | %ld/%ld | %ld | %ld | %ld | %ld | %.2f / %.2f | "
                    "%.2f / %.2f | %.2f | %.2f | %s |\n",
                    streams, bare.cpuPerFrameMs, qPrintable(spread(console.bareSlicesMs)), console.cpuPerFrameMs,
                    qPrintable(spread(console.consoleSlicesMs)),
                    pairedRatio(console.consoleSlicesMs, console.bareSlicesMs), bare.late, bare.frames, console.sent,
                    console.delivered, console.skipped, console.late, bare.decodeCpuMs, bare.threadCpuMs,
                    console.demuxerCpuMs, console.mainCpuMs, console.consoleCores, console.othersCores,
                    qPrintable(loadAverage()));
        std::fflush(stdout);
        // Only baseline runs with at least one session connected add a memory row, so the memory
        // table covers a single profile.
        if (profile == QLatin1String("baseline") && console.connected > 0)
            rows->memory.push_back({console.connected, console.rssAfterKb});
        // Every row adds latency and start-up figures, whatever its profile. The bare decode
        // percentiles come from the merged per-frame wall samples.
        rows->latencies.push_back({profile, streams, percentiles(console.latencyMs), percentiles(bare.decodeMs),
                                   percentiles(console.qtBufferMs), bare.decodeCpuMs});
        rows->starts.push_back({profile, streams, console.connectS, console.startupBehind, console.caughtUpS});
    }
    return true;
}

// Latency, start-up and memory, from the decode runs.
void decodeRunTables(const DecodeRows &rows, long rssIdleKb)
{
    std::printf("\n### Frame latency: phone's socket write of a packet's last byte → frame on the renderer's "
                "surface (ms), beside the bare decode time of one frame\n\n");
    std::printf("| profile | streams | frames | p50 | p99 | max | bare decode p50 | p99 | max | decode CPU/frame | "
                "phone Qt buffer p99 |\n|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Lat &l : rows.latencies)
        std::printf("| %s | %d | %d | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n", qPrintable(l.profile),
                    l.n, l.total.count, l.total.p50, l.total.p99, l.total.max, l.decode.p50, l.decode.p99, l.decode.max,
                    l.decodeCpu, l.qtBuffer.p99);

    // The start-up table is printed from the rows collected by each decode table, in the order
    // they were run.
    std::printf("\n### Start-up: every session asked for at once; frames skipped or more than one interval "
                "late until the first slice (2 s after the last connection)\n\n| profile | streams | all "
                "connected after (s) | frames behind | last frame behind, after all connected (s) |\n"
                "|---|---|---|---|---|\n");
    for (const Start &st : rows.starts)
        std::printf("| %s | %d | %.2f | %ld | %.2f |\n", qPrintable(st.profile), st.n, st.connectS, st.behind,
                    st.caughtUpS);

    std::printf("\n### Memory (RSS of the console process, baseline runs)\n\n| sessions | RSS (MB) | per session "
                "(MB) |\n|---|---|---|\n");
    // The memory for each session is the rise over idle divided by the session count. For example,
    // 512,000 KB against an idle 102,400 KB with 16 sessions gives 409,600 / 1024 / 16 = 25.0 MB.
    // The idle row, with 0 sessions, leaves that cell empty.
    for (const Mem &m : rows.memory)
        std::printf("| %d | %.1f | %s |\n", m.sessions, m.rssKb / 1024.0,
                    m.sessions > 0 ? qPrintable(QString::number((m.rssKb - rssIdleKb) / 1024.0 / m.sessions, 'f', 1))
                                   : "");
    std::fflush(stdout);
}

// The fan-out table: every target count idle, then with `load` more phones mirroring.
void fanOutTable(const QList<int> &fan, int load)
{
    std::printf("\n### Group input: host event → control message written on the last target's socket, and "
                "→ decoded by the last simulated phone (ms)\n\n| targets | other phones mirroring | socket p50 | "
                "socket p99 | its CPU p50 | p99 | plain writes via adb p50 | p99 | bare writes p50 | p99 | bare, "
                "world stopped p50 | p99 | arrival p50 | arrival p99 | arrival max | lost | load avg |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    // The first pass has no other phones mirroring. The second has load phones streaming alongside
    // the same target counts.
    for (int loaded : {0, load}) {
        for (int targets : fan) {
            const FanOutResult f = fanOut(targets, loaded);
            // A negative lost count marks a run that could not start. The row keeps every column,
            // with blanks, so the table stays aligned.
            if (f.lost < 0) {
                std::printf("| %d | %d | start failed | | | | | | | | | | | | | | |\n", targets, loaded);
                continue;
            }
            std::printf("| %d | %d | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | "
                        "%.3f | %.3f | %d | %s |\n",
                        targets, loaded, f.socket.p50, f.socket.p99, f.cpu.p50, f.cpu.p99, f.viaAdb.p50, f.viaAdb.p99,
                        f.bare.p50, f.bare.p99, f.bareIdle.p50, f.bareIdle.p99, f.arrival.p50, f.arrival.p99,
                        f.arrival.max, f.lost, qPrintable(loadAverage()));
            std::fflush(stdout);
        }
        // When load is 0 the loaded pass would repeat the idle one, so the loop stops after the
        // first pass.
        if (loaded == 0 && load == 0)
            break;
    }
}

// Phones out of view as thumbnails: the visible phones beside the bare
// decoders of as many streams, then a steady scroll through the grid.
bool thumbnailTables(int phones, int visible, double seconds, int rounds, double tilesPerSecond, const QString &content,
                     const QString &loopFile, bool scaledLoops)
{
    Loop loop;
    // The thumbnail tables always record the baseline profile, whatever profiles the decode tables
    // used.
    if (!recordLoop(loopFile, QStringLiteral("baseline"), content) || !loadLoop(loopFile, &loop)) {
        std::fprintf(stderr, "could not record a replay loop\n");
        return false;
    }
    std::printf("\n### Thumbnails: %d replay phones, %d tiles in view, \"Lower the quality of phones out of view\" on "
                "(thumbnail streams: %s; visible phones' figures from the console's own health measure, one look a "
                "second)\n\n",
                phones, visible, scaledLoops ? "encoded at their own size and rate" : "the 720x1280 file at 1 fps");
    std::fflush(stdout);
    // thumbnailGrid runs its slices in turn. It returns one set of slices for each way of
    // streaming and the bare figure for as many streams as are visible.
    const ThumbGridResult g = thumbnailGrid(loopFile, loop, phones, visible, seconds, rounds, scaledLoops);
    std::printf("%d phones mirroring, %d as thumbnails; memory per session %.0f KB (their start, "
                "the thumbnails starting as such), %.0f KB more after they settled; bare CPU/frame %.3f ms (%d "
                "streams); load average %s\n\n",
                g.connected, g.thumbnails, g.rssPerSessionKb, g.rssSettledKb, g.bareCpuPerFrameMs, visible,
                qPrintable(loadAverage()));
    std::printf(
        "| streaming | visible frames | skipped | late phone-seconds | latency p50 (median / max) | p95 (median / "
        "max) | console CPU/visible frame (ms) | console/bare | console cores | session thread | stream "
        "threads | phones+adb cores |\n|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    // Rows where the visible phones are held have no visible frames to report, so those cells are
    // left blank. The core columns are printed for every row.
    auto row = [&](const char *what, const ThumbSlices &t, bool visibleFigures) {
        const Percentiles p50 = percentiles(t.p50s), p95 = percentiles(t.p95s);
        // Console CPU per visible frame comes from the console's CPU seconds in milliseconds and
        // the visible frames. It is set against the bare decoders' figure only when that figure is
        // above zero.
        const double perFrameMs = perFrame(t.consoleS * 1000.0, t.frames);
        if (visibleFigures)
            std::printf("| %s | %ld | %ld | %ld | %.0f / %.0f | %.0f / %.0f | %.3f | %.2f |", what, t.frames, t.skipped,
                        t.late, p50.p50, p50.max, p95.p50, p95.max, perFrameMs,
                        g.bareCpuPerFrameMs > 0 ? perFrameMs / g.bareCpuPerFrameMs : 0);
        else
            std::printf("| %s | held | | | | | | |", what);
        std::printf(" %.3f | %.3f | %.3f | %.2f |\n", t.cores(t.consoleS), t.cores(t.mainS), t.cores(t.demuxerS),
                    t.cores(t.othersS));
    };
    row("every phone", g.all, true);
    row("the visible phones alone", g.visibleAlone, true);
    row("the thumbnails alone", g.thumbnailsAlone, false);
    row("none (every phone held)", g.allHeld, false);
    // The thumbnails' cost is given two ways: the thumbnails alone minus every phone held, and
    // every phone minus the visible phones alone. When they agree, the figure does not depend on
    // which phones are taken away.
    const double held = g.allHeld.cores(g.allHeld.consoleS);
    std::printf("\nCost of the %d thumbnails' streams: %.3f cores as the thumbnails alone less every phone held; "
                "%.3f as every phone less the visible phones alone. Every phone held (%d sessions, their timers, "
                "the listings): %.3f cores.\n",
                g.thumbnails, g.thumbnailsAlone.cores(g.thumbnailsAlone.consoleS) - held,
                g.all.cores(g.all.consoleS) - g.visibleAlone.cores(g.visibleAlone.consoleS), g.connected, held);
    std::fflush(stdout);

    // A scroll rate of 0 or below skips the scrolling table.
    if (tilesPerSecond <= 0)
        return true;
    std::printf("\n### Scrolling through %d phones, %d in view, %.1f tiles a second\n\n| restarts | per second | "
                "grid quality again after (s) p50 | p99 | max | not back |\n|---|---|---|---|---|---|\n",
                phones, visible, tilesPerSecond);
    std::fflush(stdout);
    // thumbnailScroll counts the tile restarts and, for each one, how long it takes to return to
    // grid quality. The phones that never return are counted on their own.
    const ThumbScrollResult s = thumbnailScroll(loopFile, phones, visible, tilesPerSecond);
    std::printf("| %d | %.2f | %.2f | %.2f | %.2f | %d |\n", s.restarts, s.restartsPerSecond, s.gridQualityAfterS.p50,
                s.gridQualityAfterS.p99, s.gridQualityAfterS.max, s.neverBack);
    std::fflush(stdout);
    return true;
}

// Hundreds of phones behind two adb servers, thumbnails on.
bool manyPhonesTable(int phones, int visible, double seconds, const QString &content, const QString &loopFile)
{
    Loop loop;
    if (!recordLoop(loopFile, QStringLiteral("baseline"), content) || !loadLoop(loopFile, &loop)) {
        std::fprintf(stderr, "could not record a replay loop\n");
        return false;
    }
    std::printf("\n### %d phones on two phonesim processes behind two adb servers (the second as another PC's), "
                "%d in view, thumbnails on\n\n",
                phones, visible);
    std::fflush(stdout);
    // The phones run on two simulator processes behind two adb servers. The table gives how long
    // listing them and getting a picture from each takes.
    const ManyPhonesResult m = manyPhones(loopFile, phones, visible, seconds);
    std::printf(
        "| listed | listed after (s) | mirroring | thumbnails | every phone with a picture after (s) | "
        "memory per session (KB) | console before mirroring (MB) | load avg |\n|---|---|---|---|---|---|---|---|\n"
        "| %d / %d | %.1f | %d | %d | %d: %.1f | %.0f | %.0f | %s |\n\n",
        m.listed, m.phones, m.listedS, m.mirroring, m.thumbnails, m.pictures, m.picturesS, m.rssPerSessionKb,
        m.rssBeforeKb / 1024.0, qPrintable(loadAverage()));
    std::printf(
        "| streaming | visible frames | skipped | late phone-seconds | latency p50 (median / max) | p95 (median / "
        "max) | console cores | session thread | stream threads | phones+adb cores |\n"
        "|---|---|---|---|---|---|---|---|---|---|\n");
    // When every phone is held there are no visible frames, so those cells are left blank.
    auto row = [](const char *what, const ThumbSlices &t, bool visibleFigures) {
        const Percentiles p50 = percentiles(t.p50s), p95 = percentiles(t.p95s);
        if (visibleFigures)
            std::printf("| %s | %ld | %ld | %ld | %.0f / %.0f | %.0f / %.0f |", what, t.frames, t.skipped, t.late,
                        p50.p50, p50.max, p95.p50, p95.max);
        else
            std::printf("| %s | held | | | | |", what);
        std::printf(" %.3f | %.3f | %.3f | %.2f |\n", t.cores(t.consoleS), t.cores(t.mainS), t.cores(t.demuxerS),
                    t.cores(t.othersS));
    };
    row("every phone", m.all, true);
    row("every phone held", m.held, false);
    std::printf("\nWith every phone held: %d listings of both servers, %.1f ms of the session thread per listing "
                "(all of its time over the listings: an upper bound).\n",
                m.listings, m.listingMs);
    std::fflush(stdout);
    return true;
}

// Every mirrored phone recorded: the console's CPU per frame with and without.
bool recordingTable(int phones, double seconds, int rounds, const QString &content, const QString &loopFile)
{
    // This table only records the loop file. recordingGrid reads the file itself, so the loop is
    // not loaded here.
    if (!recordLoop(loopFile, QStringLiteral("baseline"), content)) {
        std::fprintf(stderr, "could not record a replay loop\n");
        return false;
    }
    std::printf("\n### Recording: %d replay phones mirrored, then all recorded (slices in turn, %d recorded ones)\n\n"
                "| phones | mirroring | recorded | console CPU/frame plain (ms) | recording (ms) | recording/plain "
                "(median) | frames plain | frames recorded | MB written | load avg |\n"
                "|---|---|---|---|---|---|---|---|---|---|\n",
                phones, rounds);
    std::fflush(stdout);
    // recordingGrid sets slices of plain mirroring against slices with every phone recorded. The
    // ratio it returns is the median it reports.
    const RecordResult r = recordingGrid(loopFile, phones, seconds, rounds);
    std::printf("| %d | %d | %d | %.3f | %.3f | %.3f | %ld | %ld | %.1f | %s |\n", phones, r.connected, r.recorded,
                r.plainCpuPerFrameMs, r.recordingCpuPerFrameMs, r.ratio, r.plainFrames, r.recordedFrames,
                r.megabytesWritten, qPrintable(loadAverage()));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform and the configuration directory must be set before the application is created.
    // That way the console needs no display and leaves no settings behind.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QGuiApplication app(argc, argv);
    // Resident memory is read before any work starts. It is the idle baseline that every session's
    // memory is measured against.
    const long rssIdleKb = rssKb();
    QCommandLineParser parser;
    const QCommandLineOption phonesOpt("phones", "Stream counts (baseline profile).", "LIST", "1,4,16,32,48,60");
    const QCommandLineOption mainPhonesOpt("main-phones", "Stream counts in main profile.", "LIST", "1,16,48");
    const QCommandLineOption secondsOpt("seconds", "Measured console seconds per count.", "S", "10");
    const QCommandLineOption roundsOpt("rounds", "Console slices per count, each between two bare ones.", "N", "5");
    const QCommandLineOption contentOpt("content", "Replay picture: texture (about 2 Mbit/s) or plain.", "KIND",
                                        "texture");
    const QCommandLineOption fanOpt("fanout", "Target counts for the fan-out table.", "LIST", "10,50,100");
    const QCommandLineOption loadOpt("fanout-load", "Phones mirroring a rich stream during the loaded fan-out.", "N",
                                     "40");
    const QCommandLineOption thumbOpt("thumbnails", "Phones of the thumbnail tables (0: none).", "N", "0");
    const QCommandLineOption thumbVisibleOpt("thumb-visible", "Tiles in view in the thumbnail tables.", "N", "24");
    const QCommandLineOption thumbScrollOpt("thumb-scroll", "Tiles a second scrolled into view (0: no scroll).", "R",
                                            "2");
    const QCommandLineOption thumbLoopsOpt("thumb-loops",
                                           "Thumbnail streams: scaled (their own size and rate) or file (the "
                                           "grid's 720x1280 file at 1 fps).",
                                           "KIND", "scaled");
    const QCommandLineOption recordOpt("record", "Phones of the recording table (0: none).", "N", "0");
    const QCommandLineOption manyOpt("many", "Phones of the table of phones on two adb servers (0: none).", "N", "0");
    parser.addOptions({phonesOpt, mainPhonesOpt, secondsOpt, roundsOpt, contentOpt, fanOpt, loadOpt, thumbOpt,
                       thumbVisibleOpt, thumbScrollOpt, thumbLoopsOpt, manyOpt, recordOpt});
    parser.process(app);
    const double seconds = parser.value(secondsOpt).toDouble();
    // At least one console slice is run. seconds is divided among the slices, so 10 s over 5
    // rounds gives slices of 2 s between 6 bare ones.
    const int rounds = qMax(1, parser.value(roundsOpt).toInt());

    QTemporaryDir work;
    std::printf("CPU per frame: the whole process over its slices (bare: its decoding threads; console: every "
                "thread of the session core). Bare and console run in turn, %d console slices of %.1f s between "
                "%d bare ones, the phones' video held while the bare loop runs; slices = the lowest and highest "
                "slice; console/bare = the median over the console slices of each one against the mean of the bare "
                "slices on either side. "
                "Breakdown: bare decode = send + receive only, bare thread = the "
                "decoding thread; console demuxer = read + parse + decode threads, console UI = the session thread "
                "(delivery, renderer, surface).\n",
                rounds, seconds / rounds, rounds + 1);
    // The decoder-thread figure is read from the environment, with 2 as the default, and printed
    // in the header.
    std::printf("Decoder threads per session: %s. Load average at start: %s\n",
                qPrintable(qEnvironmentVariable("VAREL_DECODER_THREADS", QStringLiteral("2"))),
                qPrintable(loadAverage()));
    DecodeRows rows;
    // The idle row goes first with 0 sessions, so the memory table starts from the process before
    // any mirroring.
    rows.memory.push_back({0, rssIdleKb});
    for (const QString &profile : {QStringLiteral("baseline"), QStringLiteral("main")}) {
        // The main profile takes its counts from main-phones and the baseline profile from phones.
        // An empty list skips that profile.
        const QList<int> counts = intList(parser.value(profile == QLatin1String("main") ? mainPhonesOpt : phonesOpt));
        if (counts.isEmpty())
            continue;
        // Each profile records to its own loop file in the temporary work directory. A recording
        // that fails ends the program with 1.
        if (!decodeTable(profile, counts, parser.value(contentOpt), work.filePath(profile + QStringLiteral(".psim")),
                         seconds, rounds, &rows))
            return 1;
    }
    // The latency, start-up and memory tables are printed only when at least one decode table has
    // run.
    if (rows.latencies.size() > 0)
        decodeRunTables(rows, rssIdleKb);
    if (const int thumbPhones = parser.value(thumbOpt).toInt(); thumbPhones > 0) {
        // The tiles in view are clamped between 1 and the phone count. With 10 thumbnail phones
        // and the default 24, 10 tiles are in view.
        const int visible = qBound(1, parser.value(thumbVisibleOpt).toInt(), thumbPhones);
        if (!thumbnailTables(thumbPhones, visible, seconds, rounds, parser.value(thumbScrollOpt).toDouble(),
                             parser.value(contentOpt), work.filePath(QStringLiteral("thumbnails.psim")),
                             parser.value(thumbLoopsOpt) != QLatin1String("file")))
            return 1;
    }

    if (const int many = parser.value(manyOpt).toInt(); many > 0) {
        // The many-phones table uses the same tiles-in-view option, clamped to its own phone
        // count.
        const int visible = qBound(1, parser.value(thumbVisibleOpt).toInt(), many);
        if (!manyPhonesTable(many, visible, seconds, parser.value(contentOpt),
                             work.filePath(QStringLiteral("many.psim"))))
            return 1;
    }

    if (const int recordPhones = parser.value(recordOpt).toInt(); recordPhones > 0) {
        if (!recordingTable(recordPhones, seconds, rounds, parser.value(contentOpt),
                            work.filePath(QStringLiteral("recording.psim"))))
            return 1;
    }

    const QList<int> fan = intList(parser.value(fanOpt));
    // The fan-out table is last and runs only when its list of target counts is not empty.
    if (!fan.isEmpty())
        fanOutTable(fan, parser.value(loadOpt).toInt());
    return 0;
}
