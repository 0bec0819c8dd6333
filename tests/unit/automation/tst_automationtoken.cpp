// The automation token: made once with 128 bits and more from the system's
// random source, readable by its user alone, kept across starts, remade when
// the file holds no token; and the comparison, which must refuse every near
// miss.
#include "automation/automationtoken.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using automation::loadOrCreateToken;
using automation::tokenMatches;

class TestAutomationToken : public QObject
{
    Q_OBJECT

    static constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

private slots:
    void madeOnceAndKept()
    {
        QTemporaryDir dir;
        // The path goes through a state folder that does not exist yet, so creating the token must
        // also create the folders.
        const QString path = dir.filePath(QStringLiteral("state/automation-token"));
        QString error;
        const QByteArray token = loadOrCreateToken(path, &error);
        // On failure the token is empty and the error text says why; it is printed if this check
        // fails.
        QVERIFY2(!token.isEmpty(), qPrintable(error));
        QCOMPARE(token.size(), 64); // 256 bits as hex
        // Only lowercase hex digits appear, the same form a stored token must have to be reused.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(QString::fromLatin1(token)).hasMatch());
        // Qt reports User bits for the current user alongside the owner bits, so they are masked
        // off. What remains must be exactly owner read and write, with no group or other access.
        QCOMPARE(QFile(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), kOwnerOnly);
        // A second call reads the stored file back instead of making a new token.
        QCOMPARE(loadOrCreateToken(path), token);
        // Another file gets another token.
        QVERIFY(loadOrCreateToken(dir.filePath(QStringLiteral("other"))) != token);
    }

    // None of these contents may be taken as a token: empty, too short, upper-case hex, or non-hex
    // letters all differ from 64 lowercase hex digits.
    void fileHoldingNoToken_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short") << QByteArray("abc\n");
        QTest::newRow("upper case") << QByteArray(64, 'A');
        QTest::newRow("not hex") << QByteArray(64, 'z');
    }
    void fileHoldingNoToken()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("automation-token"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // The bad content is replaced by a fresh token of the usual length, and the next call
        // reads that token back unchanged.
        const QByteArray token = loadOrCreateToken(path);
        QCOMPARE(token.size(), 64);
        QVERIFY(token != content.trimmed());
        QCOMPARE(loadOrCreateToken(path), token);
    }

    void readableCopyIsNarrowed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("automation-token"));
        const QByteArray token = loadOrCreateToken(path);
        // Group and other read bits are added to the stored file from outside the loader.
        QVERIFY(QFile::setPermissions(path, kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // The token is kept rather than remade, but the file is narrowed back to owner read and
        // write.
        QCOMPARE(loadOrCreateToken(path), token);
        QCOMPARE(QFile(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), kOwnerOnly);
    }

    void unwritableFolderSaysSo()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString error;
        // A folder part that is a file: nothing can be made below it.
        QVERIFY(loadOrCreateToken(dir.filePath(QStringLiteral("file/automation-token")), &error).isEmpty());
        // The error text names the token file, so the failing path can be seen.
        QVERIFY(error.contains(QLatin1String("automation-token")));
    }

    void comparison_data()
    {
        // One fixed 64-character token is used, so each row changes exactly one property of the
        // input.
        const QByteArray token("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << token << token << true;
        QTest::newRow("last character differs") << QByteArray(token).replace(63, 1, "0") << token << false;
        QTest::newRow("first character differs") << QByteArray(token).replace(0, 1, "1") << token << false;
        // Prefixes, extensions and repeats all fail; only a byte-for-byte equal value of the same
        // length matches.
        QTest::newRow("cut short") << token.left(63) << token << false;
        QTest::newRow("longer") << token + "0" << token << false;
        QTest::newRow("the token twice") << token + token << token << false;
        QTest::newRow("empty") << QByteArray() << token << false;
        // An empty expected token matches nothing, not even an empty input.
        QTest::newRow("no token expected") << QByteArray() << QByteArray() << false;
    }
    void comparison()
    {
        QFETCH(QByteArray, given);
        QFETCH(QByteArray, expected);
        QFETCH(bool, matches);
        QCOMPARE(tokenMatches(given, expected), matches);
    }
};

QTEST_GUILESS_MAIN(TestAutomationToken)
#include "tst_automationtoken.moc"
