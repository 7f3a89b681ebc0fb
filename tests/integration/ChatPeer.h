// The slixmpp peer (peers/chat_peer.py) as a process: logs in on 127.0.0.1:port with the test
// CA, says "ready", sends text to to, echoes what it gets and writes "got FROM BODY" lines.
#pragma once

#include <string>

#include "CliRunner.h"

namespace conntest {

class ChatPeer : public ProcessRunner {
 public:
  ChatPeer(const std::string& jid, const std::string& password, const std::string& port, const std::string& to,
           const std::string& text) {
    Launch(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(KESTRUM_PEERS_DIR "/chat_peer.py"), QString::fromStdString(jid),
         QString::fromStdString(password), QStringLiteral("127.0.0.1"), QString::fromStdString(port),
         QString::fromStdString(ServersDir() + "/ca/ca.pem"), QString::fromStdString(to), QString::fromStdString(text)},
        QProcessEnvironment::systemEnvironment());
  }
};

}  // namespace conntest
