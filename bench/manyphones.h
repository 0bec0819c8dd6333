// Hundreds of phones on one console, as on several PCs: two simulated-phone
// processes, each behind its own adb server (the second one reached as another
// PC's server), thumbnails on, a few tiles in view. Measures the start-up
// until every phone shows a picture, the visible phones' delivery, and the
// console's CPU and memory with every phone streaming and with all held.
#pragma once

#include "thumbnails.h"

namespace bench {

struct ManyPhonesResult
{
    int phones = 0;
    int listed = 0;
    int mirroring = 0;
    int thumbnails = 0;
    int pictures = 0;           // phones whose tile had a picture at the end of the start-up
    double listedS = 0;         // first listing asked → every phone listed
    double picturesS = 0;       // first start asked → every phone with a picture
    double rssBeforeKb = 0;     // the console with every phone listed, nothing mirrored
    double rssPerSessionKb = 0; // growth until every phone streams (as thumbnails but the visible ones), per phone
    double listingMs = 0;       // the session thread's CPU for one listing of every server, mean
    int listings = 0;
    ThumbSlices all;  // every phone streaming
    ThumbSlices held; // every phone held: what sessions, timers and listings cost alone
};

ManyPhonesResult manyPhones(const QString &loopFile, int phones, int visible, double seconds);

} // namespace bench
