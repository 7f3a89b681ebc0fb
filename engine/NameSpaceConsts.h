// Protocol namespaces and other fixed texts of the engine.
#pragma once

namespace stanzer {

// The namespace of the client's stanzas; XMLNS_STREAM below is the namespace of the stream element
// itself, not of its stanzas.
inline constexpr char16_t XMLNS_CLIENT[] = u"jabber:client";
inline constexpr char16_t XMLNS_STREAM[] = u"http://etherx.jabber.org/streams";
inline constexpr char16_t XMLNS_AUTH[] = u"jabber:iq:auth";
inline constexpr char16_t XMLNS_ROSTER[] = u"jabber:iq:roster";
inline constexpr char16_t XMLNS_AGENTS[] = u"jabber:iq:agents";
inline constexpr char16_t XMLNS_REGISTER[] = u"jabber:iq:register";
inline constexpr char16_t XMLNS_SEARCH[] = u"jabber:iq:search";
inline constexpr char16_t XMLNS_GATEWAY[] = u"jabber:iq:gateway";
inline constexpr char16_t XMLNS_XEVENT[] = u"jabber:x:event";
inline constexpr char16_t XMLNS_XOOB[] = u"jabber:x:oob";
inline constexpr char16_t XMLNS_XHTMLIM[] = u"http://jabber.org/protocol/xhtml-im";
inline constexpr char16_t XMLNS_XHTML[] = u"http://www.w3.org/1999/xhtml";

// Identifiers of connect steps: the roster step passes STEP_ID_ROSTER to ConnectStepBase, so each
// step is known by one of these texts.
inline constexpr char16_t STEP_ID_AUTH[] = u"Kestrum.Jabber.Auth";
inline constexpr char16_t STEP_ID_SERVICES[] = u"Kestrum.Jabber.Services";
inline constexpr char16_t STEP_ID_ROSTER[] = u"Kestrum.Jabber.Roster";

}  // namespace stanzer
