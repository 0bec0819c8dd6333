/*
 * Expands phone serials and adb argument lists into one-step units. commandSeriesUnits
 * concatenates the units of each command in turn, so each unit's index and total describe its
 * place in its own command's batch, not in the whole series.
 */
#include "operations/commandunits.h"

namespace operations {

QVector<Unit> commandUnits(const QStringList &serials, const QStringList &args)
{
    QVector<Unit> units;
    units.reserve(serials.size());
    for (int i = 0; i < serials.size(); ++i) {
        Unit unit;
        unit.serial = serials.at(i);
        unit.index = i + 1;
        unit.total = serials.size();
        Step step;
        step.args = args;
        unit.steps << step;
        units << unit;
    }
    return units;
}

QVector<Unit> commandSeriesUnits(const QStringList &serials, const QList<QStringList> &commands)
{
    QVector<Unit> units;
    for (const QStringList &args : commands)
        units << commandUnits(serials, args);
    return units;
}

} // namespace operations
