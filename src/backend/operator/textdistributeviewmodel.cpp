/*
 * Cuts the operator's text into pieces and types each piece into one phone through a TextSender.
 * distribute builds a Plan with the static parsers (lines or columns, paragraphs, or numbered
 * messages). The Plan pairs the pieces with phones, either in the number-sorted view's order or by
 * phone number. distribute then passes each assignment to sendTo, which records one outcome map
 * per assignment. The sender's delivered signal later turns a pending outcome into sent or failed
 * through onDelivered, and each distribute starts from an empty outcome list.
 */
#include "operator/textdistributeviewmodel.h"

#include "devicelist/devicelistgroupfiltermodelbridge.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "operator/deviceonline.h"
#include "operator/textsender.h"
#include "services.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

// Only trailing white space goes, so a paragraph keeps the spaces after its "##": "## Hi " gives "
// Hi".
QString trimmedEnd(QString text)
{
    int n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    text.truncate(n);
    return text;
}

} // namespace

TextDistributeViewModel::TextDistributeViewModel(QObject *parent)
    : TextDistributeViewModel(backend::sharedModel(), backend::filterProxy(), backend::adbCommandBridge(), parent)
{
}

TextDistributeViewModel::TextDistributeViewModel(DeviceListModel *devices, QAbstractItemModel *ordered,
                                                 AdbCommandBridge *commands, QObject *parent)
    : QObject(parent)
    , m_devices(devices)
    , m_ordered(ordered)
    , m_sender(new TextSender(commands, this))
{
    // Answers arrive after distribute has returned, so outcomes stay pending until this connection
    // updates them.
    connect(m_sender, &TextSender::delivered, this, &TextDistributeViewModel::onDelivered);
}

QStringList TextDistributeViewModel::inputLines(const QString &input)
{
    QStringList out;
    const QStringList lines = input.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Lines are cut at line feeds only; a line of nothing but white space is dropped, and the
        // other lines are kept untrimmed for partOf.
        if (!line.trimmed().isEmpty())
            out << line;
    }
    return out;
}

QString TextDistributeViewModel::partOf(const QString &line, const QString &separator, int part)
{
    // With separator ",", the line " a , b " gives "a" for part 0, "b" for part 1, an empty string
    // for part 2 and "a , b" for -1.
    if (part < 0)
        return line.trimmed();
    if (separator.isEmpty())
        return part == 0 ? line.trimmed() : QString();
    const QStringList parts = line.split(separator);
    return part < parts.size() ? parts.at(part).trimmed() : QString();
}

QVector<QStringList> TextDistributeViewModel::splitColumns(const QString &input, const QString &separator)
{
    // Each column gets one entry per non-blank line, empty where the line has fewer parts, so the
    // three lists always have the same length.
    QVector<QStringList> columns(kColumns);
    for (const QString &line : inputLines(input)) {
        for (int c = 0; c < kColumns; ++c)
            columns[c] << partOf(line, separator, c);
    }
    return columns;
}

QStringList TextDistributeViewModel::lineTexts(const QString &input, const QString &separator, int part)
{
    QStringList out;
    for (const QString &line : inputLines(input))
        out << partOf(line, separator, part);
    return out;
}

QStringList TextDistributeViewModel::paragraphs(const QString &input)
{
    QStringList out;
    const QString mark = QStringLiteral("##");
    const int open = input.indexOf(mark);
    // Text before the first "##" belongs to no paragraph, and input without "##" gives no
    // paragraphs at all.
    if (open < 0)
        return out;
    int pos = open + mark.size();
    for (;;) {
        // Only a "##" at the start of a line closes the current paragraph; one inside a line stays
        // in its text. For "x\n##a\nb\n##c " the paragraphs are "a\nb" and "c".
        const int end = input.indexOf(QStringLiteral("\n##"), pos);
        out << trimmedEnd(input.mid(pos, end < 0 ? -1 : end - pos));
        if (end < 0)
            break;
        // Skips the line feed and both marks, so the next paragraph starts right after them.
        pos = end + 3;
    }
    return out;
}

QVector<TextDistributeViewModel::Message> TextDistributeViewModel::numberedMessages(const QString &input)
{
    static const QRegularExpression kOpening(QStringLiteral("#(\\d+)\\s"));
    // kNext only matches a line feed that an opening follows, so whenever it matches, the anchored
    // search just past that line feed finds the next opening.
    static const QRegularExpression kNext(QStringLiteral("\\n(?=#\\d+\\s)"));
    QVector<Message> out;
    // The first opening may sit anywhere and text before it is ignored: "hi\n#1 a\n#2 b" gives {1,
    // "a"} and {2, "b"}.
    QRegularExpressionMatch opening = kOpening.match(input);
    while (opening.hasMatch()) {
        bool ok = false;
        const int number = opening.captured(1).toInt(&ok);
        const int bodyStart = opening.capturedEnd();
        const QRegularExpressionMatch next = kNext.match(input, bodyStart);
        const int end = next.hasMatch() ? next.capturedStart() : input.size();
        // A number too long for an int names no phone.
        out.append({ok ? number : -1, input.mid(bodyStart, end - bodyStart).trimmed()});
        if (!next.hasMatch())
            break;
        // end is the line feed's position, so end + 1 is the "#" of the next opening.
        opening =
            kOpening.match(input, end + 1, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
    }
    return out;
}

QStringList TextDistributeViewModel::splitPreview(const QString &input, const QString &separator) const
{
    QStringList out;
    for (const QStringList &column : splitColumns(input, separator))
        out << column.join(QLatin1Char('\n'));
    return out;
}

QList<QmlDevice *> TextDistributeViewModel::orderedDevices(int scope) const
{
    QList<QmlDevice *> out;
    if (!m_ordered)
        return out;
    // Rows are read in the view's own order, the number order; any scope other than
    // SelectedDevices takes every phone.
    for (int row = 0; row < m_ordered->rowCount(); ++row) {
        const QVariant v = m_ordered->data(m_ordered->index(row, 0), DeviceListModel::DeviceViewModelRole);
        // qobject_cast skips rows whose role holds no QmlDevice.
        auto *device = qobject_cast<QmlDevice *>(qvariant_cast<QObject *>(v));
        if (device && (scope != SelectedDevices || device->select()))
            out << device;
    }
    return out;
}

bool TextDistributeViewModel::sendTo(QmlDevice *device, int number, const QString &text, bool viaInputMethod)
{
    QVariantMap outcome{{QStringLiteral("number"), number},
                        {QStringLiteral("serial"), device ? device->serial() : QString()},
                        {QStringLiteral("name"), device ? device->name() : QString()},
                        {QStringLiteral("text"), text}};
    bool sent = false;
    // The checks run in this order, so a missing phone is reported before an offline one and an
    // empty text never reaches the sender; each call adds exactly one outcome, whether sent or
    // not.
    if (!device)
        outcome.insert(QStringLiteral("state"), QStringLiteral("missing"));
    else if (!deviceOnline(device))
        outcome.insert(QStringLiteral("state"), QStringLiteral("offline"));
    else if (text.isEmpty())
        outcome.insert(QStringLiteral("state"), QStringLiteral("empty"));
    else if ((sent = m_sender->send(device, text, viaInputMethod)))
        outcome.insert(QStringLiteral("state"), QStringLiteral("pending"));
    else
        outcome.insert(QStringLiteral("state"), QStringLiteral("failed"));
    m_outcomes << outcome;
    return sent;
}

TextDistributeViewModel::Plan TextDistributeViewModel::plan(int mode, const QString &input, const QString &separator,
                                                            int part, const QList<QmlDevice *> &ordered,
                                                            const std::function<QmlDevice *(int)> &byNumber)
{
    Plan out;
    // Numbered mode gives every message an assignment, a null device included, so an unknown
    // number shows up as a "missing" outcome and unsent stays 0.
    if (mode == Numbered) {
        const QVector<Message> messages = numberedMessages(input);
        out.found = messages.size();
        for (const Message &m : messages)
            out.assignments.append({byNumber ? byNumber(m.number) : nullptr, m.number, m.text});
        return out;
    }
    const QStringList texts = mode == Paragraph ? paragraphs(input) : lineTexts(input, separator, part);
    out.found = texts.size();
    // Pairs the k-th text with the k-th phone: 5 lines and 3 phones give 3 assignments and unsent
    // 2, while 2 lines and 3 phones leave the third phone with no assignment and no outcome.
    const int n = qMin(texts.size(), ordered.size());
    for (int k = 0; k < n; ++k)
        out.assignments.append({ordered.at(k), ordered.at(k)->number(), texts.at(k)});
    out.unsent = texts.size() - n;
    return out;
}

QVariantMap TextDistributeViewModel::distribute(int mode, const QString &input, const QString &separator, int part,
                                                int scope, bool viaInputMethod)
{
    m_outcomes.clear();
    // The lookup holds a QPointer copy, so it returns null instead of calling into a destroyed
    // device list.
    QPointer<DeviceListModel> devices = m_devices;
    // The ordered list is only built for line and paragraph modes; numbered mode finds phones by
    // number alone.
    const Plan p = plan(mode, input, separator, part, mode == Numbered ? QList<QmlDevice *>() : orderedDevices(scope),
                        [devices](int number) { return devices ? devices->getByNumber(number) : nullptr; });
    // The input's size only: a distributed text may hold accounts or passwords.
    if (mode == Numbered && p.found == 0)
        qWarning().noquote() << "[qml][text distribute] text format error:" << input.size() << "characters";
    // sent counts texts handed to the sender, that is pending outcomes, not confirmed deliveries.
    int sent = 0;
    for (const Assignment &a : p.assignments) {
        if (!a.device)
            qWarning().noquote() << "[qml][text distribute] no found device:" << a.number;
        sent += sendTo(a.device, a.number, a.text, viaInputMethod) ? 1 : 0;
    }
    // One outcomesChanged for the whole batch, after every outcome is recorded.
    emit outcomesChanged();
    return {{QStringLiteral("found"), p.found}, {QStringLiteral("sent"), sent}, {QStringLiteral("unsent"), p.unsent}};
}

void TextDistributeViewModel::clearOutcomes()
{
    // Emits nothing when there is nothing to clear.
    if (m_outcomes.isEmpty())
        return;
    m_outcomes.clear();
    emit outcomesChanged();
}

void TextDistributeViewModel::onDelivered(const QString &serial, bool success, const QString &output)
{
    // Takes the first pending outcome for that serial, so when one phone got several messages (a
    // repeated number in numbered mode), its answers fill its pending outcomes in sending order;
    // an answer with no pending outcome, as after clearOutcomes, is ignored.
    for (QVariant &v : m_outcomes) {
        QVariantMap o = v.toMap();
        if (o.value(QStringLiteral("serial")).toString() != serial ||
            o.value(QStringLiteral("state")).toString() != QLatin1String("pending"))
            continue;
        o.insert(QStringLiteral("state"), success ? QStringLiteral("sent") : QStringLiteral("failed"));
        o.insert(QStringLiteral("output"), output);
        // The map was copied out of the variant, so it must be written back for the change to
        // stay.
        v = o;
        emit outcomesChanged();
        return;
    }
}
