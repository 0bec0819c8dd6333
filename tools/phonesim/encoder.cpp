/*
 * Wraps libavcodec's libx264 encoder for one stream of pictures, and builds replay loops, which
 * are H.264 packet sequences encoded once and then reused. H264Encoder::open configures the codec
 * and allocates one frame and one packet that are reused. Each encode converts a picture to YUV
 * 4:2:0 through a cached scaler, stamps it with a counting pts and drains every packet the codec
 * has ready, and flush drains the rest. ReplayStore::encodeLoop drives a private encoder over
 * drawn pictures. get memoises loops in m_loops by size, rate, profile and content, and it can
 * return the loop that load put in m_file without encoding anything. save and load move a loop to
 * and from a big-endian file.
 */
#include "encoder.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QtEndian>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

// Keeps every libav object out of the header. The destructor releases all four objects, so close()
// and both failure paths of open() tear down by resetting d.
struct H264Encoder::Impl
{
    AVCodecContext *ctx = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *pkt = nullptr;
    SwsContext *sws = nullptr;
    // Counts the pictures handed to the codec. With a time base of 1/fps, each step is one frame.
    // It restarts at 0 on every open because Impl is recreated.
    int64_t pts = 0;
    ~Impl()
    {
        avcodec_free_context(&ctx);
        av_frame_free(&frame);
        av_packet_free(&pkt);
        sws_freeContext(sws);
    }
};

H264Encoder::H264Encoder() = default;
H264Encoder::~H264Encoder() = default;

bool H264Encoder::isOpen() const
{
    // False after close() and after a failed open(), since both leave d empty.
    return d && d->ctx;
}

void H264Encoder::close()
{
    d.reset();
}

bool H264Encoder::open(const QSize &size, int fps, int bitRate, const QString &profile, int gop, QString *error,
                       const QString &preset)
{
    // Reopening always discards the old codec, frame, scaler and pts count first.
    close();
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        *error = "libx264 encoder not found in libavcodec";
        return false;
    }
    d = std::make_unique<Impl>();
    d->ctx = avcodec_alloc_context3(codec);
    AVCodecContext *c = d->ctx;
    c->width = size.width();
    c->height = size.height();
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // An fps below 1 is clamped to 1, so fps 0 gives a time base of 1/1 instead of dividing by
    // zero.
    c->time_base = AVRational{1, qMax(1, fps)};
    c->framerate = AVRational{qMax(1, fps), 1};
    // The bit rate is held between 0.1 and 20 Mbit/s. A request of 50000000 becomes 20000000, and
    // 0 becomes 100000.
    c->bit_rate = qBound(100000, bitRate, 20000000);
    // A gop of 0 or less means one key frame every ten seconds of frames: at 30 fps, that is every
    // 300.
    c->gop_size = gop > 0 ? gop : qMax(1, fps) * 10;
    // With no B-frames and a single thread, packets come out in picture order, so encode can
    // return them without reordering.
    c->max_b_frames = 0;
    c->thread_count = 1;
    // Asks for SPS and PPS in ctx->extradata. extradata() hands them out, and replay loops store
    // them as config.
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(c->priv_data, "preset", preset.toLatin1().constData(), 0);
    av_opt_set(c->priv_data, "tune", "zerolatency", 0);
    // Any profile string other than "main" selects baseline.
    av_opt_set(c->priv_data, "profile", profile == "main" ? "main" : "baseline", 0);
    // scenecut=0 with keyint equal to min-keyint pins key frames to exactly every gop_size frames.
    // encodeLoop passes its frame count, so a loop's first picture is its only scheduled key
    // frame.
    const QByteArray params = QString("scenecut=0:keyint=%1:min-keyint=%1").arg(c->gop_size).toLatin1();
    av_opt_set(c->priv_data, "x264-params", params.constData(), 0);
    const int r = avcodec_open2(c, codec, nullptr);
    if (r < 0) {
        char buf[128];
        av_strerror(r, buf, sizeof buf);
        *error = QString("cannot open libx264 at %1x%2: %3").arg(size.width()).arg(size.height()).arg(buf);
        // On failure d is dropped, so isOpen() reads false and the caller gets the message in
        // error.
        d.reset();
        return false;
    }
    // The frame buffer is allocated once at the encoder's size. encode calls
    // av_frame_make_writable before each fill, because the codec may still hold a reference to the
    // previous picture.
    d->frame = av_frame_alloc();
    d->frame->format = c->pix_fmt;
    d->frame->width = c->width;
    d->frame->height = c->height;
    av_frame_get_buffer(d->frame, 0);
    d->pkt = av_packet_alloc();
    m_size = size;
    return true;
}

QByteArray H264Encoder::extradata() const
{
    // Returns an empty array when the encoder is closed or the codec produced no global header.
    if (!isOpen() || !d->ctx->extradata)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(d->ctx->extradata), d->ctx->extradata_size);
}

// Pulls packets until avcodec_receive_packet stops returning 0, which happens when the codec needs
// more input or has ended. Each payload is copied into a QByteArray before av_packet_unref, so the
// one AVPacket can be reused. The key flag comes from AV_PKT_FLAG_KEY.
static QVector<EncodedPacket> drain(AVCodecContext *c, AVPacket *pkt)
{
    QVector<EncodedPacket> out;
    while (avcodec_receive_packet(c, pkt) == 0) {
        EncodedPacket e;
        e.data = QByteArray(reinterpret_cast<const char *>(pkt->data), pkt->size);
        e.key = pkt->flags & AV_PKT_FLAG_KEY;
        out << e;
        av_packet_unref(pkt);
    }
    return out;
}

QVector<EncodedPacket> H264Encoder::encode(const QImage &image)
{
    if (!isOpen())
        return {};
    // The scaler reads AV_PIX_FMT_BGRA, which is RGB32's byte order in memory on little-endian
    // machines. Any other image format is converted first.
    const QImage img = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    // The cached context is rebuilt only when the source size changes. A picture of another size
    // is scaled to m_size, not rejected.
    d->sws = sws_getCachedContext(d->sws, img.width(), img.height(), AV_PIX_FMT_BGRA, m_size.width(), m_size.height(),
                                  AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    // If the frame cannot be made writable, the picture is dropped: no packets are returned and
    // pts does not advance.
    if (av_frame_make_writable(d->frame) < 0)
        return {};
    const uint8_t *src[1] = {img.constBits()};
    const int stride[1] = {int(img.bytesPerLine())};
    sws_scale(d->sws, src, stride, 0, img.height(), d->frame->data, d->frame->linesize);
    // pts advances before the send is attempted, so a picture the codec refuses still uses up a
    // timestamp.
    d->frame->pts = d->pts++;
    d->frame->pict_type = m_forceKey ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (m_forceKey)
        d->frame->key_frame = 1;
    m_forceKey = false;
    if (avcodec_send_frame(d->ctx, d->frame) < 0)
        return {};
    // The frame object is reused, so the key mark is reset to keep the next picture from
    // inheriting it.
    d->frame->key_frame = 0;
    return drain(d->ctx, d->pkt);
}

QVector<EncodedPacket> H264Encoder::flush()
{
    if (!isOpen())
        return {};
    // A null frame puts the codec into draining mode, and after that it accepts no more pictures.
    // flush() is therefore the last call before close() or another open().
    avcodec_send_frame(d->ctx, nullptr);
    return drain(d->ctx, d->pkt);
}

// ------------------------------------------------------------------ replay
namespace {

// A page as tall as three screens: rows of coloured blocks, lines of small
// text and a faint grain, so every scrolled frame has fine detail to code.
QImage texturePage(const QSize &size)
{
    // Three screens tall, so that drawTextureFrame can scroll a full screen's worth without
    // leaving the page.
    QImage page(size.width(), size.height() * 3, QImage::Format_RGB32);
    // The fixed seed makes every call draw the same page, so loops of one size come out the same
    // on every run.
    quint32 seed = 12345;
    auto rnd = [&seed] {
        // A linear congruential step. Shifting right by 8 drops the low bits, which cycle with
        // short periods in this kind of generator.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    page.fill(QColor(235, 235, 240));
    QPainter p(&page);
    // The block unit is 1/24 of the width with a minimum of 8 px: a 720-wide screen gives 30.
    const int unit = qMax(8, size.width() / 24);
    QFont f;
    f.setPixelSize(qMax(6, unit / 2));
    p.setFont(f);
    // Each band is three units tall: one row of blocks, then two rows of text.
    for (int y = 0; y < page.height(); y += unit * 3) {
        for (int x = 0; x < page.width(); x += unit * 2)
            p.fillRect(x, y, unit * 2 - 2, unit, QColor::fromHsv(int(rnd() % 360), 120 + int(rnd() % 120), 200));
        p.setPen(QColor(20, 20, 30));
        QString line;
        for (int i = 0; i < 80; ++i)
            line += QChar(char('a' + rnd() % 26));
        p.drawText(QRect(2, y + unit, page.width(), unit), Qt::AlignVCenter | Qt::AlignLeft, line);
        p.drawText(QRect(2, y + unit * 2, page.width(), unit), Qt::AlignVCenter | Qt::AlignLeft, line.right(60));
    }
    p.end();
    // The grain adds the same offset, from -12 to +12, to all three channels of a pixel, clamped
    // to 0..255.
    for (int y = 0; y < page.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(page.scanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            const int g = int(rnd() % 25) - 12;
            const QRgb c = row[x];
            row[x] = qRgb(qBound(0, qRed(c) + g, 255), qBound(0, qGreen(c) + g, 255), qBound(0, qBlue(c) + g, 255));
        }
    }
    return page;
}

void drawTextureFrame(QImage *img, const QImage &page, int i, quint32 *seed)
{
    const QSize size = img->size();
    // Scrolls 1/40 of a screen per frame and wraps within the page minus one screen. For example,
    // with a height of 1280 the page is 3840, frame 10 scrolls 320, and frame 80 wraps back to 0.
    const int scroll = (i * size.height() / 40) % (page.height() - size.height());
    QPainter p(img);
    p.drawImage(QPoint(0, 0), page, QRect(0, scroll, size.width(), size.height()));
    p.end();
    // A video area with new noise every frame: what a playing clip costs.
    const int top = size.height() / 3, h = size.height() / 8;
    for (int y = top; y < top + h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(img->scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            *seed = *seed * 1664525u + 1013904223u;
            // v comes from the top 7 bits of the seed and runs from 64 to 191, so every pixel of
            // the band changes on every frame.
            const int v = int((*seed >> 24) & 0x7f) + 64;
            row[x] = qRgb(v, v / 2 + 40, 255 - v);
        }
    }
}

} // namespace

bool ReplayStore::encodeLoop(const QSize &size, int fps, int seconds, const QString &profile, Loop *out, QString *error,
                             const Content &content)
{
    // The frame count is fps × seconds, at least 1. For example, 30 fps for 2 s gives 60.
    const int count = qMax(1, fps * seconds);
    const bool texture = content.kind == QLatin1String("texture");
    H264Encoder enc;
    // Passing the frame count as gop leaves frames[0] as the only scheduled key frame. Texture
    // content gets the slower "veryfast" preset, and plain content gets "ultrafast".
    if (!enc.open(size, fps, content.bitRate, profile, count, error,
                  texture ? QStringLiteral("veryfast") : QStringLiteral("ultrafast")))
        return false;
    out->size = size;
    out->fps = fps;
    out->config = enc.extradata();
    out->frames.clear();
    // One image is reused for the whole loop, and every frame redraws it completely.
    QImage img(size, QImage::Format_RGB32);
    const int unit = qMax(8, qMin(size.width(), size.height()) / 24);
    const QImage page = texture ? texturePage(size) : QImage();
    // The seed carries across frames, so the noise band differs in each frame.
    quint32 seed = 777;
    for (int i = 0; i < count; ++i) {
        if (texture) {
            drawTextureFrame(&img, page, i, &seed);
            out->frames += enc.encode(img);
            continue;
        }
        img.fill(QColor(40, 90, 160));
        QPainter p(&img);
        p.fillRect(0, 0, size.width(), unit * 2, QColor(20, 45, 80));
        p.setPen(Qt::white);
        QFont f;
        f.setPixelSize(unit);
        p.setFont(f);
        p.drawText(QRect(unit / 2, 0, size.width(), unit * 2), Qt::AlignVCenter, "phonesim replay");
        const int barW = qMax(4, size.width() / 8);
        // The bar starts fully off the left edge and slides right. For example, with a width of
        // 720 (barW 90) and 60 frames, i=0 gives x=-90 and i=30 gives x=315.
        const int x = (size.width() + barW) * i / count - barW;
        p.fillRect(x, size.height() - unit * 3, barW, unit, Qt::white);
        p.end();
        out->frames += enc.encode(img);
    }
    // Packets still held by the encoder are appended after the last picture.
    out->frames += enc.flush();
    // Players start the loop at frames[0] and come back to it on every wrap, so that packet must
    // be a key frame.
    if (out->frames.isEmpty() || !out->frames[0].key) {
        *error = "replay loop does not start with a key frame";
        return false;
    }
    return true;
}

const ReplayStore::Loop *ReplayStore::get(const QSize &size, int fps, const QString &profile, QString *error,
                                          const QString &contentKind, int bitRate, int maxSize)
{
    // A loaded file is served for any request. The only exception is when file scaling is on and
    // the session's max_size is below the file's shorter side.
    if (hasFile() && (!m_scaleFile || maxSize <= 0 || maxSize >= qMin(m_file.size.width(), m_file.size.height())))
        return &m_file;
    // The content is copied for each request, so a session's overrides never change m_content.
    Content content = m_content;
    if (!contentKind.isEmpty())
        content.kind = contentKind;
    // A session's bit rate can only lower the content's rate, with a floor of 0.1 Mbit/s.
    if (bitRate > 0 && bitRate < content.bitRate)
        content.bitRate = qMax(100000, bitRate);
    // The cache key is, for example, "720x1280@30/baseline". "/texture" and "/1000000" are added
    // only when the kind is not plain or the rate differs from the store's own.
    QString key = QString("%1x%2@%3/%4").arg(size.width()).arg(size.height()).arg(fps).arg(profile);
    if (content.kind != QLatin1String("plain"))
        key += QLatin1Char('/') + content.kind;
    if (content.bitRate != m_content.bitRate)
        key += QStringLiteral("/%1").arg(content.bitRate);
    auto it = m_loops.find(key);
    if (it != m_loops.end())
        return &it.value();
    Loop loop;
    // Each cached loop holds two seconds of frames.
    if (!encodeLoop(size, fps, 2, profile, &loop, error, content))
        return nullptr;
    return &m_loops.insert(key, loop).value();
}

// File: "PSIMREC1", width, height, fps, config length (u32 BE each), config,
// then per frame: flags u32 (bit 0 key), length u32, bytes.
bool ReplayStore::save(const Loop &loop, const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = f.errorString();
        return false;
    }
    // Writes one value as four big-endian bytes.
    auto u32 = [&](quint32 v) {
        uchar b[4];
        qToBigEndian(v, b);
        f.write(reinterpret_cast<const char *>(b), 4);
    };
    f.write("PSIMREC1");
    u32(quint32(loop.size.width()));
    u32(quint32(loop.size.height()));
    u32(quint32(loop.fps));
    u32(quint32(loop.config.size()));
    f.write(loop.config);
    for (const EncodedPacket &p : loop.frames) {
        u32(p.key ? 1 : 0);
        u32(quint32(p.data.size()));
        f.write(p.data);
    }
    return true;
}

bool ReplayStore::load(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QString("cannot open replay file %1: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray all = f.readAll();
    // 24 bytes are the 8-byte magic plus the four u32 header fields.
    if (!all.startsWith("PSIMREC1") || all.size() < 24) {
        *error = "not a phonesim replay file: " + path;
        return false;
    }
    auto u32 = [&](int off) { return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(all.constData() + off)); };
    Loop loop;
    // Offsets 8, 12, 16 and 20 hold the width, height, fps and config length.
    loop.size = QSize(int(u32(8)), int(u32(12)));
    loop.fps = int(u32(16));
    const int clen = int(u32(20));
    int pos = 24;
    loop.config = all.mid(pos, clen);
    pos += clen;
    // Reading stops at a truncated frame header or at a frame whose length runs past the end. The
    // frames read up to that point are kept.
    while (pos + 8 <= all.size()) {
        EncodedPacket p;
        p.key = u32(pos) & 1;
        const int len = int(u32(pos + 4));
        pos += 8;
        if (pos + len > all.size())
            break;
        p.data = all.mid(pos, len);
        pos += len;
        loop.frames << p;
    }
    // fps > 0 is also what hasFile() tests, and m_file is replaced only when every check passes.
    if (loop.frames.isEmpty() || !loop.frames[0].key || loop.fps <= 0) {
        *error = "replay file has no frames or does not start with a key frame";
        return false;
    }
    m_file = loop;
    return true;
}
