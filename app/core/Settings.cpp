/*
 * Loads and saves the program's settings as an XML document with a "remote" and a "local" section,
 * mapping its elements onto the public fields of TSettings. Load reads the country list, then
 * Config.xml, and falls back to DefaultConfig.xml when the user file cannot be loaded;
 * ReadDocument then walks both sections. Save and Export first rebuild the whole document from the
 * fields with BuildDocument, so what is written is exactly what the fields hold. Plain keys go
 * through ReadSettingKeys and WriteSettingKeys in groups, while fonts, colours, lists, profiles
 * and passwords are handled here. An unreadable Config.xml is renamed aside and reported once, to
 * a handler that may be set before or after Load.
 */
#include "core/Settings.h"

#include "core/Autostart.h"
#include "core/HiveAccess.h"
#include "core/IniFile.h"
#include "core/Paths.h"
#include "core/SettingKeys.h"
#include "core/TextFormat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kestrum {

namespace {

// Returned by Instance and not owned; stays null until SetInstance is called.
TSettings* g_instance = nullptr;

// Boolean attributes such as "current" and "default" are compared with this exact text, so any
// other spelling, for example "True", reads as false.
const QString kTrue = QStringLiteral("true");

struct DefaultColour {
  const char* name;
  const char* value;
};
// ReadRemote uses these only when the file yields no colour at all, so a file holding a single
// colour gets none of the others filled in.
constexpr DefaultColour kDefaultColours[] = {{"Background", "#d4d0c8"},
                                             {"Contact Online", "#008000"},
                                             {"Contact Offline", "#ff0000"},
                                             {"Group Online", "#008000"},
                                             {"Group Offline", "#800000"}};

// The first child element of that name, with CR and LF removed; an absent child gives an empty
// string.
QString ChildText(const TSettingsElement* element, const QString& name) {
  const TSettingsElement* child = element->FirstChild(name);
  return child ? WithoutLineBreaks(child->Text()) : QString();
}

// Surrounding whitespace is ignored, and text that is not a whole integer gives 0: " 3 " is 3,
// "3a" is 0.
int ToInt(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : 0;
}

// The items of a list section of the open element; an absent section is an empty list.
std::vector<TSettingsElement*> ListItems(const TXMLSettings& xml, const QString& section, const QString& item) {
  // Looked up under the reader's current element, so the result depends on which section the
  // caller has entered.
  const TSettingsElement* list = xml.CurrentElement()->FirstChild(section);
  return list ? list->Children(item) : std::vector<TSettingsElement*>{};
}

// When the section is absent the default TFontSetting is returned, and LeaveSection is called only
// on the path that entered it, keeping the reader's position balanced.
TFontSetting ReadFont(TXMLSettings& xml, const QString& section) {
  TFontSetting font;
  if (!xml.EnterSection(section)) return font;
  font.face = xml.ReadString(QStringLiteral("face"));
  font.color = TSettings::TextToColour(xml.ReadString(QStringLiteral("color")));
  font.size = xml.ReadInteger(QStringLiteral("size"));
  if (font.size <= 0) font.size = 10;  // an unusable size would make the text vanish
  font.bold = xml.ReadBool(QStringLiteral("bold"));
  font.italic = xml.ReadBool(QStringLiteral("italic"));
  font.underline = xml.ReadBool(QStringLiteral("underline"));
  xml.LeaveSection();
  return font;
}

// Writes the same six keys that ReadFont reads, with the colour stored as "#rrggbb" through
// ColourToText.
void WriteFont(TXMLSettings& xml, const QString& section, const TFontSetting& font) {
  xml.OpenSection(section);
  xml.WriteString(QStringLiteral("face"), font.face);
  xml.WriteString(QStringLiteral("color"), TSettings::ColourToText(font.color));
  xml.WriteInteger(QStringLiteral("size"), font.size);
  xml.WriteBool(QStringLiteral("bold"), font.bold);
  xml.WriteBool(QStringLiteral("italic"), font.italic);
  xml.WriteBool(QStringLiteral("underline"), font.underline);
  xml.LeaveSection();
}

// Each entry becomes an "item" element whose jid and name are attributes, the form ReadJIDList
// reads back.
void WriteJIDList(TXMLSettings& xml, const QString& section, const std::vector<TJIDEntry>& entries) {
  xml.OpenSection(section);
  for (const TJIDEntry& entry : entries) {
    xml.OpenSection(QStringLiteral("item"));
    xml.WriteAttribute(QStringLiteral("jid"), entry.jid);
    xml.WriteAttribute(QStringLiteral("name"), entry.name);
    xml.LeaveSection();
  }
  xml.LeaveSection();
}

// Entries keep the file's order, and duplicates are not merged.
std::vector<TJIDEntry> ReadJIDList(const TXMLSettings& xml, const QString& section) {
  std::vector<TJIDEntry> entries;
  for (const TSettingsElement* item : ListItems(xml, section, QStringLiteral("item")))
    entries.push_back({item->Attribute(QStringLiteral("jid")), item->Attribute(QStringLiteral("name"))});
  return entries;
}

// The value goes in the element's text rather than in an attribute, so reading it back strips line
// breaks and surrounding whitespace.
void WriteAssignments(TXMLSettings& xml, const QString& section, const QString& item,
                      const std::vector<TAssignment>& assignments) {
  xml.OpenSection(section);
  for (const TAssignment& assignment : assignments) {
    xml.OpenSection(item);
    xml.WriteAttribute(QStringLiteral("id"), assignment.id);
    xml.CurrentElement()->SetText(assignment.value);
    xml.LeaveSection();
  }
  xml.LeaveSection();
}

std::vector<TAssignment> ReadAssignments(const TXMLSettings& xml, const QString& section, const QString& item) {
  std::vector<TAssignment> assignments;
  for (const TSettingsElement* element : ListItems(xml, section, item))
    assignments.push_back({element->Attribute(QStringLiteral("id")), WithoutLineBreaks(element->Text()).trimmed()});
  return assignments;
}

}  // namespace

// Without a QCoreApplication object applicationFilePath cannot be used, so the executable is found
// through the /proc/self/exe link instead.
TSettings::Locations TSettings::DefaultLocations(const QString& appName) {
  Locations where;
  where.appName = appName;
  where.dataDir = Paths::AppDataDir(appName);
  where.programDir = Paths::ProgramDir();
  where.autostartEntry = Autostart::DefaultEntryPath();
  where.programFile = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                   : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  return where;
}

// Seeding the history gives a TSettings that is never loaded a resource for ProfileJID; ReadLocal
// restores the same pair when the file lists none.
TSettings::TSettings(Locations locations) : where_(std::move(locations)) {
  resourceHistory << where_.appName;
  defaultResource = where_.appName;
}

TSettings* TSettings::Instance() { return g_instance; }
void TSettings::SetInstance(TSettings* settings) { g_instance = settings; }

QString TSettings::ConfigPath() const { return where_.dataDir + QStringLiteral("/Config.xml"); }
QString TSettings::DefaultConfigPath() const { return where_.programDir + QStringLiteral("/DefaultConfig.xml"); }

// Each key of the CountryInfo section is paired with its value, then sorted by name ignoring case,
// so "chile" comes before "China"; the stable sort keeps names that differ only in case in file
// order.
void TSettings::LoadCountryInfo() {
  countryList.clear();
  const TIniFile ini(where_.programDir + QStringLiteral("/CountryInfo.ini"));
  const QString section = QStringLiteral("CountryInfo");
  for (const QString& name : ini.ReadSection(section)) countryList.append({name, ini.ReadString(section, name)});
  std::stable_sort(countryList.begin(), countryList.end(),
                   [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
}

// ReadDocument runs even when neither file loaded, so every field is still reset to its
// absent-value default.
void TSettings::Load() {
  LoadCountryInfo();
  xml_.Reset();

  const QVariant disable = HiveAccess::ReadValue(HiveAccess::Hive::Machine, QStringLiteral("Software\\Kestrum"),
                                                 QStringLiteral("DisableAutoAway"));
  // An absent or invalid value counts as false.
  screensaverOptionHidden = disable.isValid() && disable.toBool();

  bool loaded = false;
  try {
    // Only an exception moves Config.xml aside; a false result goes straight to the shipped
    // default without touching the user file.
    loaded = xml_.LoadFromFile(ConfigPath());
  } catch (const TSettingsFileError& error) {
    KeepUnreadableConfig(ConfigPath(), QString::fromUtf8(error.what()));
  }
  if (!loaded) {
    try {
      xml_.LoadFromFile(DefaultConfigPath());
    } catch (const TSettingsFileError&) {
      xml_.Reset();  // a broken shipped file leaves every setting at its absent-value default
    }
  }
  ReadDocument();
  // Read after the document, so the autostart entry itself, not the file, decides this flag.
  launchAtStart = Autostart::IsEnabled(where_.autostartEntry);
}

// Each section is left only if it was entered; ReadRemote and ReadLocal get the flag so that, with
// a section missing, they reset their fields instead of reading keys from the root.
void TSettings::ReadDocument() {
  const bool hasRemote = xml_.EnterSection(QStringLiteral("remote"));
  ReadRemote(hasRemote);
  if (hasRemote) xml_.LeaveSection();
  const bool hasLocal = xml_.EnterSection(QStringLiteral("local"));
  ReadLocal(hasLocal);
  if (hasLocal) xml_.LeaveSection();
}

// Every remote field is cleared before reading, so a second Load never keeps lists from the first;
// with inRemote false the fields end at their defaults plus the default colours.
void TSettings::ReadRemote(bool inRemote) {
  TXMLSettings& x = xml_;
  // Without a "remote" element nothing below may be read from the root.
  ReadSettingKeys(*this, x, inRemote, TSettingGroup::Remote);

  contactListFont = inRemote ? ReadFont(x, QStringLiteral("contactListFont")) : TFontSetting{};
  defMsgFont = inRemote ? ReadFont(x, QStringLiteral("defMsgFont")) : TFontSetting{};
  lastMsgFont = inRemote ? ReadFont(x, QStringLiteral("lastMsgFont")) : TFontSetting{};

  colours.clear();
  ignoreList.clear();
  bookmarks.clear();
  statusMsgs.clear();
  popupWindowEvents.clear();
  if (inRemote) {
    for (const TSettingsElement* colour : ListItems(x, QStringLiteral("colours"), QStringLiteral("colour")))
      colours.append({colour->Attribute(QStringLiteral("name")), TextToColour(WithoutLineBreaks(colour->Text()))});
  }
  // An empty "colours" section also lands here and gets the five defaults.
  if (colours.isEmpty()) {
    for (const DefaultColour& colour : kDefaultColours)
      colours.append({QString::fromLatin1(colour.name), TextToColour(QString::fromLatin1(colour.value))});
  }
  // Without the section the lists below stay empty.
  if (!inRemote) return;
  ignoreList = ReadJIDList(x, QStringLiteral("ignoreList"));
  bookmarks = ReadJIDList(x, QStringLiteral("bookmarks"));
  for (const TSettingsElement* item : ListItems(x, QStringLiteral("statusMsgs"), QStringLiteral("item"))) {
    auto message = std::make_shared<TStatusMsg>();
    message->name = item->Attribute(QStringLiteral("name"));
    // A missing or non-numeric type gives 0; the cast keeps only the low 8 bits, so "300" becomes
    // 44.
    message->statusType = static_cast<std::uint8_t>(ToInt(item->Attribute(QStringLiteral("type"))));
    // Only the presence of a "default" child is tested; its text is not looked at.
    message->isDefault = item->FirstChild(QStringLiteral("default")) != nullptr;
    message->text = WithoutLineBreaks(item->Text()).trimmed();
    statusMsgs.push_back(std::move(message));
  }
  for (const TSettingsElement* item : ListItems(x, QStringLiteral("popupWindowEvents"), QStringLiteral("item")))
    popupWindowEvents << item->Attribute(QStringLiteral("eventID"));
}

// The str lambda gives an empty string when there is no "local" section, so no key is read from
// the root.
void TSettings::ReadLocal(bool inLocal) {
  TXMLSettings& x = xml_;
  auto str = [&](const char* key) { return inLocal ? x.ReadString(QLatin1String(key)) : QString(); };

  // The same four groups that BuildDocument writes, here read one after another.
  for (const TSettingGroup group : {TSettingGroup::LocalHead, TSettingGroup::LocalIconSet,
                                    TSettingGroup::LocalConnection, TSettingGroup::LocalTail})
    ReadSettingKeys(*this, x, inLocal, group);

  // The resource pair seeded by the constructor is cleared too, and restored below when the file
  // yields no resources.
  iconSets.clear();
  profiles.clear();
  currentProfile.reset();
  resourceHistory.clear();
  defaultResource.clear();
  sounds.clear();
  hotKeys.clear();
  if (inLocal) {
    for (const TSettingsElement* set : ListItems(x, QStringLiteral("iconSets"), QStringLiteral("iconSet"))) {
      TIconSetAssignment assignment{set->Attribute(QStringLiteral("name")), {}};
      for (const TSettingsElement* jid : set->Children(QStringLiteral("jid")))
        assignment.jids << WithoutLineBreaks(jid->Text()).trimmed();
      iconSets.push_back(std::move(assignment));
    }

    // One cipher, built from the installed key text, decrypts every profile's password.
    const TPasswordCipher cipher(TPasswordCipher::InstalledKeyText());
    for (const TSettingsElement* element : ListItems(x, QStringLiteral("profiles"), QStringLiteral("profile"))) {
      auto profile = std::make_shared<TProfile>();
      profile->name = ChildText(element, QStringLiteral("name"));
      profile->username = ChildText(element, QStringLiteral("username"));
      profile->server = ChildText(element, QStringLiteral("server"));
      profile->useSSL = element->FirstChild(QStringLiteral("useSSL")) != nullptr;
      // Files from before the choice existed, and unknown words, read as automatic.
      const QString method = ChildText(element, QStringLiteral("loginMethod"));
      // The words are compared case-sensitively, so "Legacy" reads as Automatic.
      profile->loginMethod = method == QLatin1String("legacy")   ? TLoginMethod::Legacy
                             : method == QLatin1String("modern") ? TLoginMethod::Modern
                                                                 : TLoginMethod::Automatic;
      profile->allowPlainInClear = element->FirstChild(QStringLiteral("allowPlainInClear")) != nullptr;
      // Files from before the choice existed have neither: the domain is looked up.
      profile->host = ChildText(element, QStringLiteral("host")).trimmed();
      bool numeric = false;
      const int port = ChildText(element, QStringLiteral("port")).trimmed().toInt(&numeric);
      // A port is kept only with a host and only as a whole number from 1 to 65535: an empty host
      // with "5223" gives 0, and so does "70000".
      profile->port = !profile->host.isEmpty() && numeric && port > 0 && port <= 65535 ? port : 0;
      profile->password = cipher.Decrypt(ChildText(element, QStringLiteral("password")));
      // No separate flag is stored; a password that decrypts to empty reads as not saved.
      profile->savePassword = !profile->password.isEmpty();
      // When several profiles are marked current the last wins; when none is, currentProfile stays
      // null.
      if (element->Attribute(QStringLiteral("current")) == kTrue) currentProfile = profile;
      profiles.push_back(std::move(profile));
    }

    for (const TSettingsElement* resource :
         ListItems(x, QStringLiteral("resourceHistory"), QStringLiteral("resource"))) {
      // Unlike the other text lists this is not trimmed, so spaces in a resource name are kept.
      const QString name = WithoutLineBreaks(resource->Text());
      resourceHistory << name;
      if (resource->Attribute(QStringLiteral("default")) == kTrue) defaultResource = name;
    }

    sounds = ReadAssignments(x, QStringLiteral("sounds"), QStringLiteral("sound"));
    hotKeys = ReadAssignments(x, QStringLiteral("hotKeys"), QStringLiteral("hotKey"));
  }
  // A file that lists resources but marks none as default leaves defaultResource empty, because
  // this fallback fires only for an empty history.
  if (resourceHistory.isEmpty()) {
    resourceHistory << where_.appName;
    defaultResource = where_.appName;
  }

  // Stored enciphered like profile passwords; a clear value written by older versions is still read.
  if (const QString enciphered = str("proxyPasswordEnc"); !enciphered.isEmpty())
    proxyPassword = TPasswordCipher(TPasswordCipher::InstalledKeyText()).Decrypt(enciphered);
  else
    proxyPassword = str("proxyPassword");
}

// Reset discards the loaded tree, so the written document holds only what the fields now say.
void TSettings::BuildDocument() {
  TXMLSettings& x = xml_;
  x.Reset();
  x.OpenSection(QStringLiteral("remote"));
  auto str = [&](const char* key, const QString& value) { x.WriteString(QLatin1String(key), value); };
  auto flag = [&](const char* key, bool value) { x.WriteBool(QLatin1String(key), value); };

  WriteSettingKeys(*this, x, TSettingGroup::Remote);

  WriteFont(x, QStringLiteral("contactListFont"), contactListFont);
  WriteFont(x, QStringLiteral("defMsgFont"), defMsgFont);
  WriteFont(x, QStringLiteral("lastMsgFont"), lastMsgFont);

  // The defaults that ReadRemote filled in are written as well, so after one Save the colours are
  // stored explicitly.
  x.OpenSection(QStringLiteral("colours"));
  for (const auto& [name, colour] : colours) {
    x.OpenSection(QStringLiteral("colour"));
    x.WriteAttribute(QStringLiteral("name"), name);
    x.CurrentElement()->SetText(ColourToText(colour));
    x.LeaveSection();
  }
  x.LeaveSection();
  WriteJIDList(x, QStringLiteral("ignoreList"), ignoreList);
  WriteJIDList(x, QStringLiteral("bookmarks"), bookmarks);
  x.OpenSection(QStringLiteral("statusMsgs"));
  for (const auto& message : statusMsgs) {
    x.OpenSection(QStringLiteral("item"));
    x.WriteAttribute(QStringLiteral("name"), message->name);
    x.WriteAttribute(QStringLiteral("type"), QString::number(message->statusType));
    x.WriteBool(QStringLiteral("default"), message->isDefault);
    x.CurrentElement()->SetText(message->text);
    x.LeaveSection();
  }
  x.LeaveSection();
  x.OpenSection(QStringLiteral("popupWindowEvents"));
  for (const QString& id : popupWindowEvents) {
    x.OpenSection(QStringLiteral("item"));
    x.WriteAttribute(QStringLiteral("eventID"), id);
    x.LeaveSection();
  }
  x.LeaveSection();
  // Closes "remote"; every OpenSection above has its own LeaveSection so that "local" is opened at
  // the root.
  x.LeaveSection();

  x.OpenSection(QStringLiteral("local"));
  WriteSettingKeys(*this, x, TSettingGroup::LocalHead);

  const TPasswordCipher cipher(TPasswordCipher::InstalledKeyText());
  x.OpenSection(QStringLiteral("profiles"));
  for (const auto& profile : profiles) {
    x.OpenSection(QStringLiteral("profile"));
    // Compared by pointer, not by name, so another profile with the same name is not marked
    // current.
    if (profile == currentProfile) x.WriteAttribute(QStringLiteral("current"), kTrue);
    str("name", profile->name);
    str("username", profile->username);
    str("server", profile->server);
    flag("useSSL", profile->useSSL);
    // Automatic is left out because ReadLocal maps a missing loginMethod to Automatic.
    if (profile->loginMethod != TLoginMethod::Automatic)
      str("loginMethod",
          profile->loginMethod == TLoginMethod::Legacy ? QStringLiteral("legacy") : QStringLiteral("modern"));
    flag("allowPlainInClear", profile->allowPlainInClear);
    // The port is written only with a host, matching ReadLocal, which drops a port that has no
    // host.
    if (!profile->host.isEmpty()) {
      str("host", profile->host);
      if (profile->port > 0) str("port", QString::number(profile->port));
    }
    // With savePassword false no password element is written, and ReadLocal reads that back as not
    // saved.
    if (profile->savePassword) str("password", cipher.Encrypt(profile->password));
    x.LeaveSection();
  }
  x.LeaveSection();

  x.OpenSection(QStringLiteral("resourceHistory"));
  for (const QString& resource : resourceHistory) {
    x.OpenSection(QStringLiteral("resource"));
    // Every entry equal to defaultResource is marked; when reading, the last marked entry wins.
    if (resource == defaultResource) x.WriteAttribute(QStringLiteral("default"), kTrue);
    x.CurrentElement()->SetText(resource);
    x.LeaveSection();
  }
  x.LeaveSection();
  WriteAssignments(x, QStringLiteral("sounds"), QStringLiteral("sound"), sounds);
  WriteAssignments(x, QStringLiteral("hotKeys"), QStringLiteral("hotKey"), hotKeys);
  WriteSettingKeys(*this, x, TSettingGroup::LocalIconSet);
  x.OpenSection(QStringLiteral("iconSets"));
  for (const TIconSetAssignment& set : iconSets) {
    x.OpenSection(QStringLiteral("iconSet"));
    x.WriteAttribute(QStringLiteral("name"), set.name);
    // One WriteString call per jid under the same key; ReadLocal collects every "jid" child of the
    // iconSet.
    for (const QString& jid : set.jids) str("jid", jid);
    x.LeaveSection();
  }
  x.LeaveSection();

  WriteSettingKeys(*this, x, TSettingGroup::LocalConnection);
  // Only the enciphered key is written here; an empty password writes nothing, which ReadLocal
  // reads back as empty.
  if (!proxyPassword.isEmpty())
    str("proxyPasswordEnc", TPasswordCipher(TPasswordCipher::InstalledKeyText()).Encrypt(proxyPassword));
  WriteSettingKeys(*this, x, TSettingGroup::LocalTail);
  x.LeaveSection();
}

// The file is written before the autostart entry, so if SaveToFile throws, the entry is left
// unchanged.
void TSettings::Save() {
  BuildDocument();
  xml_.SaveToFile(ConfigPath());
  Autostart::SetEnabled(where_.autostartEntry, launchAtStart, where_.programFile, where_.appName);
}

// Leaves the autostart entry alone, though the built document replaces the one held in xml_.
void TSettings::Export(const QString& path) {
  BuildDocument();
  xml_.SaveToFile(path);
}

// The copy is named with ".unreadable-" and the local time as yyyyMMdd-HHmmss; when that name is
// taken, "-2", "-3" and so on are appended until a free one is found.
void TSettings::KeepUnreadableConfig(const QString& path, const QString& reason) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString copy = path + QStringLiteral(".unreadable-") + stamp;
  for (int n = 2; QFileInfo::exists(copy); ++n) copy = path + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
  configUnreadable_ = true;
  // Cleared so that a newly found unreadable file is reported even when an earlier one already
  // was.
  unreadableNotified_ = false;
  unreadableReason_ = reason;
  // Moving it aside means the next Save cannot overwrite what may still be recovered by hand.
  keptConfigCopy_ = QFile::rename(path, copy) ? copy : QString();
  // Reports at once when a handler is already set; otherwise SetUnreadableConfigHandler reports it
  // later.
  NotifyUnreadableConfig();
}

void TSettings::SetUnreadableConfigHandler(std::function<void(const QString&, const QString&)> handler) {
  unreadableHandler_ = std::move(handler);
  NotifyUnreadableConfig();
}

// The flag is set before the handler runs, so a handler that calls back into
// SetUnreadableConfigHandler does not report twice.
void TSettings::NotifyUnreadableConfig() {
  if (!configUnreadable_ || unreadableNotified_ || !unreadableHandler_) return;
  unreadableNotified_ = true;
  unreadableHandler_(keptConfigCopy_, unreadableReason_);
}

QString TSettings::ColourToText(const QColor& colour) {
  // Two lowercase hex digits per channel, with alpha dropped: pure red gives "#ff0000".
  return QString::asprintf("#%.2x%.2x%.2x", colour.red(), colour.green(), colour.blue());
}

// The first character is skipped whatever it is, and up to six characters after it are read as
// three hex pairs, each unparsable pair giving 0: "#0f8" gives 15, 8, 0.
QColor TSettings::TextToColour(const QString& text) {
  if (text.size() <= 1) return QColor(Qt::black);  // "" and "#"
  const QString digits = text.mid(1, 6);
  auto part = [&digits](int at) {
    bool ok = false;
    const int value = digits.mid(at, 2).toInt(&ok, 16);
    return ok ? value : 0;
  };
  return QColor(part(0), part(2), part(4));
}

// The first entry with exactly this name, compared case-sensitively; an unknown name gives black.
QColor TSettings::GetColour(const QString& name) const {
  for (const auto& [key, colour] : colours)
    if (key == name) return colour;
  return QColor(Qt::black);
}

// Updates the first entry with this name, otherwise appends a new one at the end.
void TSettings::SetColour(const QString& name, const QColor& colour) {
  for (auto& entry : colours) {
    if (entry.first == name) {
      entry.second = colour;
      return;
    }
  }
  colours.append({name, colour});
}

// The message is copied into a new shared object, so the returned pointer stays valid while
// statusMsgs holds it, even when the vector grows.
TStatusMsg* TSettings::AddStatusMsg(const TStatusMsg& message) {
  statusMsgs.push_back(std::make_shared<TStatusMsg>(message));
  return statusMsgs.back().get();
}

// Clears the flag on every message of the same type, including this one, then sets it; the message
// need not be in statusMsgs.
void TSettings::SetDefaultStatusMsg(TStatusMsg* message) {
  if (!message) return;
  for (const auto& other : statusMsgs)
    if (other->statusType == message->statusType) other->isDefault = false;
  message->isDefault = true;
}

// Several messages may be flagged after loading a file; the last match wins.
TStatusMsg* TSettings::FindDefaultStatusMsg(int statusType) const {
  TStatusMsg* found = nullptr;
  for (const auto& message : statusMsgs)
    if (message->isDefault && message->statusType == statusType) found = message.get();
  return found;
}

// When no default exists the text is left as it was, so callers can preset a fallback.
void TSettings::GetDefaultStatusText(int statusType, QString& text) const {
  if (const TStatusMsg* message = FindDefaultStatusMsg(statusType)) text = message->text;
}

// Matches both name and type; the last match wins, and the text is left untouched when nothing
// matches.
void TSettings::GetStatusText(const QString& name, int statusType, QString& text) const {
  const TStatusMsg* found = nullptr;
  for (const auto& message : statusMsgs)
    if (message->name == name && message->statusType == statusType) found = message.get();
  if (found) text = found->text;
}

bool TSettings::IsPopupEvent(const QString& eventTypeId) const {
  return popupAllEvents || popupWindowEvents.contains(eventTypeId);
}

// A null current profile gives false.
bool TSettings::HasSavedPassword() const { return currentProfile && currentProfile->savePassword; }

// The first profile with exactly this name, or null when none has it.
std::shared_ptr<TProfile> TSettings::FindProfile(const QString& name) const {
  for (const auto& profile : profiles)
    if (profile->name == name) return profile;
  return nullptr;
}

QString TSettings::ProfileJID(const TProfile& profile) const {
  // Username "u", server "s" and default resource "r" give "u@s/r"; an empty default resource
  // leaves a trailing slash.
  return profile.username + '@' + profile.server + '/' + defaultResource;
}

int TSettings::TakeFileTransPort() {
  if (fileTransPort == 0) fileTransPort = 5222;
  return fileTransPort;
}

// A stored name that is still known is kept; otherwise the field is replaced by the first known
// name, so the next Save stores it.
QString TSettings::ChooseEmoticonScheme(const QStringList& knownSchemes) {
  if (knownSchemes.contains(emoticonScheme)) return emoticonScheme;
  if (knownSchemes.isEmpty()) return {};  // keep the stored name for when the scheme comes back
  emoticonScheme = knownSchemes.first();
  return emoticonScheme;
}

}  // namespace kestrum
