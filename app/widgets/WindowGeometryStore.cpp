/*
 * Saves each window's geometry as Base64 text under one user-hive key, with one value per window
 * name.
 */
#include "widgets/WindowGeometryStore.h"

#include "core/HiveAccess.h"

namespace kestrum {

namespace {
const QString kWindowsKey = QStringLiteral("Software\\Kestrum\\Windows");
}

QByteArray HiveWindowGeometryStore::Load(const QString& windowName) const {
  const QVariant value = HiveAccess::ReadValue(HiveAccess::Hive::User, kWindowsKey, windowName);
  // The value is stored as Base64 text, so it is decoded back into the bytes that
  // QWidget::restoreGeometry takes.
  return QByteArray::fromBase64(value.toString().toLatin1());
}

void HiveWindowGeometryStore::Save(const QString& windowName, const QByteArray& geometry) {
  HiveAccess::WriteValue(HiveAccess::Hive::User, kWindowsKey, windowName, QString::fromLatin1(geometry.toBase64()));
}

}  // namespace kestrum
