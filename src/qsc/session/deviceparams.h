// The parameter record of one mirroring session: what its server is started
// with (LaunchParams, serverparams.h) and what the session itself does.
#pragma once

#include "configtable.h"
#include "serverparams.h"

#include <QString>

namespace qsc {

struct DeviceParams : LaunchParams
{
    // Replaces the serial as the session's key (a phone's second, stand-alone session).
    QString sessionKey;
    QString startApp;
    QString recordPath;
    QString recordFileFormat = QStringLiteral("mp4");
    bool recordFile = false;
    QString pushFilePath = QString::fromLatin1(config::kDefaultPushFolder);
    bool closeScreen = false;
    bool display = true;
    bool renderExpiredFrames = false;
    QString gameScript;
    // Decoding threads of the session (0: the process's count); a small,
    // slow stream decodes on its stream thread alone.
    int decoderThreads = 0;
    // Frames handed over on a shared tick rather than one by one (Decoder::setGatherFrames).
    bool gatherFrames = false;
    // Decoding that skips deblocking (Decoder::setFastDecoding): a picture shown small.
    bool fastDecoding = false;
};

// The server's parameters for a session: every shared field as it is, the
// wake request dropped for a camera (it has no screen to keep on), and
// control always on (the session's controller needs the control socket).
ServerParams serverParamsFor(const DeviceParams &params);

} // namespace qsc
