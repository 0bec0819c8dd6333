#pragma once
// phonesim's command line.

#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

struct SimOptions
{
    int phones = 1;
    QSize size = QSize(1080, 2340);
    QString name; // empty: "SimPhone-<n>"
    QString model = QStringLiteral("SimPhone");
    int density = 440;
    QMap<int, QString> names;
    QMap<int, QString> models;
    QMap<int, QSize> sizes;
    QMap<int, QStringList> phoneFaults;
    QStringList faults;
    bool emulator = false;
    int emulatorPort = 5555;
    int basePort = 0; // 0: free ports
    QString host = QStringLiteral("127.0.0.1");
    QString wlanBase; // empty: derived from the process id
    QString replay;   // "", "auto" or a file
    QString record;   // write a replay file and exit
    int recordSeconds = 2;
    QString replayContent = QStringLiteral("plain"); // plain or texture (replay and record)
    QMap<int, QString> phoneReplayContents;          // by phone, for --replay auto
    int replayBitRate = 2000000;                     // rate control target of replay and recorded loops
    bool replayScale = false;                        // a --replay file serves only sessions of its size or larger
    bool logVideoSent = false;                       // a video_packet_sent event when a packet's bytes left
    bool logVideoPackets = true;                     // a video_packet event per replayed packet
    int fps = 30;
    QString profile = QStringLiteral("baseline");
    QString serverVersion = QStringLiteral("4.1");
    QString eventLog;
    QString portsFile;
    int rebootMs = 1500;
    int controlPort = -1; // -1: none; 0: any free port
};

// Parses argv; on --help/--version or an error it prints and sets *exitCode (>= 0).
bool parseOptions(const QStringList &args, SimOptions *out, int *exitCode);
