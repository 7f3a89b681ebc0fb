/*
 * Parses the command line, then builds the running messenger piece by piece inside one Program
 * value and runs the Qt event loop. Run makes the services object and the engine first, then the
 * language, the branding, the settings and the per-user lock, any of which can end start-up
 * through StartupError with exit code 1. It then makes the windows, menus, notices, status, event
 * queue, message windows and main controller, and wires them together with lambdas that capture
 * the Program by reference. Several of those lambdas reach members made later and check them for
 * null first, so the order of creation in Run matters. When the loop ends, Program's destructor
 * closes the open windows and clears what was set on the services object, and then the members are
 * destroyed in reverse order.
 */
#include "main/Startup.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <memory>

#include "about/AboutWindow.h"
#include "commands/BrandMenu.h"
#include "commands/CommandSet.h"
#include "commands/IconSetMenu.h"
#include "commands/ImageResolver.h"
#include "commands/KAPIMenus.h"
#include "commands/MainMenus.h"
#include "commands/ProgramHotKeys.h"
#include "commands/TActionList.h"
#include "contacts/TContactListEx.h"
#include "core/Localization.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/TimerFactory.h"
#include "events/ContactJID.h"
#include "events/EventQueue.h"
#include "events/IncomingTraffic.h"
#include "events/OobOffers.h"
#include "events/TKestrumEventCreator.h"
#include "eventwindows/EventWindows.h"
#include "eventwindows/TRosterExchangeForm.h"
#include "history/EventStore.h"
#include "historywindows/HistoryWindows.h"
#include "historywindows/THeadlineForm.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"
#include "looks/EmoticonSchemeList.h"
#include "looks/IconSetManager.h"
#include "looks/ImageManager.h"
#include "looks/SoundBackendPulse.h"
#include "looks/SoundSchemeManager.h"
#include "main/AccountWindows.h"
#include "main/ErrorReport.h"
#include "main/KestrumApplication.h"
#include "main/MainCommands.h"
#include "main/MainController.h"
#include "main/MainWindowView.h"
#include "main/NetworkWatch.h"
#include "main/NotifyWindowSink.h"
#include "main/ShownMarker.h"
#include "main/SingleInstance.h"
#include "main/StandInWindows.h"
#include "main/TExceptionForm.h"
#include "main/TMainForm.h"
#include "main/TXMLConsoleForm.h"
#include "main/TextLog.h"
#include "main/TrayBlinker.h"
#include "messaging/MessageEntryTools.h"
#include "messaging/MessageWindows.h"
#include "notify/SoundTimer.h"
#include "notify/TNotifyWindow.h"
#include "plugins/InstanceCreators.h"
#include "plugins/KAPIServices.h"
#include "roster/NotifyWindowPresenceNotices.h"
#include "roster/RosterListController.h"
#include "roster/RosterListWiring.h"
#include "roster/WidgetRosterDialogs.h"
#include "sending/EncryptionChoice.h"
#include "sending/MessageSender.h"
#include "status/StatusCodes.h"
#include "status/StatusController.h"
#include "status/StatusMenu.h"
#include "status/StatusWindows.h"
#include "status/X11IdleSource.h"
#include "widgets/WindowFactory.h"
#include "widgets/WindowGeometryStore.h"

namespace kestrum {

namespace {

// Builds "major.minor.build (state)" from the KAPI version macros; the release state is a UTF-16
// string, hence fromUtf16. It is used by --version and by the message shown when no language can
// be chosen.
QString VersionText() {
  return QStringLiteral("%1.%2.%3 (%4)")
      .arg(KAPI_MAJOR_VERSION)
      .arg(KAPI_MINOR_VERSION)
      .arg(KAPI_BUILD_NUMBER)
      .arg(QString::fromUtf16(KAPI_RELEASE_STATE));
}

// Printed for --help and after an unknown option; the XDG variable names are printed as they
// stand, not expanded.
const char kHelp[] =
    "Usage: kestrum [--help | --version]\n"
    "Kestrum Instant Messenger, a Jabber client. Accounts and settings are kept in\n"
    "$XDG_DATA_HOME/Kestrum and $XDG_CONFIG_HOME/Kestrum.\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

// A start-up failure: on standard error always, and in a dialog where somebody can see one.
void StartupError(const QString& text) {
  // Encoded in the local 8-bit encoding so that the terminal can show it; this line is written
  // whatever the platform.
  std::fprintf(stderr, "kestrum: %s\n", text.toLocal8Bit().constData());
  // The offscreen and minimal platforms show nothing, so a modal box there could never be seen or
  // dismissed; on those platforms only the standard error line appears.
  const QString platform = QGuiApplication::platformName();
  if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
    QMessageBox::critical(nullptr, QCoreApplication::applicationName(), text);
}

// Wayland sessions run the program through XWayland: hot keys, the idle time and window
// placement need X11.
void ChoosePlatform() {
  // An explicit QT_QPA_PLATFORM set by the user is left alone; this must run before the
  // application object is made, because Qt reads the variable then.
  if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "xcb");
}

// The waiting events as the main controller and the tray see them.
class QueuedEvents final : public PendingEvents {
 public:
  // Filled in by CreateEvents once the queue exists; until then the count is 0, the icon ID is
  // empty and OpenFirst does nothing.
  EventQueue* queue = nullptr;
  int Count() const override { return queue ? queue->Count() : 0; }
  // An event type's icon has the type's ID.
  QString FirstIconId() const override { return queue ? queue->FirstTypeID() : QString(); }
  void OpenFirst() override {
    if (queue) queue->OpenFirst();
  }
};

// The pieces of the running program, made in start-up order and destroyed in reverse.
struct Program {
  // Made first in Run and, as the first member, destroyed last, so the clearing in the destructor
  // can still reach it.
  kapi::ComPtr<TKAPIServices> services;
  kapi::ComPtr<IStanzer> engine;
  std::unique_ptr<TSettings> settings;
  std::unique_ptr<SingleInstance> instance;
  HiveWindowGeometryStore geometry;
  TIconSetManager icons;
  kapi::ComPtr<TKAPIImageManager> images;
  QtTimerFactory timers;
  WindowFactory windows;
  std::unique_ptr<TSoundSchemeManager> sounds;
  std::unique_ptr<TEmoticonSchemeList> emoticons;
  std::unique_ptr<SoundTimer> soundTimer;
  // The action list outlives the command set and the menus that show its actions.
  TActionList actions;
  kapi::ComPtr<TKAPIMenus> menus;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<TXMLConsoleForm> console;
  TMainMenus mainMenus;
  std::unique_ptr<QMenu> statusMenu;
  // Kept only as a raw pointer; the popup and the double-click handler in Run use it.
  QMenu* brandMenu = nullptr;  // the form's
  // Without a parent, so that notices show while the main window is in the tray.
  std::unique_ptr<TNotifyWindow> notifyWindow;
  std::unique_ptr<QSystemTrayIcon> tray;
  std::unique_ptr<TextLog> xmlLog;
  std::unique_ptr<TextLog> errorLog;
  ExceptionWindows exceptionWindows;
  std::unique_ptr<ErrorReport> errors;
  std::unique_ptr<MainWindowView> view;
  std::unique_ptr<NotifyWindowNotices> notices;
  std::unique_ptr<NotifyWindowPopups> popups;
  std::unique_ptr<LoginDialogPrompt> login;
  std::unique_ptr<MessageBoxQuestions> questions;
  // Made before the message windows that send through them, gone after.
  std::unique_ptr<MessageSender> sender;
  std::unique_ptr<EncryptionChoice> encryption;
  // Handed by reference to the tray blinker and the main controller before its queue pointer is
  // set.
  QueuedEvents events;
  // The contact lists are made after the queue whose events they show.
  ContactListsRelay contactLists;
  // Shared with the event creator, the incoming traffic handler and each offer handler, so it may
  // be held by them after this pointer is gone.
  std::shared_ptr<EventEnvironment> eventEnvironment;
  std::unique_ptr<EventQueue> eventQueue;
  std::unique_ptr<RosterExchangeWindows> rosterExchange;
  std::unique_ptr<IncomingTraffic> traffic;
  // Gone before the queue: a window closing completes its event.
  std::unique_ptr<EventWindows> eventWindows;
  std::unique_ptr<MessageWindows> messageWindows;
  std::unique_ptr<TrayBlinker> blinker;
  std::unique_ptr<IdleSource> idle;
  std::unique_ptr<StatusController> status;
  std::unique_ptr<MainController> controller;
  std::unique_ptr<StatusWindows> statusWindows;
  TContactListEx* contactList = nullptr;  // the form's
  TContactListEx* systemList = nullptr;   // the form's
  std::unique_ptr<NotifyWindowPresenceNotices> presenceNotices;
  std::unique_ptr<WidgetRosterDialogs> rosterDialogs;
  std::unique_ptr<RosterListController> roster;
  // Gone before the main controller: a registration under way lets go of it on the way out.
  std::unique_ptr<AccountWizardWindow> wizard;
  std::unique_ptr<EventStore> eventStore;
  // The one "Headlines" window while it is open.
  QPointer<THeadlineForm> headlines;
  // Assigned from CreateCommandSet only after the settings are loaded.
  TCommandSet commandSet;
  std::unique_ptr<NetworkWatch> network;

  // The services object outlives everything here: it lets go of what it was handed first.
  ~Program() {
    // Windows are closed before any member is destroyed, so that completing their events and
    // sending still reach live objects.
    if (eventWindows) eventWindows->CloseAll();
    if (messageWindows) messageWindows->CloseAll();
    // Other holders of the shared environment could otherwise keep a pointer to message windows
    // that are about to be destroyed.
    if (eventEnvironment) eventEnvironment->messageWindows = nullptr;
    // The roster controller is declared after this relay and so is destroyed first; the relay
    // stops forwarding to it here.
    contactLists.target = nullptr;
    // If making the services object threw, nothing was ever handed to it.
    if (!services) return;
    // These callbacks capture the Program by reference and these sinks point at members destroyed
    // before the services object; clearing them keeps a late call from a component out of freed
    // memory.
    services->OnQueueEvent = nullptr;
    services->OnEventCompleted = nullptr;
    services->SetPopupSink(nullptr);
    services->SetSelectedContactSource(nullptr);
    services->SetCommands(nullptr);
    services->SetMenus(nullptr);
    services->SetImageManager(nullptr);
    services->OnLogMessage = nullptr;
    services->OnWriteEventToDB = nullptr;
  }
};

// Creates the component registered under the engine's class ID, asks it for IStanzer and gives it
// to the services object. It throws kapi::Error when no such component exists or it lacks the
// interface, and RunKestrum turns that into a start-up error.
kapi::ComPtr<IStanzer> CreateEngine(TKAPIServices& services) {
  auto object = services.CreateObjectByID(QStringLiteral("Kestrum.Jabber.Client"));
  auto engine = object ? object.As<IStanzer>() : kapi::ComPtr<IStanzer>();
  if (!engine) throw kapi::Error("The engine component is not installed");
  services.SetStanzer(engine.Get());
  return engine;
}

void RegisterBuiltInEventTypes(Program& p) {
  // The factory holds the shared event environment, so the events it creates reach the same
  // services, windows and notices as the rest of the program.
  kapi::Check(p.services->RegisterClassFactory(kapi::Make<TKestrumEventCreator>(p.eventEnvironment).Get()));
  for (const auto& type : KestrumEventTypes()) {
    // Types that are not marked BuiltIn are skipped.
    if (!type.BuiltIn) continue;
    const auto id = kapi::BStr(std::u16string_view(type.ID));
    const auto name = kapi::ToBStr(LocalizedText(QString::fromLatin1(type.NameKey)));
    // A negative image index is registered as 0, since the parameter is unsigned.
    const int icon = p.icons.ImageIndex(QString::fromUtf16(type.ID));
    // The last argument is the inverse of Sendable: a sendable type passes VARIANT_FALSE, any
    // other type passes VARIANT_TRUE.
    kapi::Check(p.services->RegisterEventType(id.Get(), name.Get(), static_cast<std::uint32_t>(icon < 0 ? 0 : icon),
                                              type.Sendable ? VARIANT_FALSE : VARIANT_TRUE));
  }
}

// The compose and chat windows, with what they need from the program made later reached
// through it when they are used.
void CreateMessageWindows(Program& p, const IconLookup& iconOf) {
  MessageWindows::Services services;
  services.ports.services = p.services.Get();
  services.ports.engine = p.engine.Get();
  services.ports.settings = p.settings.get();
  services.ports.timers = &p.timers;
  services.ports.sender = p.sender.get();
  services.ports.encryption = p.encryption.get();
  // The controller is made after the message windows, so the nickname is empty until it exists;
  // the sound player and the emoticon scheme already exist here and are not checked.
  services.ports.nickname = [&p] { return p.controller ? p.controller->AccountName() : QString(); };
  services.ports.playSound = [&p](const QString& id) { p.sounds->Play(id); };
  services.geometry = &p.geometry;
  services.icons = &p.icons;
  services.icon = iconOf;
  services.emoticons = [&p]() -> const TEmoticonScheme* { return p.emoticons->Current(); };
  // Keeps asking the queue for the first chat message event from this JID and opens each one in
  // turn until none is left.
  services.openWaitingChats = [&p](const QString& jid) {
    while (auto event = p.eventQueue->FirstFrom(jid, QStringLiteral("Kestrum.ChatMsg")))
      p.eventQueue->Open(event.Get());
  };
  services.pickContacts = [&p](QWidget* parent, std::function<void(std::vector<Recipient>)> chosen) {
    // The roster controller is made later in WireContactLists; until then choosing recipients does
    // nothing.
    if (!p.roster) return;
    OpenContactPicker(
        *p.roster, LocalizedText(QStringLiteral("SChooseRecipients")), false,
        [chosen = std::move(chosen)](const TfrmContactPicker::Items& items) {
          std::vector<Recipient> recipients;
          for (const auto& item : items) {
            // Each picked item is read through IJabberObject for its JID and its display name,
            // which together make one Recipient.
            auto jid = kapi::ReadRef(static_cast<IJabberObject*>(item.Get()), &IJabberObject::get_JID);
            recipients.push_back(
                {FullJID(jid.Get()), QString::fromStdU16String(kapi::Read(static_cast<IJabberObject*>(item.Get()),
                                                                          &IJabberObject::get_Name))});
          }
          chosen(recipients);
        },
        parent);
  };
  p.messageWindows = std::make_unique<MessageWindows>(std::move(services));
  // Lets event handling open message windows; the destructor clears this pointer again before the
  // windows go.
  p.eventEnvironment->messageWindows = p.messageWindows.get();
}

// The events: what they reach, their queue behind the tray and the services object, the
// handling of incoming messages and subscriptions, and the windows opened for them.
void CreateEvents(Program& p, const IconLookup& iconOf) {
  // The sender and the encryption choice come first because the message windows made at the end of
  // this function take pointers to both.
  p.sender = std::make_unique<MessageSender>(p.services.Get(), p.engine);
  p.encryption = std::make_unique<EncryptionChoice>(EncryptionChoice::Parts{
      p.services.Get(), [&p] { return p.services->Encryptors(); }, *p.settings, &p.geometry, iconOf});
  auto env = std::make_shared<EventEnvironment>();
  env->services = p.services.Get();
  env->engine = p.engine.Get();
  env->settings = p.settings.get();
  env->timers = &p.timers;
  // Needs the notify window and the status controller; Run makes both before calling here.
  env->notices = &p.notifyWindow->Notices();
  env->status = p.status.get();
  env->playSound = [&p](const QString& id) { p.sounds->Play(id); };
  env->icon = iconOf;
  // A window opened for an event comes up on top by itself; the main window stays where it is.
  env->viewHeadlines = [&p] { p.mainMenus.ViewHeadlines->trigger(); };
  p.eventEnvironment = env;

  EventQueue::Ports ports;
  ports.services = p.services.Get();
  ports.engine = p.engine.Get();
  ports.settings = p.settings.get();
  ports.notices = &p.notifyWindow->Notices();
  ports.lists = &p.contactLists;
  ports.status = p.status.get();
  ports.icon = iconOf;
  // Dereferences the blinker unchecked; Run makes the blinker before calling CreateEvents.
  ports.changed = [&p] { p.blinker->EventsChanged(); };
  p.eventQueue = std::make_unique<EventQueue>(ports);
  p.events.queue = p.eventQueue.get();
  p.rosterExchange = std::make_unique<RosterExchangeWindows>(&p.geometry);
  p.traffic = std::make_unique<IncomingTraffic>(env, *p.eventQueue, p.contactLists, p.rosterExchange.get());
  p.eventWindows = std::make_unique<EventWindows>(EventWindows::Services{
      EventWindowPorts{*p.eventQueue, p.services.Get(), p.engine.Get(), *p.settings}, *p.traffic, &p.geometry, iconOf});
  // The queue and its windows need each other, so the link is closed only after both exist.
  env->windows = p.eventWindows.get();
  p.eventQueue->SetWindows(p.eventWindows.get());
  // From here on, components can queue and complete events through the services object; both
  // callbacks are cleared in the destructor.
  p.services->OnQueueEvent = [&p](IKAPIEvent* event) { p.eventQueue->Queue(event); };
  p.services->OnEventCompleted = [&p](IKAPIEvent* event) { p.eventQueue->Completed(event); };
  CreateMessageWindows(p, iconOf);
}

// Dereferences the event store, so each caller checks that it exists first.
HistoryWindowServices HistoryServices(Program& p) {
  return HistoryWindowServices{*p.eventStore, p.windows, p.timers, FontOf(p.settings->defMsgFont)};
}

// Connects the menu actions to handlers that use the controller, status, roster and event queue,
// so Run calls it only after all of them exist.
void BindCommands(Program& p) {
  MainController& c = *p.controller;
  MainCommandHandlers handlers;
  handlers.chooseStatus = [&p](int code) { p.status->ChooseStatus(code); };
  handlers.disconnect = [&c] { c.Disconnect(); };
  handlers.changeProfile = [&c] { c.ChangeProfile(); };
  handlers.addContact = [&p] { OpenAddContact(*p.roster, p.icons, p.form.get()); };
  // The stored showDebugWin setting serves as the current visibility, so each press flips it.
  handlers.toggleXmlConsole = [&p, &c] { c.SetXmlConsoleVisible(!p.settings->showDebugWin); };
  // With a contact selected, opens the first event from that contact's full JID; with none
  // selected, the first event in the queue.
  handlers.nextEvent = [&p] {
    kapi::ComPtr<IJabberRosterItem> selected;
    kapi::Check(p.services->get_SelectedItem(selected.Out()));
    if (!selected) {
      p.eventQueue->OpenFirst();
      return;
    }
    auto jid = kapi::ReadRef(static_cast<IJabberObject*>(selected.Get()), &IJabberObject::get_JID);
    p.eventQueue->OpenFirstFrom(FullJID(jid.Get()));
  };
  handlers.eventToUnlisted = [&p] { p.eventWindows->OpenUnlistedDialog(p.settings->defaultEvent, p.form.get()); };
  handlers.eventHistory = [&p] {
    if (p.eventStore) OpenEventHistory(HistoryServices(p));
  };
  handlers.viewHeadlines = [&p] {
    // The QPointer becomes null when the headlines form is destroyed, so a closed window is opened
    // again rather than raised.
    if (p.headlines) {
      p.headlines->showNormal();
      p.headlines->raise();
      p.headlines->activateWindow();
    } else if (p.eventStore) {
      p.headlines = OpenHeadlines(HistoryServices(p));
    }
  };
  handlers.about = [&p] { ShowAboutWindow(*p.services, &p.geometry, p.form.get()); };
  handlers.goToSite = [&p] {
    const QString site = p.services->Branding()->Data().WebLocation;
    // An empty web location leaves the command doing nothing; fromUserInput also accepts an
    // address written without a scheme.
    if (!site.isEmpty()) QDesktopServices::openUrl(QUrl::fromUserInput(site));
  };
  handlers.exit = [&c] { c.Exit(); };
  ConnectMainCommands(p.mainMenus, std::move(handlers));
}

// The status entries show the pictures of their states.
void SetStatusPictures(Program& p) {
  // Each status action carries its status code in data(), and that code picks the icon; for
  // example, an action holding kOffline gets the offline icon.
  for (TKestrumAction* status : p.mainMenus.Status)
    status->setIcon(p.icons.Icon(status::IconId(status->data().toInt())));
  p.mainMenus.Disconnect->setIcon(p.icons.Icon(status::IconId(status::kOffline)));
}

// The two lists with the icon set's group images; the system list has one header.
void CreateContactLists(Program& p) {
  // Both lists take their open and closed group images from the loaded icon set, so icons must be
  // loaded before this runs.
  auto look = [&p](TContactListOptions options) {
    options.openGroupImage = p.icons.ImageIndex(QStringLiteral("groupopen"));
    options.closedGroupImage = p.icons.ImageIndex(QStringLiteral("groupclosed"));
    return options;
  };
  // Only raw pointers are kept here; InstallContactLists hands both lists to the form.
  p.contactList = new TContactListEx(p.timers);
  p.systemList = new TContactListEx(p.timers);
  p.contactList->SetOptions(look(TContactListOptions()));
  p.systemList->SetOptions(look(TContactListOptions::SystemList()));
  p.contactList->Reset();
  p.systemList->Reset();
  p.form->InstallContactLists(p.contactList, p.systemList);
}

void WireContactLists(Program& p) {
  p.presenceNotices = std::make_unique<NotifyWindowPresenceNotices>(*p.notifyWindow, p.icons);
  p.rosterDialogs = std::make_unique<WidgetRosterDialogs>(p.form.get());
  // Needs the event queue, the status controller and the message windows, and the next steps need
  // the controller, so Run calls this after the controller is made.
  p.roster = std::make_unique<RosterListController>(
      p.services.Get(), p.engine,
      RosterListController::Parts{*p.contactList, *p.systemList, *p.settings, p.timers, p.icons, *p.presenceNotices,
                                  *p.rosterDialogs, *p.eventQueue, *p.status,
                                  [&p](const QString& soundId) { p.sounds->Play(soundId); }, p.messageWindows.get()});
  p.roster->fillIconSetMenu = [&p](QMenu& menu, const QString& bareJid) {
    // A contact may have a row in several groups, so both lists repaint whole.
    FillIconSetMenu(menu, p.icons, bareJid, [&p](const QString&, bool) {
      p.contactList->RefreshAll();
      p.systemList->RefreshAll();
    });
  };
  p.roster->openHistory = [&p](const QString& bareJid, const QString& name) {
    if (p.eventStore) OpenEventHistory(HistoryServices(p), bareJid, name);
  };
  // Once wired, the roster controller observes the connection, serves the selected contact to
  // components and receives the queue's contact-list calls through the relay.
  ConnectContactLists(*p.roster, *p.contactList, *p.systemList, p.icons);
  p.controller->AddObserver(p.roster.get());
  p.services->SetSelectedContactSource(p.roster.get());
  p.contactLists.target = p.roster.get();
}

// Keeps a window that would stick out at the right where it can be seen.
void KeepOnScreen(QWidget& window) {
  // Falls back to the primary screen when the window has none yet; with no screen at all, nothing
  // is moved.
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = window.frameGeometry();
  // For an available area whose right edge is 1919 and a 300-wide frame, the limit is 1620: a left
  // edge of 1700 moves to 1620 with the same top, and one of 1500 stays. Only the right edge is
  // checked.
  if (frame.left() > area.right() + 1 - frame.width()) window.move(area.right() + 1 - frame.width(), frame.top());
}

int Run(KestrumApplication& app) {
  Program p;
  // 2. Services object (it establishes the installation identifier), components, engine.
  p.services = kapi::Make<TKAPIServices>();
  p.services->LoadComponents();
  // The program's own objects (the registration's JIDs and requests) come from its factories.
  SetInstanceServices(p.services.Get());
  // The custom deleter clears the instance services on every way out of Run, including early
  // returns and exceptions; it is declared after p, so it runs before the Program is destroyed.
  const std::unique_ptr<void, void (*)(void*)> instanceServicesGone(p.services.Get(),
                                                                    [](void*) { SetInstanceServices(nullptr); });
  p.engine = CreateEngine(*p.services);

  // 4. Language.
  TLocalization& language = TLocalization::Instance();
  language.ScanLanguages(Paths::ProgramDir());
  // A failure here returns 1 before any window or settings object exists.
  if (!language.ChooseLanguage()) {
    StartupError(QStringLiteral("Kestrum could not locate any language and cannot continue.\n[ %1 ], your OS "
                                "Version and your current Windows language settings.")
                     .arg(VersionText()));
    return 1;
  }
  // Gives components the same localized text lookup as the program.
  p.services->LocalText = [](const QString& key) { return LocalizedText(key); };

  // 5. Branding, then the per-user folder.
  p.services->SetProgramFolder(TKAPIServices::DefaultProgramFolder());
  try {
    // Any std::exception from loading the branding ends start-up with a localized message, which
    // needs the language chosen above.
    p.services->LoadBranding();
  } catch (const std::exception&) {
    StartupError(LocalizedText(QStringLiteral("SBrandingError")));
    return 1;
  }
  const QString appName = p.services->Branding()->Data().AppName;
  // The branded name becomes the application name, and the settings locations below are derived
  // from it.
  app.setApplicationName(appName);
  p.services->CreateAppDataFolder();
  // 3. The settings object, once the name of its folder is known.
  p.settings = std::make_unique<TSettings>(TSettings::DefaultLocations(appName));
  TSettings::SetInstance(p.settings.get());

  // 6. One copy per user.
  p.instance = std::make_unique<SingleInstance>();
  // A second copy for the same user shows the error and exits with 1.
  if (!p.instance->Acquire()) {
    StartupError(LocalizedFormat(QStringLiteral("SMultiInstanceError"), {appName}));
    return 1;
  }

  // 7. Windows, logs and the controller.
  const QString dataDir = p.services->AppDataFolder();
  // The file name is appended with no separator, so AppDataFolder must return a path that ends in
  // one.
  p.xmlLog = std::make_unique<TextLog>(dataDir + QStringLiteral("xml.log"));
  p.errorLog = std::make_unique<TextLog>(dataDir + QStringLiteral("error.log"));
  p.errors = std::make_unique<ErrorReport>(*p.errorLog, p.services.Get(), p.exceptionWindows);
  app.SetErrorReport(p.errors.get());
  // From here on, failures in handlers go to the error report; both routes are cleared once the
  // event loop ends.
  RouteHandlerFailures(p.errors.get());

  p.icons.Load(Paths::ProgramDir());
  p.images = kapi::Make<TKAPIImageManager>(p.icons);
  p.services->SetImageManager(p.images.Get());
  // The status code is read on each request; until the controller exists, sounds behave as if the
  // user were available.
  p.sounds = std::make_unique<TSoundSchemeManager>(std::make_shared<PulseSoundOutput>(appName), [&p] {
    return p.controller ? p.controller->StatusCode() : MainController::kAvailable;
  });
  p.sounds->LoadSchemes(p.services->ProgramFolder());
  p.soundTimer = std::make_unique<SoundTimer>(*p.sounds, p.timers);
  // A scheme that does not load is told once the program runs; the others are still offered.
  p.emoticons = std::make_unique<TEmoticonSchemeList>([appName](const QString& text) {
    // The warning is deferred with a zero-delay timer, so it appears once the event loop runs and
    // loading is not held up by a modal box.
    QTimer::singleShot(0, [appName, text] { QMessageBox::warning(nullptr, appName, text); });
  });
  p.emoticons->Load(p.services->ProgramFolder());
  {
    QStringList names;
    for (int i = 0; i < p.emoticons->Count(); ++i) names << p.emoticons->Scheme(i)->name;
    // The settings choose among the names of the schemes that actually loaded.
    p.emoticons->SelectCurrent(p.settings->ChooseEmoticonScheme(names));
  }

  // Command images are resolved through the image manager, and a failing command is reported
  // rather than thrown.
  p.actions.ImageResolver = ImageManagerResolver(*p.images);
  p.actions.ReportError = [&p](const QString& message) {
    p.errors->Report(FailureDetails{QStringLiteral("Command"), message});
  };
  p.menus = kapi::Make<TKAPIMenus>();
  p.services->SetMenus(p.menus.Get());
  p.form = std::make_unique<TMainForm>(&p.geometry);
  p.console = std::make_unique<TXMLConsoleForm>(&p.geometry);
  CreateContactLists(p);
  p.mainMenus = BuildMainMenus(p.actions, *p.menus, nullptr, p.form.get(), appName, MainMenuTitle(appName));
  p.statusMenu = std::make_unique<QMenu>(p.form.get());
  p.statusMenu->setObjectName(QStringLiteral("statusMenu"));
  FillStatusMenu(*p.statusMenu, p.mainMenus);
  UpdateCommandsWhenShown(p.statusMenu.get());
  p.form->MenuButton()->setMenu(p.mainMenus.Main);
  p.form->StatusButton()->setMenu(p.statusMenu.get());
  p.form->MenuButton()->setText(appName);
  p.form->setWindowIcon(p.icons.Icon(QStringLiteral("Kestrum.Icon.Online")));
  p.brandMenu = BuildBrandMenu(p.services->Branding()->Data(), p.form.get());
  QObject::connect(p.form.get(), &QWidget::customContextMenuRequested, p.form.get(),
                   [&p](const QPoint& where) { p.brandMenu->popup(p.form->mapToGlobal(where)); });
  QObject::connect(p.form.get(), &TMainForm::freeAreaDoubleClicked, p.form.get(),
                   [&p] { RunDefaultBrandEntry(*p.brandMenu); });

  const IconLookup iconOf = [&p](const QString& id) { return p.icons.Icon(id); };
  RegisterNotifyWindow(p.windows, p.timers, iconOf);
  RegisterHistoryWindows(p.windows, &p.geometry, iconOf);
  // The factory creates the window by its registered name and the result is cast to that type; the
  // Program owns it, with no parent.
  p.notifyWindow.reset(static_cast<TNotifyWindow*>(p.windows.Create(QStringLiteral("TNotifyWindow"))));
  p.notifyWindow->SetTitle(
      p.services->Branding()->Data().AppLongName.isEmpty() ? appName : p.services->Branding()->Data().AppLongName);
  p.notices = std::make_unique<NotifyWindowNotices>(*p.notifyWindow);
  p.popups = std::make_unique<NotifyWindowPopups>(*p.notifyWindow);
  p.services->SetPopupSink(p.popups.get());

  p.tray = std::make_unique<QSystemTrayIcon>();
  // The tray icon and the main menu button share the same menu.
  p.tray->setContextMenu(p.mainMenus.Main);

  p.view = std::make_unique<MainWindowView>(*p.form, *p.console, p.tray.get(), iconOf);
  p.view->onConnectionCommands = [&p](bool connect, bool disconnect) {
    EnableConnectionCommands(p.mainMenus, connect, disconnect);
  };
  p.login = std::make_unique<LoginDialogPrompt>(*p.settings, &p.geometry, appName, p.form.get());
  // The wizard exists before the controller; its registration guard is set once the controller is
  // made.
  p.wizard = std::make_unique<AccountWizardWindow>(*p.settings, p.engine.Get(), p.timers, appName, p.form.get());
  p.questions = std::make_unique<MessageBoxQuestions>(p.form.get());
  p.blinker = std::make_unique<TrayBlinker>(p.timers, p.events, *p.view);
  p.view->SetBlinker(p.blinker.get());
  p.idle = MakeDesktopIdleSource();
  StatusController::Program statusProgram;
  statusProgram.appName = appName;
  // The status controller is made before the main controller, so these lambdas check for it,
  // except connect and disconnect, which assume it exists when they are called.
  statusProgram.accountName = [&p] { return p.controller ? p.controller->AccountName() : QString(); };
  statusProgram.connect = [&p] { p.controller->Connect(); };
  statusProgram.disconnect = [&p] { p.controller->Disconnect(); };
  statusProgram.connecting = [&p] { return p.controller && p.controller->IsConnecting(); };
  statusProgram.shown = [&p] {
    if (p.controller) p.controller->ShowConnectionCommands();
  };
  statusProgram.tellUser = [&p](const QString& text) {
    p.notices->AddNotice(text, NoticeColour::Red, QStringLiteral("Kestrum.Icon.Error"), {});
    p.notices->PopUp();
  };
  statusProgram.reportFailure = [&p](std::exception_ptr failure) { p.errors->Report(failure); };
  statusProgram.showContactStatus = [&p](const QString& bareJid, const QString& text) {
    // The status windows are made after the status controller; this relies on no contact status
    // being shown before then.
    p.statusWindows->ShowContactStatus(bareJid, text);
  };
  p.status = std::make_unique<StatusController>(p.services.Get(), p.engine, *p.settings, p.timers, *p.idle, *p.view,
                                                std::move(statusProgram));
  // Events are made after the status controller and the blinker, both of which they use, and
  // before the main controller.
  CreateEvents(p, iconOf);

  MainController::Options options;
  options.appName = appName;
  p.controller = std::make_unique<MainController>(
      p.services.Get(), p.engine, *p.settings, p.timers,
      MainController::Windows{*p.view, *p.notices, *p.login, *p.wizard, *p.questions, p.events}, *p.errors,
      p.xmlLog.get(), options);
  // The wizard, the status controller and later the roster and the traffic handler are linked to
  // the controller before Start is called.
  p.wizard->SetRegistrationGuard(*p.controller);
  p.controller->SetUserStatus(p.status.get());
  p.controller->AddObserver(p.status.get());
  p.statusWindows = std::make_unique<StatusWindows>(*p.status, *p.settings, &p.geometry, p.form.get());
  auto* statusMenu = new StatusMenu(*p.statusMenu, *p.status);
  statusMenu->onEditText = [&p] { p.statusWindows->ChangeStatusText(); };
  QObject::connect(p.form.get(), &TMainForm::resized, p.form.get(), [&p] { p.view->ShowStatusAgain(); });
  WireContactLists(p);
  p.controller->AddObserver(p.traffic.get());
  // On each connection a new out-of-band offer handler is registered on that engine as a namespace
  // handler.
  p.controller->AddConnectionHandler([&p](IStanzer* engine) {
    auto offers = kapi::Make<OobOfferHandler>(p.eventEnvironment);
    kapi::Check(static_cast<IJabberObject*>(engine)->RegisterNSHandler(offers.Get()));
  });
  p.controller->Start();
  p.view->onConsoleVisibility = [&p](bool visible) { p.mainMenus.ShowXMLConsole->setChecked(visible); };
  // Problems setting up the hot key facility go only to standard error; failures of individual hot
  // keys go to the error report.
  InstallHotKeyFacility(
      *p.services, [](const QString& why) { std::fprintf(stderr, "kestrum: %s\n", why.toLocal8Bit().constData()); },
      [&p](const QString& message) {
        p.errors->Report(FailureDetails{QStringLiteral("Hot key"), message});
      });
  // Hot key IDs other than these two are ignored.
  RegisterBuiltInHotKeys(*p.services, [&p](const QString& id) {
    if (id == QLatin1String("Kestrum.NextEvent"))
      p.eventQueue->OpenFirst();
    else if (id == QLatin1String("Kestrum.PopupWindow"))
      p.notifyWindow->Notices().Popup(false, true);
  });
  QObject::connect(p.form.get(), &TMainForm::closeRequested, p.form.get(), [&p] { p.controller->CloseRequested(); });
  QObject::connect(p.console.get(), &TXMLConsoleForm::sendRequested, p.console.get(),
                   [&p](const QString& text) { p.controller->SendRaw(text); });
  QObject::connect(p.console.get(), &TXMLConsoleForm::closed, p.console.get(),
                   [&p] { p.controller->SetXmlConsoleVisible(false); });
  QObject::connect(p.tray.get(), &QSystemTrayIcon::activated, p.tray.get(),
                   [&p](QSystemTrayIcon::ActivationReason reason) {
                     // A single click and a double click both reach the blinker, which decides
                     // whether to show the main window; a single click also shows the notices.
                     if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
                       p.blinker->DoubleClicked([&p] { p.view->ShowMainWindow(); });
                     // Qt tells no hovering over the icon; a click brings up the notices that
                     // can be acted upon.
                     if (reason == QSystemTrayIcon::Trigger) p.notifyWindow->Notices().ShowFromTray();
                   });
  p.tray->show();

  // 8. Built-in event types; 9. settings.
  RegisterBuiltInEventTypes(p);
  p.settings->Load();
  const int animation = p.settings->popupWindowAnimation;
  // A stored value above Fade falls back to None; for example, Fade + 1 gives no animation.
  p.notifyWindow->Notices().SetAnimation(animation <= static_cast<int>(PopupAnimation::Fade)
                                             ? static_cast<PopupAnimation>(animation)
                                             : PopupAnimation::None);
  SetStatusPictures(p);
  p.controller->ApplySettings();

  // 10. Events database, commands, components.
  p.eventStore = std::make_unique<EventStore>(dataDir, EventStoreOptions{[&p] { return p.settings->logMessages; }});
  p.services->OnWriteEventToDB = [&p](const TKAPIHistoryRecord& r) {
    p.eventStore->WriteEventToDB(r.TypeID, r.TimeStamp, r.Direction, r.JID, r.Name, r.Text, r.Field1, r.Field2);
  };
  p.services->OnLogMessage = [&p](const QString& line) { p.console->AppendLine(line, false); };
  p.commandSet = CreateCommandSet(*p.services, p.actions);
  BindCommands(p);
  // A component that fails to start is reported and start-up continues.
  try {
    p.services->InitComponents();
    HideBrandedCommands(*p.services);
  } catch (...) {
    p.errors->Report(std::current_exception());
  }

  // 11. and 12. Show the window where it can be seen.
  MarkFirstPaintForBenchmark(*p.form);
  // With startMinimized, the window stays hidden, but the controller is still told the window was
  // shown.
  if (!p.settings->startMinimized) {
    p.form->show();
    KeepOnScreen(*p.form);
  }
  p.controller->WindowShown();
  // Made last, so its callback always finds the controller.
  p.network = std::make_unique<NetworkWatch>([&p](bool online) { p.controller->NetworkChanged(online); });

  // 13.
  const int status = app.exec();
  // The error report is about to be destroyed with the Program, so nothing may route failures to
  // it after the loop.
  app.SetErrorReport(nullptr);
  RouteHandlerFailures(nullptr);
  return status;
}

}  // namespace

// The first argument decides: --help or --version prints and exits with 0, anything else prints
// the usage and exits with 2. For example, "--version --help" prints only the version.
int RunKestrum(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Kestrum %s\n", VersionText().toUtf8().constData());
      return 0;
    }
    std::fprintf(stderr, "kestrum: unknown option %s\n%s", argv[i], kHelp);
    return 2;
  }
  // Must come before the application object is made, because Qt chooses the platform then.
  ChoosePlatform();
  KestrumApplication app(argc, argv);
  // Qt appends this to every window caption; the short name keeps the narrow main window's
  // caption (the account name) readable.
  QApplication::setApplicationDisplayName(QStringLiteral("Kestrum"));
  // Closing the last window does not quit, so the program keeps running in the tray.
  QApplication::setQuitOnLastWindowClosed(false);
  try {
    return Run(app);
  } catch (const std::exception& error) {
    StartupError(QString::fromUtf8(error.what()));
    return 1;
  }
}

}  // namespace kestrum
