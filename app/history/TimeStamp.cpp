#include "history/TimeStamp.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace kestrum {

namespace history {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsecsPerDay = 86400000.0;
}  // namespace

DATE ToDate(const QDateTime& time) {
  const QDateTime local = time.toLocalTime();
  return static_cast<double>(kEpoch.daysTo(local.date())) + local.time().msecsSinceStartOfDay() / kMsecsPerDay;
}

QDateTime FromDate(DATE date) {
  auto days = static_cast<qint64>(std::floor(date));
  auto msecs = static_cast<int>(std::llround((date - static_cast<double>(days)) * kMsecsPerDay));
  if (msecs >= 86400000) {
    ++days;
    msecs -= 86400000;
  }
  // Wall-clock time of that day, not midnight plus an interval, so days with a clock change read right.
  return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(msecs));
}

DATE Now() { return ToDate(QDateTime::currentDateTime()); }

DATE ParseTimeStamp(const QVariant& stored) {
  switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
      return stored.toDouble();
    default: {
      QString text = stored.toString().trimmed();
      text.replace(QLatin1Char(','), QLatin1Char('.'));
      bool ok = false;
      const double value = text.toDouble(&ok);  // C locale: "." only
      return ok ? value : 0.0;
    }
  }
}

}  // namespace history

}  // namespace kestrum
