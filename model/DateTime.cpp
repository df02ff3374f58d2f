#include "model/DateTime.h"

#include <cmath>

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

} // namespace

TDateTime DateTimeToDays(const QDateTime& Value)
{
    const double days = double(kEpoch.daysTo(Value.date()));
    const double fraction = Value.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the fraction still counts forwards from midnight: -1.25 is 29 Dec 1899 06:00.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime DaysToDateTime(TDateTime Value)
{
    const double whole = std::trunc(Value);
    const double fraction = std::fabs(Value - whole);
    int ms = int(std::nearbyint(fraction * kMsPerDay));
    qint64 days = qint64(whole);
    if (ms >= int(kMsPerDay)) {
        ms -= int(kMsPerDay);
        days += Value >= 0 ? 1 : -1;
    }
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(ms));
}

TDateTime NowDays()
{
    return DateTimeToDays(QDateTime::currentDateTime());
}

QString DateTimeToText(TDateTime Value)
{
    const QDateTime dateTime = DaysToDateTime(Value);
    const QString date = dateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (dateTime.time() == QTime(0, 0))
        return date;
    return date + u' ' + dateTime.time().toString(QStringLiteral("HH:mm:ss"));
}
