// The host with both component libraries loaded, and a scripted connection in the QXmpp
// manner: server text goes in through DebugData, the client's text and notifications are
// recorded.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kestrum_TLB.h"
#include "kapi/Properties.h"

namespace enginetest {

using kapi::BStr;
using kapi::ComPtr;

IKAPIServices* Services();

// Creates an object by ID through the host's registry and asks for I.
template <class I>
ComPtr<I> Create(const char16_t* id) {
  ComPtr<IUnknown> object;
  BStr name(id);
  kapi::Check(Services()->CreateInstance(name.Get(), object.Out()));
  return object.As<I>();
}

std::string U8(std::u16string_view s);
ComPtr<IJID> MakeJID(const std::string& text);
// Parses a complete stanza with the XML library.
ComPtr<IXMLElement> ParseXML(const std::string& text);
// Delivers what is posted to the owner thread (the connection's events).
void ProcessEvents();
// Warnings the engine wrote since the last call.
std::vector<std::string> TakeWarnings();

// Records every notification as one line of text.
class Recorder : public kapi::Object<IJCStatusNotifier, IJCErrorNotifier, IJCTextNotifier, IJCMessageNotifier,
                                     IJCPresenceNotifier, IJCIQNotifier, IJCRosterNotifier> {
 public:
  std::vector<std::string> events;
  std::vector<std::string> sent;
  std::vector<std::string> received;
  std::vector<ComPtr<IJabberMessage>> messages;
  std::vector<ComPtr<IJabberPresence>> presences;
  std::vector<ComPtr<IJabberInfoQuery>> queries;
  std::vector<ComPtr<IJabberRosterItem>> rosterItems;

  HRESULT OnConnectStepStatus(BSTR id, JCStatus status) override;
  HRESULT OnConnectStepStart(BSTR id) override;
  HRESULT OnConnectProcedureStart() override;
  HRESULT OnConnectProcedureComplete() override;
  HRESULT OnConnect() override;
  HRESULT OnDisconnect() override;
  HRESULT OnError(JCStatus statusCode) override;
  HRESULT OnText(BSTR text, std::int32_t direction) override;
  HRESULT OnMessage(IJabberMessage* message) override;
  HRESULT OnPresence(IJabberPresence* presence) override;
  HRESULT OnInfoQuery(IJabberInfoQuery* infoQuery) override;
  HRESULT OnRosterItem(IJabberRosterItem* item) override;
};

class ScriptedConnection : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Server text, handled as a received chunk.
  void Receive(const std::string& text);
  // Sent text since the last call.
  std::vector<std::string> TakeSent();

  ComPtr<IStanzer> client;
  ComPtr<Recorder> recorder;
};

}  // namespace enginetest
