// Start-up rules that need no window: the "-angle" argument and the resize
// areas of the frameless window's edges.
#include "appidentity.h"
#include "framehittest.h"
#include "startupargs.h"

#include <QCoreApplication>
#include <QtTest>

using platform::FrameHit;
// Registers FrameHit with the meta-type system so it can be a QTest data column and a QCOMPARE
// operand.
Q_DECLARE_METATYPE(FrameHit)

class TestStartupRules : public QObject
{
    Q_OBJECT

private slots:
    // Going by these rows, "-angle" is added once unless some argument is exactly "-angle" or
    // starts with "-angle=". A longer word such as "-anglex" does not count, and the first entry,
    // the program name, is not counted either.
    void angleArgument_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no arguments") << QStringList{"prog"} << QStringList{"prog", "-angle"};
        QTest::newRow("other arguments") << QStringList{"prog", "-x", "y"} << QStringList{"prog", "-x", "y", "-angle"};
        QTest::newRow("-angle given") << QStringList{"prog", "-angle"} << QStringList{"prog", "-angle"};
        QTest::newRow("-angle=value given") << QStringList{"prog", "a", "-angle=warp"} << QStringList{"prog", "a", "-angle=warp"};
        QTest::newRow("-anglex is another word") << QStringList{"prog", "-anglex"} << QStringList{"prog", "-anglex", "-angle"};
        QTest::newRow("program named -angle") << QStringList{"-angle"} << QStringList{"-angle", "-angle"};
    }
    void angleArgument()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, expected);
        // The storage list owns the UTF-8 bytes and argv only points into it, so storage must stay
        // unchanged and alive until withAngle returns.
        QByteArrayList storage;
        for (const QString &s : given)
            storage << s.toUtf8();
        std::vector<char *> argv;
        for (QByteArray &b : storage)
            argv.push_back(b.data());
        const QByteArrayList out = startupargs::withAngle(int(argv.size()), argv.data());
        QStringList got;
        for (const QByteArray &b : out)
            got << QString::fromUtf8(b);
        QCOMPARE(got, expected);
    }

    void frameHit_data()
    {
        // Window from (100,100) to (900,700), native right/bottom convention.
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<FrameHit>("expected");
        // The rows bound the resize band to 8 pixels on either side of an edge: (108,108) and
        // (92,92) are both TopLeft, while (109,109) is already None.
        QTest::newRow("8 inside top-left") << QPoint(108, 108) << false << FrameHit::TopLeft;
        QTest::newRow("9 inside top-left") << QPoint(109, 109) << false << FrameHit::None;
        QTest::newRow("8 outside top-left") << QPoint(92, 92) << false << FrameHit::TopLeft;
        QTest::newRow("top-right") << QPoint(895, 104) << false << FrameHit::TopRight;
        QTest::newRow("bottom-left") << QPoint(100, 700) << false << FrameHit::BottomLeft;
        // The right edge at x=900 and the bottom at y=700 count as edges, and a point 8 pixels
        // past them still resolves to the corner.
        QTest::newRow("bottom-right") << QPoint(908, 692) << false << FrameHit::BottomRight;
        QTest::newRow("left") << QPoint(104, 400) << false << FrameHit::Left;
        QTest::newRow("right") << QPoint(900, 400) << false << FrameHit::Right;
        QTest::newRow("top") << QPoint(500, 100) << false << FrameHit::Top;
        QTest::newRow("bottom") << QPoint(500, 695) << false << FrameHit::Bottom;
        QTest::newRow("centre") << QPoint(500, 400) << false << FrameHit::None;
        // A maximised window has no resize areas, even exactly on its corner.
        QTest::newRow("maximised edge") << QPoint(100, 100) << true << FrameHit::None;
        QTest::newRow("negative screen coordinates") << QPoint(-1000, 400) << false << FrameHit::None;
    }
    void frameHit()
    {
        QFETCH(QPoint, cursor);
        QFETCH(bool, maximized);
        QFETCH(FrameHit, expected);
        // The four numbers are left, top, right and bottom, matching the window described above.
        QCOMPARE(platform::frameHitTest(cursor, 100, 100, 900, 700, maximized), expected);
    }

    void frameHitNegativeWindow()
    {
        // Windows on a screen left of the primary one have negative coordinates.
        QCOMPARE(platform::frameHitTest(QPoint(-1595, -5), -1600, 0, -800, 600, false), FrameHit::TopLeft);
    }

    void identity()
    {
        appidentity::apply();
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("VarelTeam"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("6.1.1"));
        // The expected display name comes from a build-time macro rather than a literal.
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral(VAREL_DISPLAY_NAME_EXPECTED));
        QVERIFY(!appidentity::organisationDomain().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStartupRules)
#include "tst_startuprules.moc"
