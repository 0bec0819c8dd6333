// libFuzzer target: the video stream's framing (12-byte headers: flags and
// presentation value, then length or session size; payloads) read by the real
// demuxer thread from a real loopback socket, as a phone's stream arrives.
// Whatever the bytes, the thread ends on its own when the stream ends, every
// packet it hands on stays within the size cap, and nothing is read past what
// arrived.
#include "demuxer.h"
#include "videosocket.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

static void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

static void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

namespace {

int g_listener = -1;
sockaddr_in g_address{};

bool listenOnce()
{
    g_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    g_address.sin_family = AF_INET;
    g_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    g_address.sin_port = 0;
    socklen_t length = sizeof g_address;
    return g_listener >= 0 && ::bind(g_listener, reinterpret_cast<sockaddr *>(&g_address), sizeof g_address) == 0 &&
           ::listen(g_listener, 4) == 0 &&
           ::getsockname(g_listener, reinterpret_cast<sockaddr *>(&g_address), &length) == 0;
}

void checkPacket(AVPacket *packet)
{
    check(packet != nullptr);
    check(packet->size >= 0 && quint32(packet->size) <= qsc::Demuxer::kMaxPacketSize + qsc::Demuxer::kMaxPendingConfig);
    check(packet->size == 0 || packet->data != nullptr);
    // Touch every byte: an overread of the packet shows here.
    volatile quint8 sum = 0;
    for (int i = 0; i < packet->size; ++i)
        sum += packet->data[i];
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(quiet);
    qsc::Demuxer::init();
    if (!listenOnce())
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The loopback connection is the test bed, not what is under test: when
    // the machine refuses one (busy with other tests), the input is skipped.
    const int phone = ::socket(AF_INET, SOCK_STREAM, 0);
    if (phone < 0)
        return 0;
    if (::connect(phone, reinterpret_cast<sockaddr *>(&g_address), sizeof g_address) != 0) {
        ::close(phone);
        return 0;
    }
    const int accepted = ::accept(g_listener, nullptr, nullptr);
    if (accepted < 0) {
        ::close(phone);
        return 0;
    }
    // The inputs stay far below the loopback buffer, so the phone side writes
    // everything and closes before the demuxer reads: the stream has an end.
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(phone, data + sent, size - sent, MSG_NOSIGNAL);
        check(n > 0);
        sent += size_t(n);
    }
    ::close(phone);

    auto *video = new qsc::VideoSocket;
    check(video->setSocketDescriptor(accepted));
    std::atomic<int> stops{0};
    {
        qsc::Demuxer demuxer;
        demuxer.setFrameSize(QSize(720, 1280));
        QObject::connect(&demuxer, &qsc::Demuxer::getFrame, &demuxer, checkPacket, Qt::DirectConnection);
        QObject::connect(&demuxer, &qsc::Demuxer::getConfigFrame, &demuxer, checkPacket, Qt::DirectConnection);
        QObject::connect(&demuxer, &qsc::Demuxer::onStreamStop, &demuxer, [&stops] { ++stops; }, Qt::DirectConnection);
        demuxer.installVideoSocket(video);
        check(demuxer.startDecode());
        // No stopDecode: the end of the bytes alone must end the thread.
        check(demuxer.wait(10000));
    }
    check(stops == 1);
    return 0;
}
