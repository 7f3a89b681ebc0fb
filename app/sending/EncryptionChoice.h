// The message windows' security button as the program answers it: the default encryptor, the
// "Message Encryption" picker and the question whether a refused message goes in the clear.
// Nothing here waits for the user: the windows are opened and the answers come back later.
#pragma once

#include <QIcon>

#include <functional>
#include <vector>

#include "ports/MessagePorts.h"

namespace kestrum {

class TSettings;
class WindowGeometryStore;

class EncryptionChoice final : public EncryptionPort {
 public:
  struct Parts {
    IKAPIServices* services;
    // The registered encryptors, in registration order.
    std::function<std::vector<kapi::ComPtr<IKAPIEncryptor>>()> encryptors;
    TSettings& settings;
    WindowGeometryStore* geometry = nullptr;
    // The icon set's picture for an icon ID; without it the rows have none.
    std::function<QIcon(const QString& iconId)> icon;
  };
  explicit EncryptionChoice(Parts parts);

  kapi::ComPtr<IKAPIEncryptor> DefaultEncryptor() override;
  void Pick(QWidget* parent, const QString& jid, IKAPIEncryptor* current,
            std::function<void(kapi::ComPtr<IKAPIEncryptor>)> chosen) override;
  void AskSendInsecure(QWidget* parent, std::function<void(bool sendInTheClear)> answer) override;

 private:
  QString InsecureWarning() const;

  Parts parts_;
};

}  // namespace kestrum
