// "Add New Contact": the gateway (plain Jabber or a service of the server that offers one), the
// contact's ID, its group and the text of the subscription request. Opened without blocking;
// addRequested when "Add" is pressed.
#pragma once

#include <QStringList>

#include <utility>
#include <vector>

#include "widgets/TLocalForm.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrum {

class TIconSetManager;

class TAddContactForm final : public TLocalForm {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "TAddContactForm";
  static constexpr int kJabberImage = 33;

  // gateways: JID and subtype of each service with a gateway.
  TAddContactForm(const std::vector<std::pair<QString, QString>>& gateways, const QStringList& groups,
                  const TIconSetManager* icons, QWidget* parent = nullptr);

  QComboBox* GatewayBox() const { return gateways_; }
  QLineEdit* IdEdit() const { return id_; }
  QComboBox* GroupBox() const { return groups_; }
  QPlainTextEdit* ReasonEdit() const { return reason_; }
  QPushButton* AddButton() const { return add_; }

 signals:
  // gatewayServer is empty for a plain Jabber contact.
  void addRequested(const QString& id, const QString& gatewayServer, const QString& group, const QString& reason);

 private:
  QComboBox* gateways_;
  QLineEdit* id_;
  QComboBox* groups_;
  QPlainTextEdit* reason_;
  QPushButton* add_;
};

}  // namespace kestrum
