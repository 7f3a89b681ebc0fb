// A local HTTP server for the directory downloads: every request gets one fixed response.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace kestrum::test {

// Answers every request, then closes.
class TinyHttpServer {
 public:
  TinyHttpServer(int status, QByteArray body) : status_(status), body_(std::move(body)) {
    // listen picks any free local port; EXPECT records a failure but the object is still built.
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      // Takes every connection waiting at once, since one signal can stand for several.
      while (auto* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          // Bytes are gathered until the blank line that ends the headers; any request body is not
          // read.
          request_ += socket->readAll();
          if (!request_.contains("\r\n\r\n")) return;
          ++requests_;
          // The reply has status line reason "X", an exact Content-Length and Connection: close,
          // then the host connection is closed.
          socket->write("HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Type: text/xml\r\nContent-Length: " +
                        QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
          socket->disconnectFromHost();
        });
        // Each socket deletes itself once disconnected.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QString Url(const QString& path = QStringLiteral("/servers.xml")) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
  }
  // Counts requests whose headers were complete and that were answered.
  int Requests() const { return requests_; }

 private:
  QTcpServer server_;
  int status_;
  QByteArray body_;
  QByteArray request_;
  int requests_ = 0;
};

}  // namespace kestrum::test
