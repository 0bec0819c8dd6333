// Test helper: opens a debug log and writes messages on command, one command
// per line on standard input, answering "ok" after each so the test can look
// at the file between commands.
//   debug N | info TEXT | warn TEXT | long N | threads T N | quit
#include "logging.h"

#include <QDebug>

#include <QCoreApplication>
#include <QTextStream>
#include <thread>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || !logging::open(QString::fromLocal8Bit(argv[1])))
        return 2;
    QTextStream in(stdin);
    QTextStream out(stdout);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QString word = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (word == QLatin1String("debug")) {
            for (int i = 0, n = rest.toInt(); i < n; ++i)
                qDebug("debug line %d", i);
        } else if (word == QLatin1String("info")) {
            qInfo().noquote() << rest;
        } else if (word == QLatin1String("warn")) {
            qWarning().noquote() << rest;
        } else if (word == QLatin1String("long")) {
            qInfo().noquote() << QString(rest.toInt(), QLatin1Char('x'));
        } else if (word == QLatin1String("threads")) {
            const int threads = rest.section(QLatin1Char(' '), 0, 0).toInt();
            const int lines = rest.section(QLatin1Char(' '), 1, 1).toInt();
            std::vector<std::thread> workers;
            for (int t = 0; t < threads; ++t) {
                workers.emplace_back([t, lines] {
                    // Long lines make torn writes visible if writes were not serialised.
                    const QString payload(300, QLatin1Char('a' + t));
                    for (int i = 0; i < lines; ++i)
                        qWarning().noquote() << QStringLiteral("T%1 %2 ").arg(t).arg(i) + payload;
                });
            }
            for (auto &w : workers)
                w.join();
        } else if (word == QLatin1String("quit")) {
            break;
        }
        out << "ok" << Qt::endl;
    }
    logging::close();
    return 0;
}
