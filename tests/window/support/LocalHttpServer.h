#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the banner strip's tests: it runs
// in the test's own event loop on a free port, answers each path as scripted
// (a page, an error, a redirect, silence, an endless or a huge body) and
// records what it was asked and what it sent. One request per connection.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <map>
#include <ostream>
#include <memory>

namespace quennow::testing {

struct HttpAnswer {
  int status = 200;
  QByteArray reason = "OK";
  QByteArray headers;  // extra header lines, each ending in "\r\n"
  QByteArray body;
  // Above zero: instead of `body`, this many bytes of `body`'s pattern,
  // written only as fast as the client takes them.
  qint64 streamed = 0;
  bool announceLength = true;  // a Content-Length header; else the end of the connection ends the body
  bool stall = false;          // take the request and never answer
  friend void PrintTo(const HttpAnswer& a, std::ostream* out) { *out << "HTTP " << a.status; }
};

inline HttpAnswer Page(QByteArray html, QByteArray contentType = "text/html; charset=utf-8") {
  HttpAnswer answer;
  answer.headers = "Content-Type: " + contentType + "\r\n";
  answer.body = std::move(html);
  return answer;
}

inline HttpAnswer ErrorPage(int status, QByteArray reason, QByteArray html) {
  HttpAnswer answer = Page(std::move(html));
  answer.status = status;
  answer.reason = std::move(reason);
  return answer;
}

inline HttpAnswer Redirect(const QByteArray& location) {
  HttpAnswer answer;
  answer.status = 302;
  answer.reason = "Found";
  answer.headers = "Location: " + location + "\r\n";
  answer.body = "<p>moved</p>";
  return answer;
}

inline HttpAnswer Silence() {
  HttpAnswer answer;
  answer.stall = true;
  return answer;
}

// `bytes` bytes repeating `pattern`, sent lazily.
inline HttpAnswer Stream(qint64 bytes, bool announceLength, QByteArray pattern = "<p>banner</p>") {
  HttpAnswer answer = Page(std::move(pattern));
  answer.streamed = bytes;
  answer.announceLength = announceLength;
  return answer;
}

class LocalHttpServer {
 public:
  LocalHttpServer() {
    if (!server_.listen(QHostAddress::LocalHost, 0)) ADD_FAILURE() << "cannot listen on 127.0.0.1";
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { Accept(); });
  }

  // Unscripted paths answer 404.
  void Serve(const QByteArray& path, HttpAnswer answer) { answers_[path] = std::move(answer); }

  quint16 Port() const { return server_.serverPort(); }
  QByteArray Origin() const { return "http://127.0.0.1:" + QByteArray::number(Port()); }
  QString Address(const QByteArray& path) const { return QString::fromLatin1(Origin() + path); }

  // The request targets in the order they came.
  const QList<QByteArray>& Requests() const { return requests_; }
  int Connections() const { return connections_; }
  // Connections that have ended, whoever ended them.
  int Closed() const { return closed_; }
  // Bytes of answers handed to the system so far, headers included.
  qint64 Sent() const { return sent_; }

 private:
  static constexpr qint64 kChunk = 64 * 1024;

  void Accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      ++connections_;
      auto request = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this](qint64 n) { sent_ += n; });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
        ++closed_;
        socket->deleteLater();
      });
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
        if (request->contains("\r\n\r\n")) return;  // answered already
        *request += socket->readAll();
        if (request->contains("\r\n\r\n")) Answer(*socket, *request);
      });
    }
  }

  void Answer(QTcpSocket& socket, const QByteArray& request) {
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    const QByteArray path = line.value(1);
    requests_.push_back(path);
    const auto found = answers_.find(path);
    const HttpAnswer answer = found != answers_.end() ? found->second : ErrorPage(404, "Not Found", "<p>none</p>");
    if (answer.stall) return;
    const qint64 length = answer.streamed > 0 ? answer.streamed : answer.body.size();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " " + answer.reason + "\r\n" +
                      answer.headers + "Connection: close\r\n";
    if (answer.announceLength) head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    socket.write(head + "\r\n");
    if (answer.streamed > 0) {
      Pump(socket, answer.body, answer.streamed);
    } else {
      socket.write(answer.body);
      socket.disconnectFromHost();
    }
  }

  // Keeps about one chunk queued until `total` bytes have gone.
  static void Pump(QTcpSocket& socket, const QByteArray& pattern, qint64 total) {
    QByteArray chunk;
    while (chunk.size() < kChunk) chunk += pattern;
    chunk.truncate(kChunk);
    auto left = std::make_shared<qint64>(total);
    auto refill = [&socket, chunk, left] {
      while (*left > 0 && socket.bytesToWrite() < kChunk && socket.state() == QAbstractSocket::ConnectedState) {
        const qint64 n = std::min(*left, kChunk);
        socket.write(chunk.left(n));
        *left -= n;
      }
      if (*left == 0) socket.disconnectFromHost();
    };
    QObject::connect(&socket, &QTcpSocket::bytesWritten, &socket, refill);
    refill();
  }

  std::map<QByteArray, HttpAnswer> answers_;
  QList<QByteArray> requests_;
  int connections_ = 0;
  int closed_ = 0;
  qint64 sent_ = 0;
  // Last, so that it goes first: its connections still count as they close.
  QTcpServer server_;
};

// An http address on 127.0.0.1 where nothing listens: connecting is refused
// at once. The port was free a moment ago and nothing here takes it again.
inline QString RefusingAddress() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) ADD_FAILURE() << "cannot listen on 127.0.0.1";
  const quint16 port = probe.serverPort();
  probe.close();
  return QStringLiteral("http://127.0.0.1:%1/soft/quennow/").arg(port);
}

}  // namespace quennow::testing
