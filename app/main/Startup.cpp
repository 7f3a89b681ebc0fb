#include "main/Startup.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <memory>

#include "about/AboutWindow.h"
#include "commands/BrandMenu.h"
#include "commands/CommandSet.h"
#include "commands/ImageResolver.h"
#include "commands/KAPIMenus.h"
#include "commands/MainMenus.h"
#include "commands/ProgramHotKeys.h"
#include "commands/TActionList.h"
#include "core/Localization.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/TimerFactory.h"
#include "history/EventStore.h"
#include "kapi/QtString.h"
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
#include "notify/SoundTimer.h"
#include "notify/TNotifyWindow.h"
#include "plugins/InstanceCreators.h"
#include "plugins/KAPIServices.h"
#include "widgets/WindowFactory.h"
#include "widgets/WindowGeometryStore.h"

namespace kestrum {

namespace {

QString VersionText() {
  return QStringLiteral("%1.%2.%3 (%4)")
      .arg(KAPI_MAJOR_VERSION)
      .arg(KAPI_MINOR_VERSION)
      .arg(KAPI_BUILD_NUMBER)
      .arg(QString::fromUtf16(KAPI_RELEASE_STATE));
}

const char kHelp[] =
    "Usage: kestrum [--help | --version]\n"
    "Kestrum Instant Messenger, a Jabber client. Accounts and settings are kept in\n"
    "$XDG_DATA_HOME/Kestrum and $XDG_CONFIG_HOME/Kestrum.\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

// A start-up failure: on standard error always, and in a dialog where somebody can see one.
void StartupError(const QString& text) {
  std::fprintf(stderr, "kestrum: %s\n", text.toLocal8Bit().constData());
  const QString platform = QGuiApplication::platformName();
  if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
    QMessageBox::critical(nullptr, QCoreApplication::applicationName(), text);
}

// Wayland sessions run the program through XWayland: hot keys, the idle time and window
// placement need X11.
void ChoosePlatform() {
  if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "xcb");
}

// The pieces of the running program, made in start-up order and destroyed in reverse.
struct Program {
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
  std::unique_ptr<SoundTimer> soundTimer;
  // The action list outlives the command set and the menus that show its actions.
  TActionList actions;
  kapi::ComPtr<TKAPIMenus> menus;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<TXMLConsoleForm> console;
  TMainMenus mainMenus;
  std::unique_ptr<QMenu> statusMenu;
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
  NoPendingEvents events;
  std::unique_ptr<TrayBlinker> blinker;
  std::unique_ptr<MainController> controller;
  // Gone before the main controller: a registration under way lets go of it on the way out.
  std::unique_ptr<AccountWizardWindow> wizard;
  std::unique_ptr<EventStore> eventStore;
  TCommandSet commandSet;
  std::unique_ptr<NetworkWatch> network;

  // The services object outlives everything here: it lets go of what it was handed first.
  ~Program() {
    if (!services) return;
    services->SetPopupSink(nullptr);
    services->SetSelectedContactSource(nullptr);
    services->SetCommands(nullptr);
    services->SetMenus(nullptr);
    services->SetImageManager(nullptr);
    services->OnLogMessage = nullptr;
    services->OnWriteEventToDB = nullptr;
  }
};

kapi::ComPtr<IStanzer> CreateEngine(TKAPIServices& services) {
  auto object = services.CreateObjectByID(QStringLiteral("Kestrum.Jabber.Client"));
  auto engine = object ? object.As<IStanzer>() : kapi::ComPtr<IStanzer>();
  if (!engine) throw kapi::Error("The engine component is not installed");
  services.SetStanzer(engine.Get());
  return engine;
}

void RegisterBuiltInEventTypes(Program& p) {
  for (const auto& type : KestrumEventTypes()) {
    if (!type.BuiltIn) continue;
    const auto id = kapi::BStr(std::u16string_view(type.ID));
    const auto name = kapi::ToBStr(LocalizedText(QString::fromLatin1(type.NameKey)));
    const int icon = p.icons.ImageIndex(QString::fromUtf16(type.ID));
    kapi::Check(p.services->RegisterEventType(id.Get(), name.Get(), static_cast<std::uint32_t>(icon < 0 ? 0 : icon),
                                              type.Sendable ? VARIANT_FALSE : VARIANT_TRUE));
  }
}

void BindCommands(Program& p) {
  MainController& c = *p.controller;
  MainCommandHandlers handlers;
  handlers.chooseStatus = [&c](int code) { c.ChooseStatus(code); };
  handlers.disconnect = [&c] { c.Disconnect(); };
  handlers.changeProfile = [&c] { c.ChangeProfile(); };
  handlers.toggleXmlConsole = [&p, &c] { c.SetXmlConsoleVisible(!p.settings->showDebugWin); };
  handlers.about = [&p] { ShowAboutWindow(*p.services, &p.geometry, p.form.get()); };
  handlers.goToSite = [&p] {
    const QString site = p.services->Branding()->Data().WebLocation;
    if (!site.isEmpty()) QDesktopServices::openUrl(QUrl::fromUserInput(site));
  };
  handlers.exit = [&c] { c.Exit(); };
  ConnectMainCommands(p.mainMenus, std::move(handlers));
}

// The status entries show the pictures of their states.
void SetStatusPictures(Program& p) {
  for (TKestrumAction* status : p.mainMenus.Status)
    status->setIcon(p.icons.Icon(TrayBlinker::StatusIconId(status->data().toInt())));
  p.mainMenus.Disconnect->setIcon(p.icons.Icon(TrayBlinker::StatusIconId(MainController::kOffline)));
}

// Keeps a window that would stick out at the right where it can be seen.
void KeepOnScreen(QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = window.frameGeometry();
  if (frame.left() > area.right() + 1 - frame.width()) window.move(area.right() + 1 - frame.width(), frame.top());
}

int Run(KestrumApplication& app) {
  Program p;
  // 2. Services object (it establishes the installation identifier), components, engine.
  p.services = kapi::Make<TKAPIServices>();
  p.services->LoadComponents();
  // The program's own objects (the registration's JIDs and requests) come from its factories.
  SetInstanceServices(p.services.Get());
  const std::unique_ptr<void, void (*)(void*)> instanceServicesGone(p.services.Get(),
                                                                    [](void*) { SetInstanceServices(nullptr); });
  p.engine = CreateEngine(*p.services);

  // 4. Language.
  TLocalization& language = TLocalization::Instance();
  language.ScanLanguages(Paths::ProgramDir());
  if (!language.ChooseLanguage()) {
    StartupError(QStringLiteral("Kestrum could not locate any language and cannot continue.\n[ %1 ], your OS "
                                "Version and your current Windows language settings.")
                     .arg(VersionText()));
    return 1;
  }
  p.services->LocalText = [](const QString& key) { return LocalizedText(key); };

  // 5. Branding, then the per-user folder.
  p.services->SetProgramFolder(TKAPIServices::DefaultProgramFolder());
  try {
    p.services->LoadBranding();
  } catch (const std::exception&) {
    StartupError(LocalizedText(QStringLiteral("SBrandingError")));
    return 1;
  }
  const QString appName = p.services->Branding()->Data().AppName;
  app.setApplicationName(appName);
  p.services->CreateAppDataFolder();
  // 3. The settings object, once the name of its folder is known.
  p.settings = std::make_unique<TSettings>(TSettings::DefaultLocations(appName));
  TSettings::SetInstance(p.settings.get());

  // 6. One copy per user.
  p.instance = std::make_unique<SingleInstance>();
  if (!p.instance->Acquire()) {
    StartupError(LocalizedFormat(QStringLiteral("SMultiInstanceError"), {appName}));
    return 1;
  }

  // 7. Windows, logs and the controller.
  const QString dataDir = p.services->AppDataFolder();
  p.xmlLog = std::make_unique<TextLog>(dataDir + QStringLiteral("xml.log"));
  p.errorLog = std::make_unique<TextLog>(dataDir + QStringLiteral("error.log"));
  p.errors = std::make_unique<ErrorReport>(*p.errorLog, p.services.Get(), p.exceptionWindows);
  app.SetErrorReport(p.errors.get());
  RouteHandlerFailures(p.errors.get());

  p.icons.Load(Paths::ProgramDir());
  p.images = kapi::Make<TKAPIImageManager>(p.icons);
  p.services->SetImageManager(p.images.Get());
  p.sounds = std::make_unique<TSoundSchemeManager>(std::make_shared<PulseSoundOutput>(appName), [&p] {
    return p.controller ? p.controller->StatusCode() : MainController::kAvailable;
  });
  p.sounds->LoadSchemes(p.services->ProgramFolder());
  p.soundTimer = std::make_unique<SoundTimer>(*p.sounds, p.timers);

  p.actions.ImageResolver = ImageManagerResolver(*p.images);
  p.actions.ReportError = [&p](const QString& message) {
    p.errors->Report(FailureDetails{QStringLiteral("Command"), message});
  };
  p.menus = kapi::Make<TKAPIMenus>();
  p.services->SetMenus(p.menus.Get());
  p.form = std::make_unique<TMainForm>(&p.geometry);
  p.console = std::make_unique<TXMLConsoleForm>(&p.geometry);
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
  p.notifyWindow.reset(static_cast<TNotifyWindow*>(p.windows.Create(QStringLiteral("TNotifyWindow"))));
  p.notifyWindow->SetTitle(
      p.services->Branding()->Data().AppLongName.isEmpty() ? appName : p.services->Branding()->Data().AppLongName);
  p.notices = std::make_unique<NotifyWindowNotices>(*p.notifyWindow);
  p.popups = std::make_unique<NotifyWindowPopups>(*p.notifyWindow);
  p.services->SetPopupSink(p.popups.get());
  // No contact lists yet: a selected-item lookup answers nil.
  p.services->SetSelectedContactSource(nullptr);

  p.tray = std::make_unique<QSystemTrayIcon>();
  p.tray->setContextMenu(p.mainMenus.Main);

  p.view = std::make_unique<MainWindowView>(*p.form, *p.console, p.tray.get(), iconOf);
  p.view->onConnectionCommands = [&p](bool connect, bool disconnect) {
    EnableConnectionCommands(p.mainMenus, connect, disconnect);
  };
  p.login = std::make_unique<LoginDialogPrompt>(*p.settings, &p.geometry, appName, p.form.get());
  p.wizard = std::make_unique<AccountWizardWindow>(*p.settings, p.engine.Get(), p.timers, appName, p.form.get());
  p.questions = std::make_unique<MessageBoxQuestions>(p.form.get());
  p.blinker = std::make_unique<TrayBlinker>(p.timers, p.events, *p.view);
  p.view->SetBlinker(p.blinker.get());

  MainController::Options options;
  options.appName = appName;
  p.controller = std::make_unique<MainController>(
      p.services.Get(), p.engine, *p.settings, p.timers,
      MainController::Windows{*p.view, *p.notices, *p.login, *p.wizard, *p.questions, p.events}, *p.errors,
      p.xmlLog.get(), options);
  p.wizard->SetRegistrationGuard(*p.controller);
  p.controller->Start();
  p.view->onConsoleVisibility = [&p](bool visible) { p.mainMenus.ShowXMLConsole->setChecked(visible); };
  InstallHotKeyFacility(
      *p.services, [](const QString& why) { std::fprintf(stderr, "kestrum: %s\n", why.toLocal8Bit().constData()); },
      [&p](const QString& message) {
        p.errors->Report(FailureDetails{QStringLiteral("Hot key"), message});
      });
  RegisterBuiltInHotKeys(*p.services, [&p](const QString& id) {
    if (id == QLatin1String("Kestrum.NextEvent"))
      p.events.OpenFirst();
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
  try {
    p.services->InitComponents();
    HideBrandedCommands(*p.services);
  } catch (...) {
    p.errors->Report(std::current_exception());
  }

  // 11. and 12. Show the window where it can be seen.
  MarkFirstPaintForBenchmark(*p.form);
  if (!p.settings->startMinimized) {
    p.form->show();
    KeepOnScreen(*p.form);
  }
  p.controller->WindowShown();
  p.network = std::make_unique<NetworkWatch>([&p](bool online) { p.controller->NetworkChanged(online); });

  // 13.
  const int status = app.exec();
  app.SetErrorReport(nullptr);
  RouteHandlerFailures(nullptr);
  return status;
}

}  // namespace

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
  ChoosePlatform();
  KestrumApplication app(argc, argv);
  // Qt appends this to every window caption; the short name keeps the narrow main window's
  // caption (the account name) readable.
  QApplication::setApplicationDisplayName(QStringLiteral("Kestrum"));
  QApplication::setQuitOnLastWindowClosed(false);
  try {
    return Run(app);
  } catch (const std::exception& error) {
    StartupError(QString::fromUtf8(error.what()));
    return 1;
  }
}

}  // namespace kestrum
