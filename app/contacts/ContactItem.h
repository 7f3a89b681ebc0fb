// What a contact row shows of a roster item. The list keeps no roster of its own: names and
// addresses are read from the item whenever a row is painted or matched.
#pragma once

#include <QString>

namespace kestrum {

class ContactItem {
 public:
  virtual ~ContactItem() = default;
  virtual QString Jid() const = 0;      // full address as text
  virtual QString BareJid() const = 0;  // without the resource
  virtual QString Name() const = 0;     // roster name
  virtual QString StatusText() const { return {}; }
  virtual QString ErrorText() const { return {}; }
  virtual QString Subscription() const { return QStringLiteral("None"); }  // None/From/To/Both
};

// An item that holds its values itself: temporary rows and tests.
class ContactItemValue : public ContactItem {
 public:
  ContactItemValue(QString jid, QString name);
  QString Jid() const override { return jid_; }
  QString BareJid() const override;
  QString Name() const override { return name_; }
  QString StatusText() const override { return status_; }
  void SetName(const QString& name) { name_ = name; }
  void SetStatusText(const QString& status) { status_ = status; }

 private:
  QString jid_;
  QString name_;
  QString status_;
};

// The address without its resource ("user@host/res" gives "user@host").
QString BareOf(const QString& jid);

}  // namespace kestrum
