// The program-wide settings: read from and written to Config.xml in the per-user data folder,
// with DefaultConfig.xml from the program folder for a user who has none yet.
#pragma once

#include "core/PasswordCipher.h"
#include "core/XMLSettings.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kestrum {

struct TStatusMsg {
  bool isDefault = false;
  std::uint8_t statusType = 0;  // the status code: 1 available ... 6 invisible
  QString name;
  QString text;
};

// How a profile logs in: SASL where offered, else the old jabber:iq:auth (automatic); the old
// login only; SASL only.
enum class TLoginMethod { Automatic, Legacy, Modern };

struct TProfile {
  QString name;
  QString username;
  QString server;
  QString password;  // clear text in memory only
  bool savePassword = false;
  bool useSSL = false;
  TLoginMethod loginMethod = TLoginMethod::Automatic;
  bool allowPlainInClear = false;  // SASL PLAIN without TLS
  // Where to connect instead of looking up the server's domain; empty: the domain's SRV records.
  QString host;
  int port = 0;  // with a host; 0: the standard port (5222, or 5223 with SSL)
};

struct TFontSetting {
  QString face;  // empty: the platform's default face
  QColor color = Qt::black;
  int size = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// An ignore-list entry or a bookmark.
struct TJIDEntry {
  QString jid;
  QString name;
};

// A sound file or hot key assigned to an ID.
struct TAssignment {
  QString id;
  QString value;
};

struct TIconSetAssignment {
  QString name;
  QStringList jids;
};

class TSettings {
 public:
  struct Locations {
    QString dataDir;         // per-user folder holding Config.xml
    QString programDir;      // program folder holding DefaultConfig.xml and CountryInfo.ini
    QString appName;         // "Kestrum"
    QString autostartEntry;  // the autostart entry standing in for the Run value
    QString programFile;     // what the autostart entry starts
  };
  static Locations DefaultLocations(const QString& appName);

  explicit TSettings(Locations locations);
  TSettings(const TSettings&) = delete;
  TSettings& operator=(const TSettings&) = delete;

  // The one instance of the running program (set by start-up; none in most tests).
  static TSettings* Instance();
  static void SetInstance(TSettings* settings);

  void Load();
  // Save writes Config.xml and the autostart entry; Export writes the same document elsewhere.
  // Both raise TSettingsFileError when the file cannot be written.
  void Save();
  void Export(const QString& path);
  void LoadCountryInfo();

  QString ConfigPath() const;
  QString DefaultConfigPath() const;
  const Locations& Where() const { return where_; }

  QColor GetColour(const QString& name) const;
  void SetColour(const QString& name, const QColor& colour);
  static QString ColourToText(const QColor& colour);
  static QColor TextToColour(const QString& text);

  TStatusMsg* AddStatusMsg(const TStatusMsg& message);
  void SetDefaultStatusMsg(TStatusMsg* message);
  TStatusMsg* FindDefaultStatusMsg(int statusType) const;
  void GetDefaultStatusText(int statusType, QString& text) const;
  void GetStatusText(const QString& name, int statusType, QString& text) const;

  bool IsPopupEvent(const QString& eventTypeId) const;
  bool HasSavedPassword() const;
  std::shared_ptr<TProfile> FindProfile(const QString& name) const;
  // The JID a profile logs in with: username@server/default resource.
  QString ProfileJID(const TProfile& profile) const;
  // The port the file-transfer server starts on; 0 becomes 5222, in the field too.
  int TakeFileTransPort();
  // The current emoticon scheme among the known names: the stored one, else the first.
  QString ChooseEmoticonScheme(const QStringList& knownSchemes);

  // A Config.xml that could not be read was moved aside instead of being overwritten later.
  bool ConfigWasUnreadable() const { return configUnreadable_; }
  const QString& KeptConfigCopy() const { return keptConfigCopy_; }
  const QString& UnreadableConfigReason() const { return unreadableReason_; }
  // Called once per unreadable file: at once when the fact is already known, else when found.
  void SetUnreadableConfigHandler(std::function<void(const QString& keptCopy, const QString& reason)> handler);

  // Values of the file, named by their keys.
  int IPDetectMode = 0;
  QString IPAddress;
  QString defaultResource;
  bool sendPlainTextOnly = false;
  bool receivePlainTextOnly = false;
  QStringList resourceHistory;
  bool screensaverOptionHidden = false;  // machine hive "DisableAutoAway"
  QString autoUpdateLocation;
  int autoUpdateSetting = 0;
  bool contactTooltip = false;
  QString emoticonScheme;
  QStringList popupWindowEvents;
  bool popupAllEvents = false;
  bool autoClosePopup = false;
  std::vector<TJIDEntry> ignoreList;
  QList<QPair<QString, QColor>> colours;
  QList<QPair<QString, QString>> countryList;  // name, calling code; sorted by name
  std::vector<std::shared_ptr<TStatusMsg>> statusMsgs;
  std::vector<TJIDEntry> bookmarks;
  int fileTransPort = 0;
  int sysListHeight = 130;
  std::vector<std::shared_ptr<TProfile>> profiles;
  std::shared_ptr<TProfile> currentProfile;
  bool closeMinimizes = false;
  bool alwaysOnTop = false;
  bool autoConnect = false;
  bool autoReconnect = false;
  bool launchAtStart = false;
  bool showDebugWin = false;
  bool permConnection = false;
  bool useProxy = false;
  int proxyType = 0;
  QString proxyServer;
  int proxyPort = 0;
  QString proxyUser;
  QString proxyPassword;
  bool enterSendsMsg = false;
  bool enterSendsChat = false;
  bool popupMsg = false;
  bool popupChat = false;
  bool msgToFront = false;
  bool chatToFront = false;
  QString incomingFilePath;
  bool appendUserName = false;
  bool forceMsgStyle = false;
  bool forceChat = false;
  bool forceDiscreet = false;
  bool showBubbleHints = false;
  bool enablePopupWindowAnimation = false;
  int contactListTrans = 255;
  int popupTrans = 0;
  int trayAlertTime = 0;
  bool autoHide = false;
  bool enableHints = false;
  bool autoAcceptSub = false;
  bool autoAway = false;
  bool autoXA = false;
  bool XAScreenSaver = false;
  int autoAwayTime = 0;
  int autoXATime = 0;
  bool startMinimized = false;
  bool enableDocking = false;
  bool logMessages = false;
  QString defaultEvent;
  int priority = 0;
  TFontSetting defMsgFont;
  TFontSetting lastMsgFont;
  TFontSetting contactListFont;
  bool displayEmoticons = false;
  std::uint8_t popupWindowAnimation = 0;
  bool SSL = false;
  QString defaultEncryption;
  bool hideOfflineContacts = false;
  QString defaultIconSet;
  std::vector<TIconSetAssignment> iconSets;
  std::vector<TAssignment> sounds;
  std::vector<TAssignment> hotKeys;

 private:
  void ReadDocument();
  void ReadRemote(bool inRemote);  // false: the file has no such section
  void ReadLocal(bool inLocal);
  void BuildDocument();
  void KeepUnreadableConfig(const QString& path, const QString& reason);
  void NotifyUnreadableConfig();

  Locations where_;
  TXMLSettings xml_;
  bool configUnreadable_ = false;
  bool unreadableNotified_ = false;
  QString keptConfigCopy_;
  QString unreadableReason_;
  std::function<void(const QString&, const QString&)> unreadableHandler_;
};

}  // namespace kestrum
