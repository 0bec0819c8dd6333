/*
 * Keeps one phone's visible state (a tint chosen from its index, touch dots, the last key, typed
 * text, the foreground label and power) and paints it into a new image each time render is called.
 * The input methods only update fields, and render reads them together with the Phone's config on
 * every call, so the same state can be drawn at any size. Touches are stored as fractions of their
 * reference size, so each dot lands in the same relative spot whatever size is rendered.
 */
#include "screen.h"

#include "phone.h"

#include <QDateTime>
#include <QFont>
#include <QPainter>

Screen::Screen(Phone *phone)
    : QObject(phone)
    , m_phone(phone)
{
    // The hue steps 47 degrees per index and wraps at 360, so neighbouring phones get distinct
    // tints; index 8 gives 376 % 360 = 16.
    m_bg = QColor::fromHsv((phone->config().index * 47) % 360, 90, 200);
}

void Screen::touch(double x, double y, const QSize &ref, bool down)
{
    // A zero or negative reference size would make the normalising division meaningless, so the
    // touch is dropped.
    if (ref.width() <= 0 || ref.height() <= 0)
        return;
    // A press always adds a dot, but a non-press adds one only while fewer than 400 are kept; the
    // loop below then trims the oldest dots back to 400.
    if (down || m_dots.size() < 400)
        m_dots << QPointF(x / ref.width(), y / ref.height());
    while (m_dots.size() > 400)
        m_dots.removeFirst();
}

void Screen::swipe(double x1, double y1, double x2, double y2, const QSize &ref)
{
    // Eleven points, i = 0..10, cover both endpoints, and each one is recorded as a press.
    for (int i = 0; i <= 10; ++i)
        touch(x1 + (x2 - x1) * i / 10.0, y1 + (y2 - y1) * i / 10.0, ref, true);
}

void Screen::key(int keycode)
{
    m_lastKey = QString::number(keycode);
}

void Screen::typeText(const QString &text)
{
    m_typed += text;
    if (m_typed.size() > 200)
        m_typed = m_typed.right(200);
}

void Screen::setDisplayOn(bool on)
{
    m_on = on;
}

void Screen::setForeground(const QString &label)
{
    m_foreground = label;
}

QImage Screen::render(const QSize &size, qint64 frame) const
{
    QImage img(size, QImage::Format_RGB32);
    if (!m_on) {
        img.fill(Qt::black);
        return img;
    }
    img.fill(m_bg);
    QPainter p(&img);
    const int w = size.width(), h = size.height();
    // One unit is 1/24 of the shorter side, with a floor of 8 px; 480x800 gives 20.
    const int unit = qMax(8, qMin(w, h) / 24);
    p.fillRect(0, 0, w, unit * 2, m_bg.darker(160));
    QFont f;
    f.setPixelSize(unit);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(unit / 2, 0, w - unit, unit * 2), Qt::AlignVCenter | Qt::AlignLeft, m_phone->config().name);
    p.drawText(QRect(unit / 2, 0, w - unit, unit * 2), Qt::AlignVCenter | Qt::AlignRight,
               QTime::currentTime().toString("HH:mm:ss"));
    p.setPen(Qt::black);
    int y = unit * 3;
    auto text = [&](const QString &t) {
        p.drawText(QRect(unit / 2, y, w - unit, unit * 2), Qt::AlignLeft | Qt::TextWrapAnywhere, t);
        y += unit * 2;
    };
    text(QString("No. %1").arg(m_phone->config().index + 1));
    text(m_foreground.isEmpty() ? QStringLiteral("Home") : m_foreground);
    if (!m_lastKey.isEmpty())
        text("key " + m_lastKey);
    if (!m_typed.isEmpty())
        text(m_typed.right(60));
    // A bar that moves every frame keeps the picture live.
    const int barW = qMax(4, w / 8);
    // The bar advances unit/2 px per frame and wraps over w + barW, minus barW so it slides in
    // from off the left edge; with w=480, unit=20, barW=60 and frame 10, x = 100 % 540 - 60 = 40.
    const int x = int((frame * unit / 2) % qMax(1, w + barW)) - barW;
    p.fillRect(x, h - unit * 2, barW, unit, Qt::white);
    p.setBrush(QColor(220, 30, 30));
    p.setPen(Qt::NoPen);
    const double r = qMax(2.0, unit / 3.0);
    for (const QPointF &d : m_dots)
        p.drawEllipse(QPointF(d.x() * w, d.y() * h), r, r);
    return img;
}
