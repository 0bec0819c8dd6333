#pragma once
// The simulated screen: what a phone shows, drawn on demand at any size. Touches
// leave dots, keys and text show in a line, display power off blanks it.

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>

class Phone;

class Screen : public QObject
{
    Q_OBJECT
public:
    explicit Screen(Phone *phone);

    // Coordinates in pixels of a picture of size `ref`.
    void touch(double x, double y, const QSize &ref, bool down);
    void swipe(double x1, double y1, double x2, double y2, const QSize &ref);
    void key(int keycode);
    void typeText(const QString &text);
    void setDisplayOn(bool on);
    void setForeground(const QString &label);

    // Draws the screen at `size`; `frame` animates a small moving bar.
    QImage render(const QSize &size, qint64 frame) const;
    QImage snapshot(const QSize &size) const { return render(size, 0); }

private:
    Phone *m_phone;
    QColor m_bg;
    QList<QPointF> m_dots; // normalised 0..1
    QString m_typed;
    QString m_lastKey;
    QString m_foreground;
    bool m_on = true;
};
