/*
 * Checks the conversion between QDateTime and DATE, a count of days whose fraction is the time of
 * day, both ways, and ParseTimeStamp, which reads stored numbers or text with either decimal
 * separator and gives 0.0 for anything else.
 */
#include "history/TimeStamp.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

using namespace kestrum;

namespace {

struct DateCase {
  QDateTime time;
  DATE date;
};

TEST(TimeStamp, ConvertsBothWays) {
  // Day zero converts to 0.0, and noon two days later to 2.5. The last case falls on a leap day.
  const DateCase cases[] = {
      {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
      {QDateTime(QDate(1900, 1, 1), QTime(12, 0)), 2.5},
      {QDateTime(QDate(2026, 12, 13), QTime(18, 0)), 46369.75},
      {QDateTime(QDate(2000, 2, 29), QTime(6, 0)), 36585.25},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(history::ToDate(c.time), c.date) << c.time.toString(Qt::ISODate).toStdString();
    // Converting back must give exactly the same QDateTime.
    EXPECT_EQ(history::FromDate(c.date), c.time) << c.date;
  }
}

struct ParseCase {
  QVariant stored;
  DATE expected;
};

TEST(TimeStamp, ReadsNumbersAndTextWithEitherSeparator) {
  const ParseCase cases[] = {
      {QVariant(46369.75), 46369.75},
      {QVariant::fromValue<qint64>(46369), 46369.0},
      {QVariant(QStringLiteral("46369.75")), 46369.75},
      {QVariant(QStringLiteral("46369,75")), 46369.75},  // written where "," is the decimal separator
      {QVariant(QStringLiteral("garbage")), 0.0},
      {QVariant(), 0.0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(history::ParseTimeStamp(c.stored), c.expected) << c.stored.toString().toStdString();
}

}  // namespace
