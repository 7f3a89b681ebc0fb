/*
 * Tests TSettings, which reads and writes the user's Config.xml, with remote and local sections
 * under a settings root. It also covers colours, status messages, profiles, the autostart entry,
 * machine-hive options and the country list. The fixture points a Locations record at folders
 * inside an isolated home. LoadConfig writes a Config.xml from remote and local fragments, and
 * LoadFresh builds a new TSettings and calls Load, so every check reads the file anew rather than
 * reusing an object. Load falls back to DefaultConfig.xml and then to built-in defaults, and sets
 * aside a copy of a file it cannot parse.
 */
#include "core/Settings.h"

#include "core/HiveAccess.h"
#include "core/Paths.h"

#include "support/IsolatedHome.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kestrum;

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    where_.appName = "Kestrum";
    where_.dataDir = home_.MakeDir("data/Kestrum");
    where_.programDir = home_.MakeDir("program");
    where_.autostartEntry = home_.Path("config/autostart/kestrum.desktop");
    // The space in the program path is there so the autostart test can check that the Exec line
    // quotes the path.
    where_.programFile = "/opt/kestrum bin/kestrum";
  }

  // Loads a Config.xml made of the given remote and local contents.
  std::unique_ptr<TSettings> LoadConfig(const QString& remote, const QString& local = {}) {
    WriteConfig("<settings><remote>" + remote + "</remote><local>" + local + "</local></settings>");
    return LoadFresh();
  }
  void WriteConfig(const QString& text) { home_.WriteFile("data/Kestrum/Config.xml", text.toUtf8()); }
  std::unique_ptr<TSettings> LoadFresh() {
    auto settings = std::make_unique<TSettings>(where_);
    settings->Load();
    return settings;
  }
  // Reads the saved file as text, so tests can check what was written and not only what reloads.
  QString ConfigText() const { return QString::fromUtf8(kestrum::test::ReadAll(where_.dataDir + "/Config.xml")); }

  kestrum::test::IsolatedHome home_;
  TSettings::Locations where_;
};

// Splits the name at the first @ into username and server, as a JID is split. A name with no @
// gives an empty server.
std::shared_ptr<TProfile> MakeProfile(const QString& name, const QString& password, bool save, bool ssl) {
  auto profile = std::make_shared<TProfile>();
  profile->name = name;
  profile->username = name.section('@', 0, 0);
  profile->server = name.section('@', 1);
  profile->password = password;
  profile->savePassword = save;
  profile->useSSL = ssl;
  return profile;
}

// Sets a non-default value on members from every section, saves, and checks that a fresh load
// gives them back. The booleans left false are checked as well, so a true written under the wrong
// element would show.
TEST_F(SettingsTest, SaveAndLoadRoundTripEverySection) {
  TSettings out(where_);
  out.autoUpdateSetting = 3;
  out.autoUpdateLocation = "updates.example.org/kestrum/version.xml";
  out.contactTooltip = out.closeMinimizes = out.autoConnect = out.enterSendsChat = out.popupMsg = true;
  out.chatToFront = out.forceMsgStyle = out.forceDiscreet = out.autoAcceptSub = out.XAScreenSaver = true;
  out.logMessages = out.displayEmoticons = out.popupAllEvents = out.hideOfflineContacts = true;
  out.receivePlainTextOnly = out.enablePopupWindowAnimation = out.autoClosePopup = true;
  out.incomingFilePath = "/home/user/Downloads";
  out.fileTransPort = 8010;
  out.trayAlertTime = 7;
  out.autoAwayTime = 4;
  out.autoXATime = 30;
  out.defaultEvent = "Kestrum.ChatMsg";
  out.priority = -1;
  out.popupTrans = 200;
  out.contactListTrans = 180;
  out.popupWindowAnimation = 2;
  out.defaultEncryption = "Kestrum.Encryptor.Test";
  // The font fields are face, colour, size, bold, italic and underline, in the order the
  // comparisons below read them.
  out.contactListFont = {"DejaVu Sans", QColor(1, 2, 3), 9, true, false, true};
  out.defMsgFont = {"Serif", QColor(0xff, 0x80, 0), 12, false, true, false};
  out.lastMsgFont = {"Mono", QColor(0, 0, 0xfe), 14, true, true, true};
  out.colours = {{"Background", QColor(0xd4, 0xd0, 0xc8)}, {"Contact Online", QColor(0, 0x80, 0)}};
  out.ignoreList = {{"spam@example.org", "Spammer"}, {"bot@example.net", ""}};
  out.bookmarks = {{"room@conference.example.org", "Our room"}};
  // The status message fields are isDefault, statusType, name and text.
  TStatusMsg lunch{true, 3, "Lunch", "Out for lunch"};
  out.AddStatusMsg(lunch);
  // The ampersand and angle brackets must be escaped on save and restored on load.
  out.AddStatusMsg({false, 5, "Busy", "Working & busy <really>"});
  out.popupWindowEvents = {"Kestrum.ChatMsg", "Kestrum.Message"};
  out.sysListHeight = 99;
  out.emoticonScheme = "Classic";
  // The first profile keeps its password and the second does not, so only one password element
  // should appear in the file.
  auto first = MakeProfile("alice@example.org", "s3cret pässword", true, true);
  auto second = MakeProfile("bob@example.net", "not kept", false, false);
  first->loginMethod = TLoginMethod::Legacy;
  first->allowPlainInClear = true;
  second->loginMethod = TLoginMethod::Modern;
  first->host = "xmpp.example.org";
  first->port = 5999;
  out.profiles = {first, second};
  // currentProfile shares ownership with an entry in profiles; after a load it must point at that
  // same entry.
  out.currentProfile = first;
  out.resourceHistory = {"Home", "Work"};
  out.defaultResource = "Work";
  out.sounds = {{"Kestrum.Sound.MessageIn", "/usr/share/sounds/in.wav"}};
  out.hotKeys = {{"Kestrum.NextEvent", "Ctrl+Shift+E"}};
  out.defaultIconSet = "Crystal";
  out.iconSets = {{"Crystal", {"a@example.org", "b@example.org"}}, {"Plain", {}}};
  out.IPDetectMode = 2;
  out.IPAddress = "192.0.2.10";
  out.useProxy = true;
  out.proxyType = 1;
  out.proxyServer = "proxy.example.org";
  out.proxyPort = 1080;
  out.proxyUser = "proxyuser";
  out.proxyPassword = "proxypass";
  out.permConnection = out.SSL = true;
  out.Save();

  const auto in = LoadFresh();
  EXPECT_EQ(in->autoUpdateSetting, 3);
  EXPECT_EQ(in->autoUpdateLocation, out.autoUpdateLocation);
  EXPECT_TRUE(in->contactTooltip && in->closeMinimizes && in->autoConnect && in->enterSendsChat && in->popupMsg);
  EXPECT_TRUE(in->chatToFront && in->forceMsgStyle && in->forceDiscreet && in->autoAcceptSub && in->XAScreenSaver);
  EXPECT_TRUE(in->logMessages && in->displayEmoticons && in->popupAllEvents && in->hideOfflineContacts);
  EXPECT_TRUE(in->receivePlainTextOnly && in->enablePopupWindowAnimation && in->autoClosePopup);
  EXPECT_FALSE(in->showDebugWin || in->alwaysOnTop || in->enterSendsMsg || in->popupChat || in->msgToFront);
  EXPECT_FALSE(in->appendUserName || in->forceChat || in->showBubbleHints || in->autoHide || in->enableHints);
  EXPECT_FALSE(in->autoAway || in->autoXA || in->startMinimized || in->autoReconnect || in->enableDocking);
  EXPECT_FALSE(in->sendPlainTextOnly);
  EXPECT_EQ(in->incomingFilePath, out.incomingFilePath);
  EXPECT_EQ(in->fileTransPort, 8010);
  EXPECT_EQ(in->trayAlertTime, 7);
  EXPECT_EQ(in->autoAwayTime, 4);
  EXPECT_EQ(in->autoXATime, 30);
  EXPECT_EQ(in->defaultEvent, "Kestrum.ChatMsg");
  EXPECT_EQ(in->priority, -1);
  EXPECT_EQ(in->popupTrans, 200);
  EXPECT_EQ(in->contactListTrans, 180);
  EXPECT_EQ(in->popupWindowAnimation, 2);
  EXPECT_EQ(in->defaultEncryption, out.defaultEncryption);
  // Pairs of pointers let one loop compare the fields of all three fonts.
  for (auto [read, written] :
       {std::pair{&in->contactListFont, &out.contactListFont}, std::pair{&in->defMsgFont, &out.defMsgFont},
        std::pair{&in->lastMsgFont, &out.lastMsgFont}}) {
    EXPECT_EQ(read->face, written->face);
    EXPECT_EQ(read->color, written->color) << written->face.toStdString();
    EXPECT_EQ(read->size, written->size);
    EXPECT_EQ(read->bold, written->bold);
    EXPECT_EQ(read->italic, written->italic);
    EXPECT_EQ(read->underline, written->underline);
  }
  EXPECT_EQ(in->colours, out.colours);
  // Both ignore-list entries come back in order, including the one with an empty name.
  ASSERT_EQ(in->ignoreList.size(), 2u);
  EXPECT_EQ(in->ignoreList[1].jid, "bot@example.net");
  EXPECT_EQ(in->ignoreList[0].name, "Spammer");
  ASSERT_EQ(in->bookmarks.size(), 1u);
  EXPECT_EQ(in->bookmarks[0].name, "Our room");
  ASSERT_EQ(in->statusMsgs.size(), 2u);
  EXPECT_TRUE(in->statusMsgs[0]->isDefault);
  EXPECT_EQ(in->statusMsgs[0]->statusType, 3);
  EXPECT_EQ(in->statusMsgs[0]->name, "Lunch");
  EXPECT_EQ(in->statusMsgs[0]->text, "Out for lunch");
  EXPECT_FALSE(in->statusMsgs[1]->isDefault);
  EXPECT_EQ(in->statusMsgs[1]->text, "Working & busy <really>");
  EXPECT_EQ(in->popupWindowEvents, out.popupWindowEvents);
  EXPECT_EQ(in->sysListHeight, 99);
  EXPECT_EQ(in->emoticonScheme, "Classic");
  ASSERT_EQ(in->profiles.size(), 2u);
  // This compares shared pointers, so the current profile must be the very object in the list, not
  // an equal copy.
  EXPECT_EQ(in->currentProfile, in->profiles[0]);
  EXPECT_EQ(in->profiles[0]->name, "alice@example.org");
  EXPECT_EQ(in->profiles[0]->username, "alice");
  EXPECT_EQ(in->profiles[0]->server, "example.org");
  EXPECT_EQ(in->profiles[0]->password, QString::fromUtf8("s3cret pässword"));
  EXPECT_TRUE(in->profiles[0]->savePassword);
  EXPECT_TRUE(in->profiles[0]->useSSL);
  EXPECT_EQ(in->profiles[0]->loginMethod, TLoginMethod::Legacy);
  EXPECT_TRUE(in->profiles[0]->allowPlainInClear);
  EXPECT_EQ(in->profiles[1]->loginMethod, TLoginMethod::Modern);
  EXPECT_FALSE(in->profiles[1]->allowPlainInClear);
  EXPECT_EQ(in->profiles[0]->host, "xmpp.example.org");
  EXPECT_EQ(in->profiles[0]->port, 5999);
  // Host and port were never set on the second profile, so they come back empty and zero.
  EXPECT_EQ(in->profiles[1]->host, "");
  EXPECT_EQ(in->profiles[1]->port, 0);
  // The unsaved password is not written at all, so it reads back empty.
  EXPECT_EQ(in->profiles[1]->password, "");
  EXPECT_FALSE(in->profiles[1]->savePassword);
  EXPECT_FALSE(in->profiles[1]->useSSL);
  EXPECT_EQ(in->resourceHistory, QStringList({"Home", "Work"}));
  EXPECT_EQ(in->defaultResource, "Work");
  ASSERT_EQ(in->sounds.size(), 1u);
  EXPECT_EQ(in->sounds[0].id, "Kestrum.Sound.MessageIn");
  EXPECT_EQ(in->sounds[0].value, "/usr/share/sounds/in.wav");
  ASSERT_EQ(in->hotKeys.size(), 1u);
  EXPECT_EQ(in->hotKeys[0].value, "Ctrl+Shift+E");
  EXPECT_EQ(in->defaultIconSet, "Crystal");
  ASSERT_EQ(in->iconSets.size(), 2u);
  EXPECT_EQ(in->iconSets[0].jids, QStringList({"a@example.org", "b@example.org"}));
  EXPECT_EQ(in->iconSets[1].name, "Plain");
  EXPECT_EQ(in->IPDetectMode, 2);
  EXPECT_EQ(in->IPAddress, "192.0.2.10");
  EXPECT_TRUE(in->useProxy);
  EXPECT_EQ(in->proxyType, 1);
  EXPECT_EQ(in->proxyServer, "proxy.example.org");
  EXPECT_EQ(in->proxyPort, 1080);
  EXPECT_EQ(in->proxyUser, "proxyuser");
  EXPECT_EQ(in->proxyPassword, "proxypass");
  EXPECT_TRUE(in->permConnection && in->SSL);

  // The stored password is enciphered, and only a saved one is written at all.
  const QString text = ConfigText();
  EXPECT_FALSE(text.contains("s3cret"));
  EXPECT_FALSE(text.contains("not kept"));
  EXPECT_FALSE(text.contains("proxypass"));
  // The proxy password's element has a different name, so this counts only the saved profile's
  // password element.
  EXPECT_EQ(text.count("<password>"), 1);
  EXPECT_EQ(text.count("current=\"true\""), 1);
  // The file starts with a UTF-8 XML declaration and uses CRLF line ends and two-space
  // indentation.
  EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<settings>\r\n  <remote>\r\n"));

  // A second save of what was read gives the same file.
  in->Save();
  // Byte-for-byte equality shows that enciphering gives the same text each time and that no value
  // drifts over a round trip.
  EXPECT_EQ(ConfigText(), text);
}

// Load accepts a proxy password stored in the clear. Save then writes it enciphered, and a reload
// deciphers it back to the same text.
TEST_F(SettingsTest, ProxyPasswordInTheClearFromOlderFilesIsStillRead) {
  const auto s = LoadConfig("", "<proxyPassword>old clear</proxyPassword>");
  EXPECT_EQ(s->proxyPassword, "old clear");
  s->Save();
  EXPECT_FALSE(ConfigText().contains("old clear"));
  EXPECT_EQ(LoadFresh()->proxyPassword, "old clear");
}

// A boolean is true whenever its element is present, whatever the content, so
// <autoConnect>false</autoConnect> reads as true. A false value is saved by leaving the element
// out.
TEST_F(SettingsTest, BooleansAreReadByPresence) {
  const auto s = LoadConfig("<autoConnect>false</autoConnect><alwaysOnTop/>");
  EXPECT_TRUE(s->autoConnect);
  EXPECT_TRUE(s->alwaysOnTop);
  EXPECT_FALSE(s->autoReconnect);
  s->autoConnect = false;
  s->Save();
  EXPECT_FALSE(ConfigText().contains("autoConnect"));
  EXPECT_FALSE(LoadFresh()->autoConnect);
}

TEST_F(SettingsTest, ColourRules) {
  struct Case {
    const char* stored;
    QColor expected;
  };
  // Colours read as # and hex pairs, and the first character is skipped whatever it is. A short
  // last pair reads as its single digit, and missing pairs read as zero. For example, #123 gives
  // the pairs 12 and 3 and no third, so red 0x12, green 3 and blue 0.
  const Case cases[] = {{"", QColor(0, 0, 0)},
                        {"#", QColor(0, 0, 0)},
                        {"#0a0b0c", QColor(10, 11, 12)},
                        {"#FFfF00", QColor(255, 255, 0)},
                        {"x123456", QColor(0x12, 0x34, 0x56)},
                        {"#123", QColor(0x12, 0x03, 0)}};
  for (const Case& c : cases) EXPECT_EQ(TSettings::TextToColour(c.stored), c.expected) << c.stored;
  // Colours are written back as # and six lower-case hex digits.
  EXPECT_EQ(TSettings::ColourToText(QColor(10, 0xab, 255)), "#0aabff");

  const auto s =
      LoadConfig("<colours><colour name=\"Background\">#</colour><colour name=\"Mine\">#102030</colour></colours>");
  EXPECT_EQ(s->GetColour("Background"), QColor(0, 0, 0));
  EXPECT_EQ(s->GetColour("Mine"), QColor(0x10, 0x20, 0x30));
  EXPECT_EQ(s->GetColour("Contact Online"), QColor(0, 0, 0));  // not stored: black, no defaults
  // SetColour replaces an entry with the same name and appends a new one, so the two stored
  // colours become three.
  s->SetColour("Mine", QColor(1, 2, 3));
  s->SetColour("New", QColor(4, 5, 6));
  EXPECT_EQ(s->GetColour("Mine"), QColor(1, 2, 3));
  EXPECT_EQ(s->colours.size(), 3);
}

// The five default colours are used only when the file has no colours section. The other sections
// in the same file still load normally.
TEST_F(SettingsTest, MissingColoursGiveTheDefaultsAndTheRestIsStillRead) {
  const auto s = LoadConfig(
      "<ignoreList><item jid=\"x@y\" name=\"X\"/></ignoreList>"
      "<bookmarks><item jid=\"r@c\" name=\"R\"/></bookmarks><priority>3</priority>");
  const QList<QPair<QString, QColor>> expected = {{"Background", QColor(0xd4, 0xd0, 0xc8)},
                                                  {"Contact Online", QColor(0, 0x80, 0)},
                                                  {"Contact Offline", QColor(0xff, 0, 0)},
                                                  {"Group Online", QColor(0, 0x80, 0)},
                                                  {"Group Offline", QColor(0x80, 0, 0)}};
  EXPECT_EQ(s->colours, expected);
  ASSERT_EQ(s->ignoreList.size(), 1u);
  EXPECT_EQ(s->ignoreList[0].jid, "x@y");
  ASSERT_EQ(s->bookmarks.size(), 1u);
  EXPECT_EQ(s->bookmarks[0].name, "R");
  EXPECT_EQ(s->priority, 3);
}

// Line breaks are removed from the item text and its ends are trimmed, so the first item's text
// becomes Gonefishing. The <default/> child marks a message as default. Both items load even
// though they share a name and type, and only the marked one is default.
TEST_F(SettingsTest, StatusMessageTextWithLineBreaksReadsAsOneTrimmedLine) {
  const auto s = LoadConfig(
      "<statusMsgs><item name=\"Away\" type=\"3\">  Gone\r\nfishing\n  <default/></item>"
      "<item name=\"Away\" type=\"3\">Second</item></statusMsgs>");
  ASSERT_EQ(s->statusMsgs.size(), 2u);
  EXPECT_EQ(s->statusMsgs[0]->text, "Gonefishing");
  EXPECT_TRUE(s->statusMsgs[0]->isDefault);
  EXPECT_FALSE(s->statusMsgs[1]->isDefault);
}

// AddStatusMsg returns a pointer to the stored message, and the lookups below compare by that
// address.
TEST_F(SettingsTest, StatusMessageLookups) {
  TSettings s(where_);
  TStatusMsg* a = s.AddStatusMsg({true, 3, "Lunch", "At lunch"});
  TStatusMsg* b = s.AddStatusMsg({false, 3, "Meeting", "In a meeting"});
  TStatusMsg* c = s.AddStatusMsg({true, 5, "Busy", "Busy"});
  s.AddStatusMsg({false, 3, "Lunch", "Later lunch"});

  // At first a is the only type-3 default. SetDefaultStatusMsg(b) clears a's flag and sets b's,
  // while c, of type 5, stays untouched.
  EXPECT_EQ(s.FindDefaultStatusMsg(3), a);
  s.SetDefaultStatusMsg(b);
  EXPECT_FALSE(a->isDefault);
  EXPECT_TRUE(c->isDefault);  // other types keep theirs
  EXPECT_EQ(s.FindDefaultStatusMsg(3), b);
  EXPECT_EQ(s.FindDefaultStatusMsg(4), nullptr);

  // The text getters leave the output argument alone when nothing matches, so the test primes it
  // first.
  QString text = "unchanged";
  s.GetDefaultStatusText(4, text);
  EXPECT_EQ(text, "unchanged");
  s.GetDefaultStatusText(3, text);
  EXPECT_EQ(text, "In a meeting");
  s.GetStatusText("Lunch", 3, text);
  EXPECT_EQ(text, "Later lunch");  // the last of that name and type
  text = "unchanged";
  s.GetStatusText("Lunch", 5, text);
  EXPECT_EQ(text, "unchanged");
}

TEST_F(SettingsTest, ProfilesLastCurrentWinsAndPasswordsDecide) {
  // Encrypting with the installed key text gives a value that Load deciphers back to pw.
  const TPasswordCipher cipher(TPasswordCipher::InstalledKeyText());
  // Several rules are tested together. Of two current="true" profiles the last, c, wins, and
  // current="yes" does not count. A password that deciphers marks its profile as saved, while one
  // that does not, like !!, leaves it unsaved.
  const auto s = LoadConfig({},
                            "<profiles>"
                            "<profile current=\"true\"><name>a</name><username>a</username><server>s</server></profile>"
                            "<profile><name>b</name><password>" +
                                cipher.Encrypt("pw") +
                                "</password><useSSL/><loginMethod>sideways</loginMethod></profile>"
                                "<profile current=\"true\"><name>c</name></profile>"
                                "<profile current=\"yes\"><name>d</name><password>!!</password></profile>"
                                "</profiles>");
  ASSERT_EQ(s->profiles.size(), 4u);
  EXPECT_EQ(s->currentProfile, s->profiles[2]);
  EXPECT_FALSE(s->HasSavedPassword());
  EXPECT_TRUE(s->profiles[1]->savePassword);
  EXPECT_EQ(s->profiles[1]->password, "pw");
  EXPECT_TRUE(s->profiles[1]->useSSL);
  // Written before the login choice existed, or with a word we do not know: automatic.
  EXPECT_EQ(s->profiles[0]->loginMethod, TLoginMethod::Automatic);
  EXPECT_EQ(s->profiles[1]->loginMethod, TLoginMethod::Automatic);
  EXPECT_FALSE(s->profiles[1]->allowPlainInClear);
  EXPECT_FALSE(s->profiles[3]->savePassword);  // undecipherable password: not saved
  // HasSavedPassword reports on the current profile only. It is false for c, which has no
  // password, true once b is current, and false again with no current profile.
  s->currentProfile = s->FindProfile("b");
  EXPECT_TRUE(s->HasSavedPassword());
  s->currentProfile.reset();
  EXPECT_FALSE(s->HasSavedPassword());
}

// The server address is optional: files without it, and values that cannot be a port, leave the
// domain to be looked up or the standard port in force.
TEST_F(SettingsTest, ProfileServerAddressReadsSafely) {
  struct Case {
    const char* elements;
    const char* host;
    int port;
  };
  // Surrounding spaces are trimmed from the host. A port of 65536 is one past the largest
  // possible, and it is rejected along with -1 and a word.
  const Case cases[] = {
      {"", "", 0},
      {"<host>xmpp.example.org</host>", "xmpp.example.org", 0},
      {"<host> 127.0.0.1 </host><port>5299</port>", "127.0.0.1", 5299},
      {"<host>h</host><port>65536</port>", "h", 0},
      {"<host>h</host><port>-1</port>", "h", 0},
      {"<host>h</host><port>twelve</port>", "h", 0},
      {"<port>5299</port>", "", 0},  // a port without a host names nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elements);
    const auto s = LoadConfig({}, QStringLiteral("<profiles><profile><name>a@b</name><username>a</username>"
                                                 "<server>b</server>%1</profile></profiles>")
                                      .arg(QString::fromLatin1(c.elements)));
    ASSERT_EQ(s->profiles.size(), 1u);
    EXPECT_EQ(s->profiles[0]->host, c.host);
    EXPECT_EQ(s->profiles[0]->port, c.port);
  }
}

// Without any resource elements, the history becomes the single entry Kestrum, which is also made
// default. When resources exist, only one marked default="true" sets defaultResource; otherwise it
// stays empty.
TEST_F(SettingsTest, ResourceHistoryDefaults) {
  struct Case {
    const char* local;
    QStringList history;
    const char* defaultResource;
  };
  const Case cases[] = {
      {"", {"Kestrum"}, "Kestrum"},
      {"<resourceHistory/>", {"Kestrum"}, "Kestrum"},
      {"<resourceHistory><resource>Home</resource><resource default=\"true\">Work</resource></resourceHistory>",
       {"Home", "Work"},
       "Work"},
      {"<resourceHistory><resource>Home</resource></resourceHistory>", {"Home"}, ""},
  };
  for (const Case& c : cases) {
    const auto s = LoadConfig({}, c.local);
    EXPECT_EQ(s->resourceHistory, c.history) << c.local;
    EXPECT_EQ(s->defaultResource, c.defaultResource) << c.local;
  }
}

// A value that is not a whole number, such as 1.5 or a word, leaves the default in place: zero for
// the port and priority, 130 for sysListHeight.
TEST_F(SettingsTest, IntegerRules) {
  struct Case {
    const char* remote;
    const char* local;
    int fileTransPort;
    int priority;
    int sysListHeight;
  };
  const Case cases[] = {
      {"", "", 0, 0, 130},
      {"<fileTransPort>8010</fileTransPort><priority>9</priority>", "<sysListHeight>50</sysListHeight>", 8010, 9, 50},
      {"<fileTransPort>port</fileTransPort><priority>1.5</priority>", "<sysListHeight>tall</sysListHeight>", 0, 0, 130},
  };
  for (const Case& c : cases) {
    const auto s = LoadConfig(c.remote, c.local);
    EXPECT_EQ(s->fileTransPort, c.fileTransPort) << c.remote;
    EXPECT_EQ(s->priority, c.priority) << c.remote;
    EXPECT_EQ(s->sysListHeight, c.sysListHeight) << c.local;
  }
}

// TakeFileTransPort turns a stored zero into 5222 and keeps that in fileTransPort, so the next
// Save writes it. Any other value is returned unchanged.
TEST_F(SettingsTest, FileTransferPortZeroBecomes5222AndIsWrittenBack) {
  const auto s = LoadConfig("<fileTransPort>0</fileTransPort>");
  EXPECT_EQ(s->TakeFileTransPort(), 5222);
  EXPECT_EQ(s->fileTransPort, 5222);
  s->Save();
  EXPECT_TRUE(ConfigText().contains("<fileTransPort>5222</fileTransPort>"));
  const auto other = LoadConfig("<fileTransPort>8010</fileTransPort>");
  EXPECT_EQ(other->TakeFileTransPort(), 8010);
}

// IsPopupEvent matches only the listed event IDs unless popupAllEvents is set. ProfileJID adds a
// slash and the default resource after the profile's address.
TEST_F(SettingsTest, PopupEventsAndProfileJID) {
  const auto s = LoadConfig("<popupWindowEvents><item eventID=\"Kestrum.ChatMsg\"/></popupWindowEvents>",
                            "<resourceHistory><resource default=\"true\">Laptop</resource></resourceHistory>");
  EXPECT_TRUE(s->IsPopupEvent("Kestrum.ChatMsg"));
  EXPECT_FALSE(s->IsPopupEvent("Kestrum.Message"));
  s->popupAllEvents = true;
  EXPECT_TRUE(s->IsPopupEvent("Kestrum.Message"));
  EXPECT_EQ(s->ProfileJID(*MakeProfile("joe@example.org", "", false, false)), "joe@example.org/Laptop");
}

// With no schemes known, the choice is empty and the stored name stays. Once a list is given, the
// missing Gone is replaced by the first scheme and stored. That is why the third call keeps First,
// even though Zero comes earlier in its list.
TEST_F(SettingsTest, EmoticonSchemeChoice) {
  const auto s = LoadConfig({}, "<emoticonScheme>Gone</emoticonScheme>");
  EXPECT_EQ(s->ChooseEmoticonScheme({}), "");
  EXPECT_EQ(s->emoticonScheme, "Gone");  // kept while no scheme is known
  EXPECT_EQ(s->ChooseEmoticonScheme({"First", "Second"}), "First");
  EXPECT_EQ(s->ChooseEmoticonScheme({"Zero", "First"}), "First");
}

TEST_F(SettingsTest, NoConfigFallsBackToDefaultConfigThenToDefaults) {
  auto empty = LoadFresh();
  EXPECT_FALSE(empty->autoConnect);
  EXPECT_EQ(empty->sysListHeight, 130);
  EXPECT_EQ(empty->colours.size(), 5);
  EXPECT_EQ(empty->contactListFont.size, 10);
  EXPECT_FALSE(empty->ConfigWasUnreadable());

  home_.WriteFile("program/DefaultConfig.xml", "<settings><remote><autoConnect/></remote></settings>");
  EXPECT_TRUE(LoadFresh()->autoConnect);
  WriteConfig("<settings><remote/></settings>");
  EXPECT_FALSE(LoadFresh()->autoConnect);  // a user file wins, even an empty one
}

// The user file lacks its closing tag, so Load falls back to DefaultConfig.xml and sets the broken
// file aside unchanged. It then calls the handler once with the copy's path and a non-empty
// reason.
TEST_F(SettingsTest, UnreadableConfigIsKeptAsideAndReportedOnce) {
  home_.WriteFile("program/DefaultConfig.xml", "<settings><remote><autoReconnect/></remote></settings>");
  WriteConfig("<settings><remote><autoConnect/></remote>");  // cut off
  const QByteArray broken = kestrum::test::ReadAll(where_.dataDir + "/Config.xml");

  int calls = 0;
  QString reportedCopy;
  TSettings s(where_);
  s.SetUnreadableConfigHandler([&](const QString& copy, const QString&) {
    ++calls;
    reportedCopy = copy;
  });
  s.Load();
  EXPECT_TRUE(s.ConfigWasUnreadable());
  EXPECT_TRUE(s.autoReconnect);  // the shipped defaults stand in
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(reportedCopy, s.KeptConfigCopy());
  ASSERT_FALSE(s.KeptConfigCopy().isEmpty());
  EXPECT_EQ(kestrum::test::ReadAll(s.KeptConfigCopy()), broken);
  EXPECT_FALSE(s.UnreadableConfigReason().isEmpty());

  s.Save();
  EXPECT_EQ(kestrum::test::ReadAll(s.KeptConfigCopy()), broken);  // the save did not touch the kept copy
  // A second Load reports nothing new, and installing another handler afterwards does not call it
  // either.
  s.Load();
  EXPECT_EQ(calls, 1);
  s.SetUnreadableConfigHandler([&](const QString&, const QString&) { ++calls; });
  EXPECT_EQ(calls, 1);  // already told
  // The data folder holds just Config.xml and the one kept copy, so repeated loads made no further
  // copies.
  EXPECT_EQ(QDir(where_.dataDir).entryList(QDir::Files).size(), 2);
}

// A handler installed after a failed Load is told at once. Only the first handler is told; the
// second finds the failure already reported.
TEST_F(SettingsTest, HandlerSetAfterLoadIsToldOnce) {
  WriteConfig("<<<");
  TSettings s(where_);
  s.Load();
  int calls = 0;
  s.SetUnreadableConfigHandler([&](const QString&, const QString&) { ++calls; });
  s.SetUnreadableConfigHandler([&](const QString&, const QString&) { ++calls; });
  EXPECT_EQ(calls, 1);
}

// Export writes the current values to the named file only. Config.xml keeps its old autoConnect,
// and no autostart entry appears.
TEST_F(SettingsTest, ExportLeavesConfigAlone) {
  WriteConfig("<settings><remote><autoConnect/></remote></settings>");
  const auto s = LoadFresh();
  s->autoConnect = false;
  s->priority = 4;
  s->Export(home_.Path("exported.xml"));
  EXPECT_TRUE(ConfigText().contains("<autoConnect/>"));
  EXPECT_TRUE(kestrum::test::ReadAll(home_.Path("exported.xml")).contains("<priority>4</priority>"));
  EXPECT_FALSE(QFileInfo::exists(where_.autostartEntry));
}

// The application data folder exists under the isolated data home with mode 0700, and Save writes
// Config.xml with mode 0600. Only the permission bits are compared.
TEST_F(SettingsTest, FilesAndFoldersAreOwnerOnly) {
  const QString dir = Paths::AppDataDir("KestrumTest");
  EXPECT_EQ(dir, home_.Path("data/KestrumTest"));
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  TSettings s(where_);
  s.Save();
  ASSERT_EQ(::stat(QFile::encodeName(s.ConfigPath()).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Save writes or removes the autostart desktop entry to match launchAtStart, quoting the program
// path in the Exec line. Load then takes launchAtStart from whether that entry exists.
TEST_F(SettingsTest, LaunchAtStartFollowsTheAutostartEntry) {
  TSettings s(where_);
  s.launchAtStart = true;
  s.Save();
  const QString entry = QString::fromUtf8(kestrum::test::ReadAll(where_.autostartEntry));
  EXPECT_TRUE(entry.contains("Exec=\"/opt/kestrum bin/kestrum\"")) << entry.toStdString();
  EXPECT_TRUE(LoadFresh()->launchAtStart);
  s.launchAtStart = false;
  s.Save();
  EXPECT_FALSE(QFileInfo::exists(where_.autostartEntry));
  EXPECT_FALSE(LoadFresh()->launchAtStart);
}

// screensaverOptionHidden follows the DisableAutoAway value in the machine hive, which is read
// again at each Load.
TEST_F(SettingsTest, MachineHiveHidesTheScreensaverOption) {
  EXPECT_FALSE(LoadFresh()->screensaverOptionHidden);
  HiveAccess::WriteValue(HiveAccess::Hive::Machine, "Software\\Kestrum", "DisableAutoAway", true);
  EXPECT_TRUE(LoadFresh()->screensaverOptionHidden);
  HiveAccess::WriteValue(HiveAccess::Hive::Machine, "Software\\Kestrum", "DisableAutoAway", false);
  EXPECT_FALSE(LoadFresh()->screensaverOptionHidden);
}

// Only the CountryInfo section is read. Entries are sorted by name regardless of case, so belgium
// falls between Austria and Sweden, and the values stay as text.
TEST_F(SettingsTest, CountryInfoIsSortedByName) {
  home_.WriteFile("program/CountryInfo.ini",
                  "[CountryInfo]\r\nSweden=46\r\nAustria=43\r\nbelgium=32\r\n[Other]\r\nX=1\r\n");
  TSettings s(where_);
  s.LoadCountryInfo();
  const QList<QPair<QString, QString>> expected = {{"Austria", "43"}, {"belgium", "32"}, {"Sweden", "46"}};
  EXPECT_EQ(s.countryList, expected);
}

}  // namespace
