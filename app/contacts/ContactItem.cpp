/*
 * Removes the resource from addresses and keeps fixed values for standalone contact rows.
 */
#include "contacts/ContactItem.h"

#include <utility>

namespace kestrum {

QString BareOf(const QString& jid) {
  // Only the first slash counts, so "a@b/c/d" gives "a@b".
  const qsizetype slash = jid.indexOf(QLatin1Char('/'));
  return slash < 0 ? jid : jid.left(slash);
}

ContactItemValue::ContactItemValue(QString jid, QString name) : jid_(std::move(jid)), name_(std::move(name)) {}

QString ContactItemValue::BareJid() const { return BareOf(jid_); }

}  // namespace kestrum
