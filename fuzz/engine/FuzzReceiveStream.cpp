// Feeds the input to a fresh connection in reads cut at random places chosen by its first byte,
// then a valid message, enough plain text to pass the stanza size limit from any state, and the
// message again. Whatever the input was, the message must have been delivered or the stream
// must have been ended with an error; anything else (a deaf connection, an unexpected failure
// inside the routing, a sanitizer finding) aborts.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "Client.h"
#include "InstanceCreators.h"
#include "XML.h"
#include "XMLParser.h"
#include "plugins/KAPIServices.h"

namespace {

constexpr std::int32_t kMaxStanzaSize = 2048;
constexpr char16_t kMarkerID[] = u"after-the-noise";
constexpr char16_t kMarker[] = u"<message id='after-the-noise'><body>m</body></message>";

// The XML objects, made here rather than by a loaded library.
class XMLFactory final : public kapi::Object<IKAPIClassFactory> {
 public:
  HRESULT CreateInstance(BSTR id, IUnknown** result) override {
    *result = nullptr;
    const auto name = kapi::View(id);
    kapi::ComPtr<IUnknown> object;
    if (name == u"Kestrum.XML.XMLElement") object = kapi::Make<kxml::TXMLElement>()->Unknown();
    if (name == u"Kestrum.XML.XMLElementList") object = kapi::Make<kxml::TXMLElementList>()->Unknown();
    if (name == u"Kestrum.XML.XMLParser") object = kapi::Make<kxml::TXMLParser2>()->Unknown();
    *result = object.Detach();
    return S_OK;
  }
};

class Watcher final : public kapi::Object<IJCMessageNotifier, IJCErrorNotifier, IJCTextNotifier> {
 public:
  HRESULT OnMessage(IJabberMessage* message) override {
    kapi::BStr id;
    if (watching && SUCCEEDED(message->get_PacketID(id.Out())) && id.View() == kMarkerID) markerDelivered = true;
    return S_OK;
  }
  HRESULT OnError(JCStatus) override {
    errorReported = true;
    return S_OK;
  }
  HRESULT OnText(BSTR text, std::int32_t direction) override {
    if (direction == 1 && kapi::View(text).ends_with(u"</stream:stream>")) streamClosed = true;
    return S_OK;
  }
  bool watching = false;
  bool markerDelivered = false;
  bool errorReported = false;
  bool streamClosed = false;
};

// Expected messages are the reports of a failed stanza and of a stream ended by the server's
// text; any other warning means that the routing itself failed.
void CheckMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (std::string_view(context.category ? context.category : "") == "kestrum.stanzer.handler") return;
  if (text.startsWith(QLatin1String("Stanzer: connection failed: "))) return;
  std::fprintf(stderr, "unexpected message: %s\n", text.toUtf8().constData());
  std::abort();
}

void Feed(stanzer::TStanzer& client, std::u16string text) {
  kapi::BStr data(text);
  if (FAILED(client.DebugData(data.Get()))) std::abort();
  QCoreApplication::sendPostedEvents();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QTemporaryDir home;  // the services object keeps a client ID in the user's settings
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  static QCoreApplication app(*argc, *argv);
  static auto services = kapi::Make<kestrum::TKAPIServices>();
  kapi::Check(services->RegisterClassFactory(kapi::Make<XMLFactory>().Get()));
  stanzer::SetServices(services.Get());
  qInstallMessageHandler(CheckMessage);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::mt19937 rng(data[0]);
  const std::string_view noise(reinterpret_cast<const char*>(data) + 1, size - 1);

  auto client = kapi::Make<stanzer::TStanzer>();
  kapi::Check(client->put_MaxStanzaSize(kMaxStanzaSize));
  kapi::Check(client->put_MaxStanzaDepth(16));
  kapi::Check(client->put_MaxAttributeSize(256));
  auto watcher = kapi::Make<Watcher>();
  kapi::Check(client->RegisterNotifier(watcher->Unknown()));

  std::size_t start = 0;
  while (start < noise.size()) {
    const std::size_t length = 1 + rng() % 64;
    // Bytes of one character may be cut apart, as the decoder of a read would never do; they
    // then read as replacement characters, which is noise all the same.
    Feed(*client, kapi::Utf8ToUtf16(noise.substr(start, length)));
    start += length;
  }
  watcher->watching = true;
  Feed(*client, kMarker);
  // Plain text is at home in every state of the stream; past the size limit it ends any element,
  // comment or tag that the noise left open.
  Feed(*client, std::u16string(kMaxStanzaSize + 1, u'x'));
  Feed(*client, kMarker);

  const bool ended = watcher->errorReported && watcher->streamClosed;
  if (!watcher->markerDelivered && !ended) {
    std::fprintf(stderr, "the message after the noise was lost and the stream was not ended\n");
    std::abort();
  }
  kapi::Check(client->RemoveNotifier(watcher->Unknown()));
  return 0;
}
