/*
 * Implements the services object that components call back into, plus the host-side jobs around
 * it. These include reading component entries from the machine and user registry hives, loading
 * their libraries and running OnLoad then OnInit. They also cover installing and removing user
 * entries, keeping hot-key records and loading branding. Calls that need another program part go
 * through callbacks or sinks set elsewhere, and either raise or do nothing while those are unset.
 * Object creation walks the registered class factories, and the client identifier is fixed during
 * construction from the registry.
 */
#include "plugins/KAPIServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <random>

#include "core/Paths.h"
#include "core/Registry.h"
#include "kapi/QtString.h"
#include "plugins/ComponentLibrary.h"

namespace kestrum {

namespace {

// The library named by a component entry; a relative name is taken from the hive's folder.
QString LibraryOfEntry(const Registry& registry, Registry::Hive hive, const QString& key) {
  // Example: a Library value of "libchat.so" becomes libchat.so in the folder holding the hive's
  // file. An empty value means no library, and the caller raises.
  QString library = registry.Value(key, QStringLiteral("Library")).toString();
  if (library.isEmpty()) return {};
  if (QDir::isAbsolutePath(library)) return library;
  return QFileInfo(Registry::HivePath(hive)).absoluteDir().filePath(library);
}

QString RandomClientID() {
  // One 32-bit seed from std::random_device starts the generator. Twenty two-digit upper-case hex
  // bytes make a 40-character identifier.
  std::random_device seed;
  std::mt19937 generator(seed());
  std::uniform_int_distribution<int> byte(0, 254);  // 255 never occurs, as it never did
  QString id;
  for (int i = 0; i < 20; ++i) id += QStringLiteral("%1").arg(byte(generator), 2, 16, QLatin1Char('0')).toUpper();
  return id;
}

}  // namespace

QString EstablishClientID() {
  const QString key = QStringLiteral("Software\\Kestrum");
  const QString name = QStringLiteral("ClientID");
  {
    // The machine hive wins when it holds a value. Its scope ends before the user hive is opened.
    const Registry machine(Registry::Hive::Machine);
    if (machine.ValueExists(key, name)) return machine.Value(key, name).toString();
  }
  // The machine hive is read-only data of the installation, so the first start stores the
  // identifier per user.
  Registry user(Registry::Hive::User);
  if (user.ValueExists(key, name)) return user.Value(key, name).toString();
  QString id = RandomClientID();
  // SetValue runs outside the try, so only a kapi::Error from Sync is swallowed.
  user.SetValue(key, name, id);
  try {
    user.Sync();
  } catch (const kapi::Error&) {
    // Not stored: this run keeps its identifier and the next start makes another.
  }
  return id;
}

// Constructing the object reads the registry and may write a new client ID. Hot keys use the
// grab-nothing base facility until SetHotKeyFacility replaces it.
TKAPIServices::TKAPIServices()
    : LocalText(&TKAPIServices::DefaultLocalText),
      clientId_(EstablishClientID()),
      eventTypes_(kapi::Make<TKAPIEventTypes>()),
      hotKeyFacility_(std::make_unique<THotKeyFacility>()),
      programFolder_(DefaultProgramFolder()) {}

QString TKAPIServices::DefaultLocalText(const QString& key) {
  // LocalText starts out as this function. Any key other than these two gives "ERROR".
  if (key == QLatin1String("SComponentAlreadyInstalled")) return QStringLiteral("This component is already installed.");
  if (key == QLatin1String("SComponentNotInstalled")) return QStringLiteral("This component is not installed.");
  return QStringLiteral("ERROR");
}

// Plugin operations ---------------------------------------------------------------------------

HRESULT TKAPIServices::ExecuteCommand(BSTR commandID) {
  // A missing command collection, an unknown ID or a command without a target each end the call
  // without raising.
  return kapi::Guard([&] {
    if (!commands_) return;
    VARIANT index;
    index.vt = VT_BSTR;
    index.bstrVal = commandID;  // borrowed for the call
    kapi::ComPtr<IKAPICommand> command;
    kapi::Check(commands_->get_Item(index, command.Out()));
    if (!command) return;
    kapi::ComPtr<IKAPICommandTarget> target;
    kapi::Check(command->get_CommandTarget(target.Out()));
    // The context is whatever put_CurrentContext last stored, and it may be nil.
    if (target) kapi::Check(target->OnExecute(commandID, currentContext_.Get()));
  });
}

HRESULT TKAPIServices::RegisterEventType(BSTR id, BSTR name, std::uint32_t icon, VARIANT_BOOL incomingOnly) {
  return kapi::Guard([&] {
    // The last constructor flag is the inverse of incomingOnly, and the description is left empty.
    auto type = kapi::Make<TKAPIEventType>(kapi::ToQString(id), kapi::ToQString(name), QString(), icon,
                                           !FromVariantBool(incomingOnly));
    // The listener is told before Add, so it hears of the type even if Add then fails.
    if (OnEventTypeRegistered) OnEventTypeRegistered(kapi::ToQString(id), kapi::ToQString(name));
    kapi::Check(eventTypes_->Add(type.Get()));
  });
}

HRESULT TKAPIServices::QueueEvent(IKAPIEvent* event) {
  return kapi::Guard([&] {
    // Until the program sets OnQueueEvent, calls fail with E_NOTIMPL rather than being dropped;
    // EventCompleted behaves the same way.
    if (!OnQueueEvent) throw kapi::Error("The event queue does not exist yet", E_NOTIMPL);
    OnQueueEvent(event);
  });
}

HRESULT TKAPIServices::EventCompleted(IKAPIEvent* event) {
  return kapi::Guard([&] {
    if (!OnEventCompleted) throw kapi::Error("The event queue does not exist yet", E_NOTIMPL);
    OnEventCompleted(event);
  });
}

HRESULT TKAPIServices::WriteEventToDB(BSTR typeID, DATE timeStamp, KAPIHistoryEventDir direction, BSTR jid, BSTR name,
                                      BSTR text, BSTR field1, BSTR field2) {
  return kapi::Guard([&] {
    if (!OnWriteEventToDB) throw kapi::Error("The event database is not open");
    // Every BSTR is converted to a QString here, so the record holds its own text after the call.
    OnWriteEventToDB(TKAPIHistoryRecord{kapi::ToQString(typeID), timeStamp, direction, kapi::ToQString(jid),
                                        kapi::ToQString(name), kapi::ToQString(text), kapi::ToQString(field1),
                                        kapi::ToQString(field2)});
  });
}

HRESULT TKAPIServices::AddPopupEntry(BSTR text) {
  return kapi::Guard([&] {
    if (!popupSink_) throw kapi::Error("The notification window does not exist yet", E_NOTIMPL);
    // Plugins get blue text (0xFF0000 in their blue-green-red order) without an icon.
    popupSink_->AddNotice(kapi::ToQString(text), 0x0000FF, QString());
    popupSink_->PopUp();
  });
}

HRESULT TKAPIServices::RegisterEncryptor(IKAPIEncryptor* encryptor) {
  return kapi::Guard([&] {
    if (!encryptor) throw kapi::Error("Cannot register a nil encryptor", E_INVALIDARG);
    // No duplicate check is made: registering the same encryptor twice keeps two entries.
    encryptors_.emplace_back(encryptor);
  });
}

HRESULT TKAPIServices::GetVersion(KAPIVersionInfo* result) {
  return kapi::Guard([&] {
    KAPIVersionInfo& info = kapi::OutSlot(result);
    info.MajorVersion = KAPI_MAJOR_VERSION;
    info.MinorVersion = KAPI_MINOR_VERSION;
    info.Build = KAPI_BUILD_NUMBER;
    // ReleaseState is a newly allocated BSTR that the caller frees, as with any BSTR out-field.
    info.ReleaseState = kapi::AllocBStr(KAPI_RELEASE_STATE);
    info.APIVersion = static_cast<std::uint32_t>(KAPI_API_VERSION);
  });
}

HRESULT TKAPIServices::LogMessage(BSTR text) {
  return kapi::Guard([&] {
    // With no log sink, the text is dropped without an error.
    if (OnLogMessage) OnLogMessage(kapi::ToQString(text));
  });
}

HRESULT TKAPIServices::RegisterHotkey(BSTR id, BSTR name, BSTR defaultKey, IKAPIHotKey* hotKey) {
  return kapi::Guard([&] {
    TKAPIHotKey record;
    record.ID = kapi::ToQString(id);
    record.Name = kapi::ToQString(name);
    // Default text that does not parse gives code 0, which the facility records without grabbing.
    // The record still gets an index, so ChangeHotKey can set a key later.
    record.HotKey = TextToHotKey(kapi::ToQString(defaultKey));
    record.Callback = hotKey;
    record.Index = hotKeyFacility_->Register(record.HotKey);
    // IDs are not checked for duplicates. Two records with one ID are both kept, and ChangeHotKey
    // updates both.
    hotKeys_.push_back(std::move(record));
  });
}

HRESULT TKAPIServices::get_ClientID(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(clientId_, value); });
}

HRESULT TKAPIServices::RegisterClassFactory(IKAPIClassFactory* classFactory) {
  return kapi::Guard([&] {
    if (!classFactory) throw kapi::Error("Cannot register a nil class factory", E_INVALIDARG);
    // factoriesMutex_ guards the list, and CreateInstance copies the list under the same lock.
    const std::lock_guard lock(factoriesMutex_);
    factories_.emplace_back(classFactory);
  });
}

HRESULT TKAPIServices::CreateInstance(BSTR id, IUnknown** result) {
  // The out slot is cleared before any factory runs, so every failure and the no-match case leave
  // it nil.
  if (!result) return E_POINTER;
  *result = nullptr;
  return kapi::Guard([&] {
    std::vector<kapi::ComPtr<IKAPIClassFactory>> factories;
    {
      const std::lock_guard lock(factoriesMutex_);
      // Factories are called on the copy, outside the lock, so a factory may register another
      // factory or create objects itself while running.
      factories = factories_;
    }
    // Registration order decides: the first factory that makes an object wins. When none does, the
    // call ends with *result nil and no error raised.
    for (const auto& factory : factories) {
      kapi::ComPtr<IUnknown> object;
      const HRESULT hr = factory->CreateInstance(id, object.Out());
      if (FAILED(hr)) {
        // The factory's own error text (already stored) is the result.
        kapi::Check(hr);
      }
      if (object) {
        *result = object.Detach();
        return;
      }
    }
  });
}

HRESULT TKAPIServices::get_APIVersion(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(std::int32_t{KAPI_API_VERSION}, value); });
}

HRESULT TKAPIServices::get_MajorVersion(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(static_cast<std::int32_t>(KAPI_MAJOR_VERSION), value); });
}

HRESULT TKAPIServices::get_MinorVersion(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(static_cast<std::int32_t>(KAPI_MINOR_VERSION), value); });
}

HRESULT TKAPIServices::get_BuildNumber(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(static_cast<std::int32_t>(KAPI_BUILD_NUMBER), value); });
}

HRESULT TKAPIServices::get_ReleaseState(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(KAPI_RELEASE_STATE, value); });
}

HRESULT TKAPIServices::get_Stanzer(IStanzer** value) {
  return kapi::Guard([&] { kapi::Return(stanzer_, value); });
}

HRESULT TKAPIServices::get_EventTypes(IKAPIEventTypes** value) {
  return kapi::Guard([&] { kapi::Return(eventTypes_, value); });
}

HRESULT TKAPIServices::get_Commands(IKAPICommands** value) {
  return kapi::Guard([&] { kapi::Return(commands_, value); });
}

HRESULT TKAPIServices::get_Branding(IKAPIBranding** value) {
  return kapi::Guard([&] { kapi::Return(branding_, value); });
}

HRESULT TKAPIServices::get_CurrentContext(IKAPICommandContext** value) {
  return kapi::Guard([&] { kapi::Return(currentContext_, value); });
}

HRESULT TKAPIServices::put_CurrentContext(IKAPICommandContext* value) {
  return kapi::Guard([&] { currentContext_ = value; });
}

HRESULT TKAPIServices::get_Menus(IKAPIMenus** value) {
  return kapi::Guard([&] { kapi::Return(menus_, value); });
}

HRESULT TKAPIServices::get_ImageManager(IKAPIImageManager** value) {
  return kapi::Guard([&] { kapi::Return(imageManager_, value); });
}

HRESULT TKAPIServices::get_SelectedItem(IJabberRosterItem** value) {
  return kapi::Guard([&] {
    // The slot is set to nil first, so each early return below means no selected item rather than
    // an error.
    kapi::OutSlot(value) = nullptr;
    if (!selectedContactSource_ || !stanzer_) return;
    const QString jidText = selectedContactSource_->SelectedJID();
    if (jidText.isEmpty()) return;
    kapi::ComPtr<IJabberRoster> roster;
    kapi::Check(stanzer_->get_Roster(roster.Out()));
    if (!roster) return;
    // This goes through this object's own factories. CreateObjectByID gives nil without raising
    // when no factory knows the ID, hence the check.
    const kapi::ComPtr<IJID> jid = CreateObjectByID(QStringLiteral("Kestrum.Jabber.JID")).As<IJID>();
    if (!jid) throw kapi::Error("Could not create object: Kestrum.Jabber.JID");
    const kapi::BStr text = kapi::ToBStr(jidText);
    kapi::Check(jid->Parse(text.Get()));
    // Find writes its result straight into the caller's slot.
    kapi::Check(roster->Find(jid.Get(), value));
  });
}

kapi::ComPtr<IUnknown> TKAPIServices::CreateObjectByID(const QString& id) {
  const kapi::BStr bid = kapi::ToBStr(id);
  kapi::ComPtr<IUnknown> object;
  // If no factory makes the object, that is not a failure here; the result is simply nil.
  kapi::Check(CreateInstance(bid.Get(), object.Out()));
  return object;
}

// Component manager ---------------------------------------------------------------------------

void TKAPIServices::LoadHive(int hiveNumber) {
  // The int is a Registry::Hive value, as LoadComponents passes it.
  const auto hive = static_cast<Registry::Hive>(hiveNumber);
  const Registry registry(hive);
  for (const QString& name : registry.SubKeys(kComponentsKey)) {
    const QString key = kComponentsKey + QLatin1Char('\\') + name;
    TKAPIComponent record;
    // Any failure from here on is kept in the record as lsFailed with its message, and the entry
    // is still listed.
    try {
      const QString libraryFile = LibraryOfEntry(registry, hive, key);
      if (libraryFile.isEmpty()) throw kapi::Error("No library registered for " + name.toStdString());
      const TComponentLibrary library = OpenComponentLibrary(libraryFile);
      // The library must declare exactly the subkey name, compared with case.
      if (ComponentLibraryProgID(library) != name)
        throw kapi::Error(libraryFile.toStdString() + " does not serve " + name.toStdString());
      record.Component = CreateComponentObject(library).As<IKAPIComponent>();
      if (!record.Component) throw kapi::Error(name.toStdString() + " is not a component");
      std::int32_t required = 0;
      kapi::Check(record.Component->get_RequiredAPIVersion(&required));
      std::int32_t host = 0;
      kapi::Check(get_APIVersion(&host));
      // Example: host version 3 with required version 4 marks the entry lsNeedsNewerHost. It keeps
      // its object, but LoadComponents and InitComponents skip it.
      if (host < required) record.LoadStatus = lsNeedsNewerHost;
    } catch (const std::exception& e) {
      record.LoadStatus = lsFailed;
      record.LoadError = QString::fromUtf8(e.what());
    }
    record.ID = name;
    // Name and Description are read even for failed entries, so they can still be shown.
    record.Name = registry.Value(key, QStringLiteral("Name")).toString();
    record.Description = registry.Value(key, QStringLiteral("Description")).toString();
    // An entry without these values is shown as hidden and not removable.
    record.Visible = registry.Value(key, QStringLiteral("Visible"), 0).toInt() != 0;
    record.Removable = registry.Value(key, QStringLiteral("Removable"), 0).toInt() != 0;
    components_.push_back(std::move(record));
  }
}

void TKAPIServices::LoadComponents() {
  // Machine entries come first. A user entry with the same name is added as a second record, not
  // merged.
  LoadHive(static_cast<int>(Registry::Hive::Machine));
  LoadHive(static_cast<int>(Registry::Hive::User));
  // By index: OnLoad must not see the list move under it.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    if (components_[i].LoadStatus != lsLoaded) continue;
    // The local ComPtr keeps the object referenced for the whole OnLoad call.
    const kapi::ComPtr<IKAPIComponent> component = components_[i].Component;
    // A failing OnLoad raises out of the loop, so later components are not loaded.
    kapi::Check(component->OnLoad(this));
  }
}

void TKAPIServices::InitComponents() {
  // Runs OnInit for the same loaded entries in the same order. Entries that failed or need a newer
  // host are skipped.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    if (components_[i].LoadStatus != lsLoaded) continue;
    const kapi::ComPtr<IKAPIComponent> component = components_[i].Component;
    // As in LoadComponents, the first failure stops the remaining components.
    kapi::Check(component->OnInit());
  }
}

QString TKAPIServices::FindComponentProgID(const QString& fileName) {
  try {
    const TComponentLibrary library = OpenComponentLibrary(fileName);
    QString progID = ComponentLibraryProgID(library);
    if (!IsValidProgID(progID)) return {};
    // An object is created only to test for IKAPIComponent.
    if (!CreateComponentObject(library).As<IKAPIComponent>()) return {};
    return progID;
  } catch (const std::exception&) {
    return {};  // not a component: the caller says so
  }
}

void TKAPIServices::InstallComponent(const QString& id, const QString& name, bool visible, bool removable,
                                     const QString& description, const QString& libraryFile) {
  // The ID becomes a key name: separators would write outside the entry.
  if (!IsValidProgID(id)) throw EKAPIComponentError("Invalid component ID: " + id.toStdString());
  Registry user(Registry::Hive::User);
  const QString key = kComponentsKey + QLatin1Char('\\') + id;
  // Only the user hive is checked and written. components_ is not touched, so the entry is seen
  // only by a later LoadComponents.
  if (user.KeyExists(key))
    throw EKAPIComponentError(LocalText(QStringLiteral("SComponentAlreadyInstalled")).toStdString());
  user.CreateKey(key);
  user.SetValue(key, QStringLiteral("Name"), name);
  user.SetValue(key, QStringLiteral("Description"), description);
  // The flags are stored as 1 or 0, which LoadHive reads back with toInt.
  user.SetValue(key, QStringLiteral("Removable"), removable ? 1 : 0);
  user.SetValue(key, QStringLiteral("Visible"), visible ? 1 : 0);
  // The path is stored absolute, so LibraryOfEntry uses it as is rather than resolving it against
  // the hive's folder.
  user.SetValue(key, QStringLiteral("Library"), QFileInfo(libraryFile).absoluteFilePath());
  // Unlike in EstablishClientID, errors from Sync reach the caller.
  user.Sync();
}

void TKAPIServices::UninstallComponent(const QString& id) {
  Registry user(Registry::Hive::User);
  const QString key = kComponentsKey + QLatin1Char('\\') + id;
  // An empty ID would name the whole Components key.
  if (!IsValidProgID(id) || !user.KeyExists(key))
    throw EKAPIComponentError(LocalText(QStringLiteral("SComponentNotInstalled")).toStdString());
  // Only the user hive's entry is deleted; components_ keeps its record.
  user.DeleteKey(key);
  user.Sync();
}

// Hot keys ------------------------------------------------------------------------------------

void TKAPIServices::SetHotKeyFacility(std::unique_ptr<THotKeyFacility> facility) {
  // A null facility falls back to the base, so hotKeyFacility_ is never null. Records made earlier
  // keep the indices the old facility gave them.
  hotKeyFacility_ = facility ? std::move(facility) : std::make_unique<THotKeyFacility>();
}

void TKAPIServices::ChangeHotKey(const QString& id, const QString& text) {
  // Every record with this ID is updated. An unknown ID changes nothing, and text that does not
  // parse sets code 0.
  for (auto& record : hotKeys_) {
    if (record.ID != id) continue;
    record.HotKey = TextToHotKey(text);
    hotKeyFacility_->Change(record.Index, record.HotKey);
  }
}

void TKAPIServices::HotKeyPressed(std::uint16_t index) {
  // Copies: a callback may register further hot keys.
  const std::vector<TKAPIHotKey> records = hotKeys_;
  for (const auto& record : records) {
    // Records without a callback are skipped. A failing callback raises and stops the rest.
    if (record.Index != index || !record.Callback) continue;
    const kapi::BStr id = kapi::ToBStr(record.ID);
    kapi::Check(record.Callback->Pressed(id.Get()));
  }
}

// Branding and folders ------------------------------------------------------------------------

QString TKAPIServices::DefaultProgramFolder() { return Paths::ProgramDir() + QLatin1Char('/'); }

void TKAPIServices::SetProgramFolder(const QString& folder) {
  // Example: "/opt/kestrum" becomes "/opt/kestrum/", so LoadBranding can append its relative path
  // directly.
  programFolder_ = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void TKAPIServices::LoadBranding() {
  // ReadBrandingFile raises before the assignment, so a failed load leaves any earlier branding in
  // place.
  branding_ = kapi::Make<TBranding>(ReadBrandingFile(programFolder_ + QStringLiteral("Branding/branding.xml")));
}

QString TKAPIServices::CreateAppDataFolder() {
  // LoadBranding must have run first; with no branding or no AppName this raises.
  if (!branding_ || branding_->Data().AppName.isEmpty()) throw kapi::Error("The branding names no application");
  const QString appName = branding_->Data().AppName;
  // Rejecting separators, "." and ".." keeps the name to one folder level under the app-data
  // directory.
  if (!IsValidProgID(appName) || appName == QLatin1String(".") || appName == QLatin1String(".."))
    throw kapi::Error("The application name cannot name a folder: " + appName.toStdString());
  appDataFolder_ = Paths::AppDataDir(appName) + QLatin1Char('/');
  return appDataFolder_;
}

}  // namespace kestrum
