// Where the test servers started by the integration fixtures are, and their ports.
#pragma once

#include <QFile>
#include <QString>

namespace kestrum::test {

inline QString ServersDir() { return qEnvironmentVariable("KESTRUM_SERVERS_DIR"); }

// A KEY=VALUE line of the servers' .env files; empty when none has the key.
inline QString Setting(const QString& key) {
  for (const char* file :
       {"ejabberd.env", "prosody.env", "ejabberd-default.env", "prosody-default.env", "proxies.env"}) {
    QFile env(ServersDir() + QLatin1Char('/') + QLatin1String(file));
    if (!env.open(QIODevice::ReadOnly)) continue;
    while (!env.atEnd()) {
      const QString line = QString::fromUtf8(env.readLine()).trimmed();
      if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1);
    }
  }
  return {};
}

}  // namespace kestrum::test
