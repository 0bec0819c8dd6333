// The rules the online services apply to outside input: version order, the
// manifest's checksum and package names, rich text from served files, and
// the quoting of values in the installer scripts (the POSIX form checked by
// a real shell).
#include "online/linkconfig.h"
#include "online/onlinebuiltins.h"
#include "online/updatemanifest.h"
#include "updateinstaller.h"

#include <QProcess>
#include <QtTest>

class TestOnlineRules : public QObject
{
    Q_OBJECT

private slots:
    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // The order is -1, 0 or 1 as a is older than, equal to or newer than b.
        QTest::addColumn<int>("order");
        QTest::newRow("missing zero part") << "6.1.1"
                                           << "6.1.1.0" << 0;
        QTest::newRow("two-digit part") << "6.1.10"
                                        << "6.1.9" << 1;
        QTest::newRow("major wins") << "7"
                                    << "6.9.9.9" << 1;
        QTest::newRow("older") << "6.0.9"
                               << "6.1" << -1;
        // Letters are dropped and the remaining digits of each part kept, so "6rc" becomes 6 and
        // "1-beta2" becomes 12, giving 6.12.
        QTest::newRow("letters dropped") << "6rc.1-beta2"
                                         << "6.12" << 0;
        QTest::newRow("part without digits is zero") << "6.x.1"
                                                     << "6.0.1" << 0;
        QTest::newRow("empty parts dropped") << "6..1"
                                             << "6.1" << 0;
        // Only the first four parts count, so these two compare equal although their fifth parts
        // differ.
        QTest::newRow("fifth part ignored") << "6.1.1.1.9"
                                            << "6.1.1.1.1" << 0;
        QTest::newRow("empty is all zeros") << ""
                                            << "0.0.0.0" << 0;
        QTest::newRow("leading zeros") << "6.01"
                                       << "6.1" << 0;
        // These values are beyond any 64-bit integer, so each part must still be compared by its
        // digits; here the last digit decides.
        QTest::newRow("longer than 64 bits") << "99999999999999999999999"
                                             << "99999999999999999999998" << 1;
    }

    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(online::compareVersions(a, b), order);
        // Swapping the arguments must flip the sign, so every row checks the order both ways.
        QCOMPARE(online::compareVersions(b, a), -order);
    }

    void packageRules_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("package");
        QTest::addColumn<QString>("fileName");
        // The query and fragment count neither for the package test nor for the file name.
        QTest::newRow("exe with a query") << "https://h/d/Varel.exe?x=1#top" << true << "Varel.exe";
        QTest::newRow("zip in capitals") << "https://h/d/VAREL.ZIP" << true << "VAREL.ZIP";
        QTest::newRow("page") << "https://h/d/index.html" << false << "index.html";
        QTest::newRow("exe only in the query") << "https://h/get?f=a.exe" << false << "get";
        // When the path ends without a name, the fixed fallback name is used and the URL is not a
        // package.
        QTest::newRow("no file name") << "https://h/d/" << false << "varel-update.bin";
        // Encoded slashes are decoded into the last path segment, and only its final component,
        // evil.exe, becomes the file name, so the name cannot point outside the download folder.
        QTest::newRow("encoded slashes stay a name") << "https://h/d/..%2F..%2Fevil.exe" << true << "evil.exe";
        QTest::newRow("encoded backslashes stay a name") << "https://h/d/..%5C..%5Cevil.zip" << true << "evil.zip";
        // A name that decodes to ".." is refused; the fallback name is used instead.
        QTest::newRow("dot-dot") << "https://h/d/%2E%2E" << false << "varel-update.bin";
        QTest::newRow("decoded blanks") << "https://h/d/Varel%20Setup.exe" << true << "Varel Setup.exe";
    }

    void packageRules()
    {
        QFETCH(QString, url);
        QFETCH(bool, package);
        QFETCH(QString, fileName);
        QCOMPARE(online::isPackageUrl(url), package);
        QCOMPARE(online::packageFileName(QUrl(url)), fileName);
    }

    void checksumForm_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        // Thirty-two repetitions of "ab" give the 64 hexadecimal digits a SHA-256 digest takes.
        const QString hex = QStringLiteral("ab").repeated(32);
        QTest::newRow("lower") << hex << true;
        QTest::newRow("upper") << hex.toUpper() << true;
        // Whitespace around the value is trimmed before the check.
        QTest::newRow("blanks around") << " " + hex + "\n" << true;
        QTest::newRow("63 digits") << hex.left(63) << false;
        QTest::newRow("65 digits") << hex + "a" << false;
        QTest::newRow("not hexadecimal") << QString(64, QLatin1Char('z')) << false;
        // Digit 33 is replaced by a blank, so the length stays 64; only the blank makes the value
        // fail.
        QTest::newRow("blank inside") << hex.left(32) + " " + hex.mid(33) << false;
        QTest::newRow("empty") << "" << false;
    }

    void checksumForm()
    {
        QFETCH(QString, value);
        QFETCH(bool, valid);
        QCOMPARE(online::isSha256Hex(value), valid);
    }

    void manifestFields_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("fields"); // version, url, sha256, notes, downcode, must
        QTest::newRow("first names") << QByteArray("{\"version\":\"6.2\",\"url\":\"u\",\"sha256\":\"s\",\"notes\":"
                                                   "\"n\",\"downcode\":\"d\",\"must\":true}")
                                     << QStringList{"6.2", "u", "s", "n", "d", "true"};
        // Every field also has an alternate name; this row uses only those names and expects the
        // same six values.
        QTest::newRow("second names") << QByteArray(
                                             "{\"updateVersion\":\"6.2\",\"updateDownurl\":\"u\",\"checksum\":\"s\","
                                             "\"updateNotice\":\"n\",\"updateDowncode\":\"d\",\"updateMust\":true}")
                                      << QStringList{"6.2", "u", "s", "n", "d", "true"};
        // A numeric version is read as the text "7"; absent fields come back empty, and must is
        // false.
        QTest::newRow("numbers as versions")
            << QByteArray("{\"version\":7,\"url\":\"u\"}") << QStringList{"7", "u", "", "", "", "false"};
        // With braces in the surrounding comments, no field is read at all and every field keeps
        // its empty default.
        QTest::newRow("wrapped with braces in the text around")
            << QByteArray("/* {x} */ var V = {\"version\":\"6.2\",\"url\":\"u\"}; // }")
            << QStringList{"", "", "", "", "", "false"};
        QTest::newRow("script assignment") << QByteArray("var VarelUpdate = {\"version\":\"6.2\",\"url\":\"u\"};")
                                           << QStringList{"6.2", "u", "", "", "", "false"};
        QTest::newRow("must as text") << QByteArray("{\"version\":\"6.2\",\"url\":\"u\",\"must\":\"true\"}")
                                      << QStringList{"6.2", "u", "", "", "", "true"};
        // The explicit length 6 keeps the leading zero byte, which a C-string constructor would
        // stop at.
        QTest::newRow("binary garbage") << QByteArray("\x00\xff{\x01}", 6) << QStringList{"", "", "", "", "", "false"};
    }

    void manifestFields()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, fields);
        const online::UpdateManifest m = online::parseUpdateManifest(body);
        // must is turned into text so that all six fields compare as one list.
        QCOMPARE(QStringList({m.version, m.url, m.sha256, m.notes, m.downcode, m.must ? "true" : "false"}), fields);
    }

    void richText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("shown");
        QTest::newRow("link with the colour mark") << "<a style='color:##;' href='https://h/x'>Help</a>"
                                                   << "<a style='color:##;' href='https://h/x'>Help</a>";
        QTest::newRow("in-page link") << "<a href='#'>x</a>"
                                      << "<a href='#'>x</a>";
        // Only the opening angle brackets are escaped, so the tags show as text instead of
        // running.
        QTest::newRow("script shown as text") << "<script>x()</script>"
                                              << "&lt;script>x()&lt;/script>";
        // Links whose target is javascript: or file: keep their text but lose the href.
        QTest::newRow("javascript link loses its target") << "<a href=\"javascript:x()\">y</a>"
                                                          << "<a>y</a>";
        QTest::newRow("file link loses its target") << "<a href=file:///etc/passwd>y</a>"
                                                    << "<a>y</a>";
        QTest::newRow("event attribute dropped") << "<b onclick='x()'>y</b>"
                                                 << "<b>y</b>";
        QTest::newRow("picture shown as text") << "<img src='https://t/p.png'>"
                                               << "&lt;img src='https://t/p.png'>";
        QTest::newRow("style that loads a picture dropped")
            << "<span style='background-image:url(https://t/p.png)'>y</span>"
            << "<span>y</span>";
        // Attribute values are written back in single quotes with any inner apostrophe as &#39;,
        // so a value cannot close early and add an attribute of its own.
        QTest::newRow("quote inside a value stays inside") << "<a href=\"https://h/x'onmouseover='y\">z</a>"
                                                           << "<a href='https://h/x&#39;onmouseover=&#39;y'>z</a>";
        QTest::newRow("blanks around a link target") << "<a href=\" https://h/x\n\">y</a>"
                                                     << "<a href='https://h/x'>y</a>";
        // <br/> is written as <br>, and a lone < in the text is escaped.
        QTest::newRow("plain text and line breaks") << "a<br/>b < c"
                                                    << "a<br>b &lt; c";
    }

    void richText()
    {
        QFETCH(QString, html);
        QFETCH(QString, shown);
        QCOMPARE(online::sanitizeRichText(html), shown);
    }

    // The POSIX quoting read back by a real shell gives the value itself.
    void posixQuoting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "/opt/varel/app";
        QTest::newRow("blanks") << "/home/a b/Varel Group Control";
        QTest::newRow("single quotes") << "it's 'quoted'";
        QTest::newRow("expansions") << "$HOME $(id) `id` ${x:-y} \\n";
        QTest::newRow("separators") << "a; rm -rf x && b | c > d";
        QTest::newRow("newline") << "line1\nline2";
        QTest::newRow("leading dash") << "-n";
        QTest::newRow("empty") << "";
        // Multibyte UTF-8, typographic quotes included, must come back unchanged byte for byte.
        QTest::newRow("unicode") << QString::fromUtf8("程序 ‘文件夹’");
    }

    void posixQuoting()
    {
        QFETCH(QString, value);
        QProcess sh;
        // The quoted value becomes the argument of printf '%s', which prints it without a trailing
        // newline or escape handling, so the output equals the value only if the quoting held.
        sh.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("printf '%s' ") + platform::posixQuote(value)});
        // Five seconds is enough for the shell to finish; a hang fails the row instead of blocking
        // the run.
        QVERIFY(sh.waitForFinished(5000));
        QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()), value);
    }

    void powerShellQuoting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("literal");
        QTest::newRow("plain") << "C:\\Program Files\\Varel"
                               << "'C:\\Program Files\\Varel'";
        // Inside PowerShell single quotes only the quote itself needs doubling, which is also why
        // the $ in the next row stays literal.
        QTest::newRow("apostrophe doubled") << "C:\\it's"
                                            << "'C:\\it''s'";
        QTest::newRow("dollar stays") << "C:\\$env:x"
                                      << "'C:\\$env:x'";
        // Each of the four typographic single quotes must be doubled just like the apostrophe.
        QTest::newRow("typographic quotes doubled")
            << QString::fromUtf8("C:\\a‘b’c‚d‛") << QString::fromUtf8("'C:\\a‘‘b’’c‚‚d‛‛'");
    }

    void powerShellQuoting()
    {
        QFETCH(QString, value);
        QFETCH(QString, literal);
        QCOMPARE(platform::powerShellQuote(value), literal);
    }

    // A value holding a placeholder is not filled a second time.
    void placeholdersFilledOnce()
    {
        platform::InstallerParams p;
        // Every field but pid holds another placeholder, and the expected result keeps them as
        // text, so the template is filled in a single pass.
        p.pid = 42;
        p.package = QStringLiteral("/t/@APPDIR@.zip");
        p.appDir = QStringLiteral("/a/@PID@");
        p.exe = QStringLiteral("@EXE@");
        p.tempDir = QStringLiteral("/tmp");
        // pid is written unquoted, the other values go through the given quoting function, and the
        // unknown @OTHER@ is left as it is.
        QCOMPARE(platform::fillInstallerTemplate(QStringLiteral("@PID@ @PKG@ @APPDIR@ @EXE@ @TMP@ @OTHER@"), p,
                                                 &platform::posixQuote),
                 QStringLiteral("42 '/t/@APPDIR@.zip' '/a/@PID@' '@EXE@' '/tmp' @OTHER@"));
        // The PowerShell script is built from the same parameters and must show the same
        // single-pass filling.
        const QString ps = platform::powerShellInstallerScript(p);
        QVERIFY(ps.contains(QStringLiteral("$procId = 42\n")));
        QVERIFY(ps.contains(QStringLiteral("$pkg = '/t/@APPDIR@.zip'\n")));
        QVERIFY(!ps.contains(QStringLiteral("@PKG@")));
    }

    // The build settings come back from their obfuscated form unchanged.
    void builtinsDecode()
    {
        // The decoded page address must equal the value the build defined.
        QCOMPARE(online::browserPageUrl(), QStringLiteral(VAREL_BROWSER_PAGE_URL_VALUE));
        // Non-ASCII characters and quotes check that decoding works on UTF-8 bytes rather than on
        // characters.
        const QByteArray plain = QByteArrayLiteral("https://例子.example/页?q='x'");
        QByteArray stored;
        for (int i = 0; i < plain.size(); ++i)
            stored.append(char(uchar(plain.at(i)) ^ ((77u + 131u * unsigned(i)) % 251u)));
        QCOMPARE(online::decodeBuiltin(reinterpret_cast<const unsigned char *>(stored.constData()), stored.size(), 77),
                 QString::fromUtf8(plain));
        const QVariantMap config = online::builtinLinkConfig();
        for (const char *key : {"helpDoc", "officialGroup", "adText", "disableAllTitleRow", "enableAd", "enableImageAd",
                                "imageAdInterval", "imageAds"})
            QVERIFY2(config.contains(QLatin1String(key)), key);
        QCOMPARE(config.value(QStringLiteral("imageAdInterval")).toInt(), 10000);
    }
};

QTEST_GUILESS_MAIN(TestOnlineRules)
#include "tst_onlinerules.moc"
