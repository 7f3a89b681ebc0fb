/*
 * Generates repeatable XMPP text for the XML benchmarks: a stream of mixed stanzas, one large
 * message, and two ways to cut text into pieces as reads might deliver it. Fixed seeds give the
 * same text on every run. Sentence draws from kWords for both generators. Either cutter returns
 * pieces that join back into the input.
 */
#include "StanzaStream.h"

#include <random>

namespace xmlbench {

namespace {

// Holds escaped references and multi-byte UTF-8 words, so the text contains both entities and
// non-ASCII sequences.
const char* const kWords[] = {"hello", "are",   "you",  "coming", "tonight", "the",   "meeting", "moved",
                              "to",    "room",  "4",    "&amp;",  "bring",   "Grüße", "café",    "&lt;3",
                              "see",   "later", "okay", "thanks", "über",    "plan",  "😀",       "done"};

// Words are joined by single spaces with none trailing; zero words gives an empty string.
std::string Sentence(std::mt19937& rng, int words) {
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
  std::string s;
  for (int i = 0; i < words; ++i) {
    if (i) s += ' ';
    s += kWords[pick(rng)];
  }
  return s;
}

}  // namespace

// kind 0–4 makes a chat message (half the stanzas), 5–7 a presence, and 8–9 a roster result with
// eight items. Each stanza ends in a newline. The loop stops once the size is reached, so the
// output overshoots by up to one stanza.
std::string MakeStanzaStream(std::size_t bytes) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> kind(0, 9), words(3, 25), n(1, 20);
  std::string out;
  int id = 0;
  while (out.size() < bytes) {
    const std::string jid = "user" + std::to_string(n(rng)) + "@example.org";
    const int k = kind(rng);
    ++id;
    if (k < 5) {
      const std::string text = Sentence(rng, words(rng));
      out += "<message from='" + jid + "/Home' to='me@example.org/Kestrum' type='chat' id='m" + std::to_string(id) +
             "'><body>" + text +
             "</body><html xmlns='http://jabber.org/protocol/xhtml-im'><body "
             "xmlns='http://www.w3.org/1999/xhtml'><p style='font-weight:bold'>" +
             text + "</p></body></html><x xmlns='jabber:x:event'><composing/></x></message>";
    } else if (k < 8) {
      out += "<presence from='" + jid + "/Work' to='me@example.org'><show>away</show><status>" + Sentence(rng, 4) +
             "</status><priority>5</priority></presence>";
    } else {
      out += "<iq type='result' id='r" + std::to_string(id) +
             "' to='me@example.org/Kestrum'>"
             "<query xmlns='jabber:iq:roster'>";
      for (int i = 0; i < 8; ++i)
        out += "<item jid='c" + std::to_string(i) + "@example.net' name='Contact " + std::to_string(i) +
               "' subscription='both'><group>Friends</group></item>";
      out += "</query></iq>";
    }
    out += '\n';
  }
  return out;
}

// The plain and XHTML parts each reach at least half the requested size, and the wrapper adds
// more.
std::string MakeLargeMessage(std::size_t bytes) {
  std::mt19937 rng(7);
  std::string plain, xhtml;
  while (plain.size() < bytes / 2) plain += Sentence(rng, 12) + "\n";
  while (xhtml.size() < bytes / 2) xhtml += "<p>" + Sentence(rng, 12) + "<br/><b>" + Sentence(rng, 2) + "</b></p>";
  return "<message from='big@example.org/x' to='me@example.org' type='normal' id='big'><body>" + plain +
         "</body><html xmlns='http://jabber.org/protocol/xhtml-im'><body xmlns='http://www.w3.org/1999/xhtml'>" +
         xhtml + "</body></html></message>";
}

std::vector<std::string> CutAfterTags(const std::string& text, std::size_t size) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    // The search starts at start + size − 1, so every piece but the last is at least size bytes
    // and ends just after a '>'.
    std::size_t end = text.find('>', start + size - 1);
    end = end == std::string::npos ? text.size() : end + 1;
    pieces.push_back(text.substr(start, end - start));
    start = end;
  }
  return pieces;
}

std::vector<std::string> CutOutsideMarkup(const std::string& text, std::size_t size) {
  // safe[i]: a cut before position i falls outside tags and references (and not inside a
  // UTF-8 sequence).
  std::vector<bool> safe(text.size() + 1, true);
  bool inTag = false, inRef = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') inTag = true;
    if (c == '&') inRef = true;
    // A '<' is itself a safe cut, but anything after it up to and including '>' is not. The same
    // holds from '&' to ';'. UTF-8 continuation bytes (10xxxxxx) are never safe.
    safe[i] = safe[i] && !(inTag && c != '<') && !(inRef && c != '&') && (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (c == '>') inTag = false;
    if (c == ';') inRef = false;
  }
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(text.size(), start + size);
    while (end < text.size() && !safe[end]) ++end;
    pieces.push_back(text.substr(start, end - start));
    start = end;
  }
  return pieces;
}

}  // namespace xmlbench
