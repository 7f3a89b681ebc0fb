// Time stamps of the event store: DATE values (days since 30 December 1899, the fraction the
// time of day), in local time as the program writes them.
#pragma once

#include "kapi/Types.h"

#include <QDateTime>
#include <QVariant>

namespace kestrum {

namespace history {

DATE ToDate(const QDateTime& time);
QDateTime FromDate(DATE date);
DATE Now();

// A stored time stamp: a number, or text written with "." or "," as the decimal separator.
DATE ParseTimeStamp(const QVariant& stored);

}  // namespace history

}  // namespace kestrum
