// The services object: the one object through which components reach the program, and the
// holder of the program's plugin-facing registries (class factories, components, event types,
// encryptors, hot keys, branding, the installation identifier).
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "events/EventTypes.h"
#include "plugins/Branding.h"
#include "plugins/HotKeys.h"
#include "plugins/KAPIComponent.h"
#include "plugins/ProgramSinks.h"
#include "tlb/Jabber.h"
#include "tlb/KAPI.h"

namespace kestrum {

// Registry key of the component entries, in both hives.
inline const QString kComponentsKey = QStringLiteral("Software\\Kestrum\\Components");

// One history record as WriteEventToDB hands it on.
struct TKAPIHistoryRecord {
  QString TypeID;
  DATE TimeStamp = 0;
  KAPIHistoryEventDir Direction = hedIncoming;
  QString JID;
  QString Name;
  QString Text;
  QString Field1;
  QString Field2;
};

class TKAPIServices final : public kapi::Object<IKAPIServices> {
 public:
  // Establishes the installation identifier (user hive) as its first act.
  TKAPIServices();

  // IKAPIServices
  HRESULT ExecuteCommand(BSTR commandID) override;
  HRESULT RegisterEventType(BSTR id, BSTR name, std::uint32_t icon, VARIANT_BOOL incomingOnly) override;
  HRESULT QueueEvent(IKAPIEvent* event) override;
  HRESULT EventCompleted(IKAPIEvent* event) override;
  HRESULT WriteEventToDB(BSTR typeID, DATE timeStamp, KAPIHistoryEventDir direction, BSTR jid, BSTR name, BSTR text,
                         BSTR field1, BSTR field2) override;
  HRESULT AddPopupEntry(BSTR text) override;
  HRESULT RegisterEncryptor(IKAPIEncryptor* encryptor) override;
  HRESULT GetVersion(KAPIVersionInfo* result) override;
  HRESULT LogMessage(BSTR text) override;
  HRESULT RegisterHotkey(BSTR id, BSTR name, BSTR defaultKey, IKAPIHotKey* hotKey) override;
  HRESULT get_ClientID(BSTR* value) override;
  HRESULT RegisterClassFactory(IKAPIClassFactory* classFactory) override;
  HRESULT CreateInstance(BSTR id, IUnknown** result) override;
  HRESULT get_APIVersion(std::int32_t* value) override;
  HRESULT get_MajorVersion(std::int32_t* value) override;
  HRESULT get_MinorVersion(std::int32_t* value) override;
  HRESULT get_BuildNumber(std::int32_t* value) override;
  HRESULT get_ReleaseState(BSTR* value) override;
  HRESULT get_Stanzer(IStanzer** value) override;
  HRESULT get_EventTypes(IKAPIEventTypes** value) override;
  HRESULT get_Commands(IKAPICommands** value) override;
  HRESULT get_Branding(IKAPIBranding** value) override;
  HRESULT get_CurrentContext(IKAPICommandContext** value) override;
  HRESULT put_CurrentContext(IKAPICommandContext* value) override;
  HRESULT get_Menus(IKAPIMenus** value) override;
  HRESULT get_ImageManager(IKAPIImageManager** value) override;
  HRESULT get_SelectedItem(IJabberRosterItem** value) override;

  // Object creation for the program's own code: raises on a factory failure; nil for an ID
  // that no factory knows.
  kapi::ComPtr<IUnknown> CreateObjectByID(const QString& id);

  // Component manager. These raise on failure (OnLoad and OnInit failures included).
  void LoadComponents();
  void InitComponents();
  const std::vector<TKAPIComponent>& Components() const { return components_; }
  // The ProgID of the component in a library file, or empty when the file holds none.
  static QString FindComponentProgID(const QString& fileName);
  // Writes a user-hive entry; the library file is what the host opens to create the
  // component. Raises EKAPIComponentError when the entry exists already.
  void InstallComponent(const QString& id, const QString& name, bool visible, bool removable,
                        const QString& description, const QString& libraryFile);
  // Deletes a user-hive entry; raises EKAPIComponentError when there is none.
  void UninstallComponent(const QString& id);

  // Hot keys.
  void SetHotKeyFacility(std::unique_ptr<THotKeyFacility> facility);
  // Gives every record with this ID the key of text (settings, preferences page).
  void ChangeHotKey(const QString& id, const QString& text);
  // The facility reports a press: Pressed(ID) on the callback of every record with the index.
  void HotKeyPressed(std::uint16_t index);
  const std::vector<TKAPIHotKey>& HotKeys() const { return hotKeys_; }

  const std::vector<kapi::ComPtr<IKAPIEncryptor>>& Encryptors() const { return encryptors_; }
  TKAPIEventTypes& EventTypeList() { return *eventTypes_; }
  QString ClientID() const { return clientId_; }

  // Branding and folders.
  // The read-only program folder with a trailing separator: KESTRUM_DATA_DIR, else
  // <executable folder>/../share/kestrum/.
  static QString DefaultProgramFolder();
  QString ProgramFolder() const { return programFolder_; }
  void SetProgramFolder(const QString& folder);
  // Reads "Branding/branding.xml" of the program folder; raises when it cannot be read.
  void LoadBranding();
  const TBranding* Branding() const { return branding_.Get(); }
  // $XDG_DATA_HOME/<application name> (default ~/.local/share), created with mode 0700.
  // Needs the branding.
  QString CreateAppDataFolder();
  QString AppDataFolder() const { return appDataFolder_; }

  // Objects the program creates later and hands over.
  void SetStanzer(IStanzer* client) { stanzer_ = client; }
  void SetCommands(IKAPICommands* commands) { commands_ = commands; }
  void SetMenus(IKAPIMenus* menus) { menus_ = menus; }
  void SetImageManager(IKAPIImageManager* images) { imageManager_ = images; }
  // Not owned; each must outlive the services object or be reset to nil first.
  void SetPopupSink(PopupNoticeSink* sink) { popupSink_ = sink; }
  void SetSelectedContactSource(SelectedContactSource* source) { selectedContactSource_ = source; }

  // Hooks the program sets.
  // Localised text of a message key; the default knows the English texts of the keys used here.
  std::function<QString(const QString& key)> LocalText;
  // Stores a history record; without it WriteEventToDB fails (no event database yet).
  std::function<void(const TKAPIHistoryRecord&)> OnWriteEventToDB;
  // Appends a line to the XML console; without it log lines are dropped.
  std::function<void(const QString&)> OnLogMessage;
  // The event queue: queuing (raises to refuse) and completing an event; without them both
  // operations fail.
  std::function<void(IKAPIEvent*)> OnQueueEvent;
  std::function<void(IKAPIEvent*)> OnEventCompleted;
  // Creates the send action of a newly registered event type (main window).
  std::function<void(const QString& id, const QString& name)> OnEventTypeRegistered;

  static QString DefaultLocalText(const QString& key);

 private:
  void LoadHive(int hive);

  QString clientId_;
  mutable std::mutex factoriesMutex_;  // CreateInstance also runs on connection threads
  std::vector<kapi::ComPtr<IKAPIClassFactory>> factories_;
  kapi::ComPtr<TKAPIEventTypes> eventTypes_;
  kapi::ComPtr<IKAPICommands> commands_;
  kapi::ComPtr<IKAPIImageManager> imageManager_;
  kapi::ComPtr<IKAPIMenus> menus_;
  kapi::ComPtr<TBranding> branding_;
  kapi::ComPtr<IKAPICommandContext> currentContext_;
  kapi::ComPtr<IStanzer> stanzer_;
  std::vector<TKAPIHotKey> hotKeys_;
  std::unique_ptr<THotKeyFacility> hotKeyFacility_;
  PopupNoticeSink* popupSink_ = nullptr;
  SelectedContactSource* selectedContactSource_ = nullptr;
  std::vector<TKAPIComponent> components_;
  std::vector<kapi::ComPtr<IKAPIEncryptor>> encryptors_;
  QString programFolder_;
  QString appDataFolder_;
};

// The installation identifier: the "ClientID" value under "Software\Kestrum", read from the
// machine hive when an installation put one there, else from the user hive, where a new one
// (40 upper-case hexadecimal digits) is stored on first use.
QString EstablishClientID();

}  // namespace kestrum
