/*
 * Tests TKAPIServices, the host object that components call through the KAPI interfaces. Most
 * tests create services with NewServices, set hooks or sinks such as OnWriteEventToDB,
 * SetPopupSink or SetSelectedContactSource, and then check HRESULTs and recorded calls.
 * FakeTarget, FakeCommand and FakeCommands supply a small command set, so each ExecuteCommand call
 * can be traced to a target. RecordingPopup and FixedSelection record or supply what the user
 * interface would. Some tests load the real engine from the build tree's machine hive.
 */
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

#include <functional>

#include "PluginTestEnvironment.h"
#include "core/Registry.h"

using namespace kestrum;

namespace {

using ServicesTest = PluginTest;

TEST_F(ServicesTest, VersionIsOneThreeBuild109Beta) {
  auto services = NewServices();
  KAPIVersionInfo info;
  // GetVersion hands back a BSTR in ReleaseState; attaching it to a BStr makes the test free it.
  kapi::Check(services->GetVersion(&info));
  const kapi::BStr state = kapi::BStr::Attach(info.ReleaseState);
  EXPECT_EQ(info.MajorVersion, 1u);
  EXPECT_EQ(info.MinorVersion, 3u);
  EXPECT_EQ(info.Build, 109u);
  EXPECT_EQ(state.Utf8(), "Beta");
  EXPECT_EQ(info.APIVersion, 109u);

  std::int32_t api = 0, major = 0, minor = 0, build = 0;
  kapi::Check(services->get_APIVersion(&api));
  kapi::Check(services->get_MajorVersion(&major));
  kapi::Check(services->get_MinorVersion(&minor));
  kapi::Check(services->get_BuildNumber(&build));
  kapi::BStr release;
  kapi::Check(services->get_ReleaseState(release.Out()));
  // The single getters must agree with the values that GetVersion returned.
  EXPECT_EQ(std::vector<std::int32_t>({api, major, minor, build}), std::vector<std::int32_t>({109, 1, 3, 109}));
  EXPECT_EQ(release.Utf8(), "Beta");
}

// A component passing nil for a result must get E_POINTER, not crash the host.
TEST_F(ServicesTest, NilResultPointersAreRefused) {
  auto services = NewServices();
  const auto eventType = kapi::Make<TKAPIEventType>(QStringLiteral("t"), QStringLiteral("T"), QString(), 0, true);
  // Branding is loaded first so get_Branding returns an object whose getters can be tried with
  // nil.
  services->LoadBranding();
  kapi::ComPtr<IKAPIBranding> branding;
  kapi::Check(services->get_Branding(branding.Out()));
  ASSERT_TRUE(branding);
  kapi::ComPtr<IKAPIEventTypes> types;
  kapi::Check(services->get_EventTypes(types.Out()));
  const struct {
    const char* name;
    std::function<HRESULT()> call;
  } cases[] = {
      {"get_APIVersion", [&] { return services->get_APIVersion(nullptr); }},
      {"get_MajorVersion", [&] { return services->get_MajorVersion(nullptr); }},
      {"get_MinorVersion", [&] { return services->get_MinorVersion(nullptr); }},
      {"get_BuildNumber", [&] { return services->get_BuildNumber(nullptr); }},
      {"get_ReleaseState", [&] { return services->get_ReleaseState(nullptr); }},
      {"get_ClientID", [&] { return services->get_ClientID(nullptr); }},
      {"GetVersion", [&] { return services->GetVersion(nullptr); }},
      {"get_Stanzer", [&] { return services->get_Stanzer(nullptr); }},
      {"get_CurrentContext", [&] { return services->get_CurrentContext(nullptr); }},
      {"get_ImageManager", [&] { return services->get_ImageManager(nullptr); }},
      {"CreateInstance", [&] { return services->CreateInstance(nullptr, nullptr); }},
      {"branding get_AppName", [&] { return branding->get_AppName(nullptr); }},
      {"branding get_AboutInfo", [&] { return branding->get_AboutInfo(nullptr); }},
      {"event type get_ID", [&] { return eventType->get_ID(nullptr); }},
      {"event type get_Icon", [&] { return eventType->get_Icon(nullptr); }},
      {"event type get_Sendable", [&] { return eventType->get_Sendable(nullptr); }},
      {"event types get_Count", [&] { return types->get_Count(nullptr); }},
  };
  // Each call gets a nil result pointer and must return E_POINTER instead of writing through it.
  for (const auto& c : cases) EXPECT_EQ(c.call(), E_POINTER) << c.name;
}

TEST_F(ServicesTest, ClientIDIsMadeOnceAndKeptInTheUserHive) {
  kapi::BStr first, second;
  // Two separate services objects share only the user hive, so equal IDs show that the first
  // stored its ID and the second read it back.
  kapi::Check(NewServices()->get_ClientID(first.Out()));
  kapi::Check(NewServices()->get_ClientID(second.Out()));
  const QString id = QString::fromStdU16String(first.Str());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{40}$")).match(id).hasMatch()) << id.toStdString();
  // Read as 20 pairs of hex digits, none of which may be FF.
  for (int i = 0; i < 40; i += 2) EXPECT_NE(id.mid(i, 2), QStringLiteral("FF")) << id.toStdString();
  EXPECT_EQ(first, second);
  EXPECT_EQ(Registry(Registry::Hive::User).Value(QStringLiteral("Software\\Kestrum"), QStringLiteral("ClientID")), id);
  EXPECT_FALSE(QFileInfo::exists(MachineHive()));  // the machine hive is never written
}

TEST_F(ServicesTest, ClientIDOfTheMachineHiveWinsAndAnUnwritableHiveStillGivesOne) {
  // An ID found in the machine hive is used in place of a generated one.
  WriteFile(MachineHive(), "[Software]\nKestrum\\ClientID=00112233445566778899AABBCCDDEEFF00112233\n");
  EXPECT_EQ(NewServices()->ClientID(), QStringLiteral("00112233445566778899AABBCCDDEEFF00112233"));

  WriteFile(MachineHive(), "");
  WriteFile(Path(QStringLiteral("blocker")), "x");
  // The user hive path lies under a plain file, so the ID cannot be stored, yet ClientID must
  // still give a 40-character value.
  setenv("KESTRUM_USER_HIVE", Path(QStringLiteral("blocker/registry.ini")).toLocal8Bit().constData(), 1);
  EXPECT_EQ(NewServices()->ClientID().size(), 40);
}

class FakeTarget final : public kapi::Object<IKAPICommandTarget> {
 public:
  HRESULT OnExecute(BSTR id, IKAPICommandContext* context) override {
    executed.emplace_back(kapi::View(id));
    contexts.emplace_back(context);
    return S_OK;
  }
  HRESULT OnQueryStatus(BSTR, IKAPICommandContext*, std::int32_t* status) override {
    *status = kcsEnabled | kcsVisible;
    return S_OK;
  }
  // What OnExecute received, in call order, for the test to compare.
  std::vector<std::u16string> executed;
  std::vector<IKAPICommandContext*> contexts;
};

class FakeCommand final : public kapi::Object<IKAPICommand> {
 public:
  FakeCommand(std::u16string id, IKAPICommandTarget* target) : id_(std::move(id)), target_(target) {}
  const std::u16string& Id() const { return id_; }
  HRESULT get_ID(BSTR* value) override {
    *value = kapi::AllocBStr(id_);
    return S_OK;
  }
  HRESULT get_Text(BSTR* value) override { return get_ID(value); }
  HRESULT get_Description(BSTR* value) override { return get_ID(value); }
  HRESULT get_Bitmap(std::uint32_t* value) override {
    *value = 0;
    return S_OK;
  }
  HRESULT get_CommandTarget(IKAPICommandTarget** value) override {
    // A nil target is returned as nil, which is how the built-in command in the test has no
    // target.
    kapi::Return(target_, value);
    return S_OK;
  }
  HRESULT get_Enabled(VARIANT_BOOL* value) override {
    *value = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT put_Enabled(VARIANT_BOOL) override { return S_OK; }
  HRESULT get_Visible(VARIANT_BOOL* value) override { return get_Enabled(value); }
  HRESULT put_Visible(VARIANT_BOOL) override { return S_OK; }

 private:
  std::u16string id_;
  kapi::ComPtr<IKAPICommandTarget> target_;
};

class FakeCommands final : public kapi::Object<IKAPICommands> {
 public:
  // Only string indexes are matched, by exact ID; any other index or no match gives nil with S_OK,
  // which ExecuteCommand must cope with.
  HRESULT get_Item(VARIANT index, IKAPICommand** value) override {
    *value = nullptr;
    if (index.vt != VT_BSTR) return S_OK;
    for (const auto& c : commands)
      if (c->Id() == kapi::View(index.bstrVal)) kapi::Return(c, value);
    return S_OK;
  }
  HRESULT get_Count(std::int32_t* value) override {
    *value = static_cast<std::int32_t>(commands.size());
    return S_OK;
  }
  HRESULT AddCommand(BSTR, BSTR, BSTR, std::uint32_t, VARIANT_BOOL, IKAPICommandTarget*, IKAPICommand**) override {
    return E_NOTIMPL;
  }
  std::vector<kapi::ComPtr<FakeCommand>> commands;
};

// An empty context object, used only to check that the current context is passed on unchanged.
class FakeContext final : public kapi::Object<IKAPIGeneralContext> {};

TEST_F(ServicesTest, ExecuteCommandReachesOnlyCommandsWithATarget) {
  auto services = NewServices();
  kapi::Check(services->ExecuteCommand(kapi::BStr(u"Kestrum.Exit").Get()));  // no command set yet: nothing

  auto target = kapi::Make<FakeTarget>();
  auto commands = kapi::Make<FakeCommands>();
  commands->commands.push_back(kapi::Make<FakeCommand>(u"Kestrum.Exit", nullptr));  // built-in: no target
  commands->commands.push_back(kapi::Make<FakeCommand>(u"Plugin.Do", target.Get()));
  services->SetCommands(commands.Get());
  auto context = kapi::Make<FakeContext>();
  // The context set here is what ExecuteCommand hands to the target.
  kapi::Check(services->put_CurrentContext(context.Get()));

  // Every ID returns S_OK: the command without a target and the ID missing from the set are
  // ignored, and only Plugin.Do reaches the target.
  for (const char16_t* id : {u"Kestrum.Exit", u"Plugin.Missing", u"Plugin.Do"})
    EXPECT_EQ(services->ExecuteCommand(kapi::BStr(id).Get()), S_OK) << kapi::Utf16ToUtf8(id);
  EXPECT_EQ(target->executed, std::vector<std::u16string>{u"Plugin.Do"});
  ASSERT_EQ(target->contexts.size(), 1u);
  // Compared by identity, since the target receives the context as IKAPICommandContext.
  EXPECT_TRUE(kapi::SameObject(target->contexts[0], context.Get()));

  kapi::Check(services->put_CurrentContext(nullptr));  // any reference, also nil
  kapi::ComPtr<IKAPICommandContext> current;
  kapi::Check(services->get_CurrentContext(current.Out()));
  EXPECT_FALSE(current);
}

TEST_F(ServicesTest, RegisterEventTypeAddsASendableTypeUnlessIncomingOnly) {
  auto services = NewServices();
  std::vector<std::string> actions;
  // Records each registration the hook sees, in order, to show that both calls reach it whatever
  // their direction flag.
  services->OnEventTypeRegistered = [&](const QString& id, const QString& name) {
    actions.push_back(id.toStdString() + "=" + name.toStdString());
  };
  kapi::Check(services->RegisterEventType(kapi::BStr(u"Plugin.Out").Get(), kapi::BStr(u"Out").Get(), 7, VARIANT_FALSE));
  kapi::Check(services->RegisterEventType(kapi::BStr(u"Plugin.In").Get(), kapi::BStr(u"In").Get(), 8, VARIANT_TRUE));
  EXPECT_EQ(actions, (std::vector<std::string>{"Plugin.Out=Out", "Plugin.In=In"}));

  kapi::ComPtr<IKAPIEventTypes> types;
  kapi::Check(services->get_EventTypes(types.Out()));
  std::int32_t count = 0;
  kapi::Check(types->get_Count(&count));
  ASSERT_EQ(count, 2);
  // The last argument of RegisterEventType means incoming only, so it ends up as the inverse of
  // Sendable; the icon number passes through and the description stays empty.
  for (const auto& [id, sendable, icon] : {std::tuple{u"Plugin.Out", true, 7u}, std::tuple{u"Plugin.In", false, 8u}}) {
    kapi::ComPtr<IKAPIEventType> type;
    kapi::Check(types->get_Item(kapi::Variant(std::u16string_view(id)), type.Out()));
    ASSERT_TRUE(type);
    VARIANT_BOOL isSendable = 0;
    std::uint32_t typeIcon = 0;
    kapi::BStr description;
    kapi::Check(type->get_Sendable(&isSendable));
    kapi::Check(type->get_Icon(&typeIcon));
    kapi::Check(type->get_Description(description.Out()));
    EXPECT_EQ(FromVariantBool(isSendable), sendable);
    EXPECT_EQ(typeIcon, icon);
    EXPECT_TRUE(description.Empty());
  }
}

TEST_F(ServicesTest, HistoryWritesFailWithoutADatabaseAndReachTheHookWithOne) {
  auto services = NewServices();
  const auto write = [&] {
    return services->WriteEventToDB(kapi::BStr(u"Kestrum.Message").Get(), 45000.5, hedOutgoing,
                                    kapi::BStr(u"a@b").Get(), kapi::BStr(u"A").Get(), kapi::BStr(u"hi").Get(),
                                    kapi::BStr(u"f1").Get(), nullptr);
  };
  // Without OnWriteEventToDB set there is no database, so the write fails.
  EXPECT_TRUE(FAILED(write()));
  std::vector<TKAPIHistoryRecord> written;
  services->OnWriteEventToDB = [&](const TKAPIHistoryRecord& r) { written.push_back(r); };
  kapi::Check(write());
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].TypeID, QStringLiteral("Kestrum.Message"));
  EXPECT_EQ(written[0].TimeStamp, 45000.5);
  EXPECT_EQ(written[0].Direction, hedOutgoing);
  EXPECT_EQ(written[0].JID, QStringLiteral("a@b"));
  EXPECT_EQ(written[0].Text, QStringLiteral("hi"));
  EXPECT_EQ(written[0].Field1, QStringLiteral("f1"));
  // The nil last argument becomes an empty Field2.
  EXPECT_TRUE(written[0].Field2.isEmpty());
}

TEST_F(ServicesTest, AppDataFolderIsPrivateAndNamedAfterTheApplication) {
  auto services = NewServices();
  EXPECT_THROW(services->CreateAppDataFolder(), kapi::Error);  // no branding yet
  // Branding read from the program folder names the application, and the data folder is named
  // after it under the test's data home.
  WriteFile(Path(QStringLiteral("program/Branding/branding.xml")), "<branding><appName>Brand X</appName></branding>");
  services->SetProgramFolder(Path(QStringLiteral("program")));
  services->LoadBranding();
  const QString folder = services->CreateAppDataFolder();
  EXPECT_EQ(folder, Path(QStringLiteral("data/Brand X/")));
  const QFileInfo info(folder);
  EXPECT_TRUE(info.isDir());
  struct stat st {};
  ASSERT_EQ(stat(folder.toLocal8Bit().constData(), &st), 0);
  // Only the owner may read, write or enter the folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A name of .. must not become a folder name, so CreateAppDataFolder throws.
  WriteFile(Path(QStringLiteral("program/Branding/branding.xml")), "<branding><appName>..</appName></branding>");
  services->LoadBranding();
  EXPECT_THROW(services->CreateAppDataFolder(), kapi::Error);
}

}  // namespace

namespace {

class RecordingPopup final : public PopupNoticeSink {
 public:
  void AddNotice(const QString& text, std::uint32_t rgb, const QString& iconId) override {
    // Records each call as text, with the colour as six hex digits, so one comparison checks text,
    // colour and icon together.
    calls.push_back(QStringLiteral("add %1 %2 [%3]").arg(text).arg(rgb, 6, 16, QLatin1Char('0')).arg(iconId));
  }
  void PopUp() override { calls.push_back(QStringLiteral("popup")); }
  std::vector<QString> calls;
};

class FixedSelection final : public SelectedContactSource {
 public:
  QString SelectedJID() const override { return jid; }
  QString jid;
};

TEST_F(ServicesTest, PopupEntryIsBlueWithoutIconAndShowsTheWindow) {
  auto services = NewServices();
  // Before a sink is set there is nowhere to show the entry, so the call fails.
  EXPECT_TRUE(FAILED(services->AddPopupEntry(kapi::BStr(u"too early").Get()))) << "no window yet";
  RecordingPopup popup;
  services->SetPopupSink(&popup);
  kapi::Check(services->AddPopupEntry(kapi::BStr(u"<b>not bold</b>").Get()));
  // The markup passes through as given, the colour is 0000ff with no icon, and the window pops up
  // after the entry is added.
  EXPECT_EQ(popup.calls, (std::vector<QString>{"add <b>not bold</b> 0000ff []", "popup"}));
  // Cleared before the local sink goes out of scope, so the services object keeps no pointer to
  // it.
  services->SetPopupSink(nullptr);
}

TEST_F(ServicesTest, SelectedItemIsTheRosterEntryOfTheFocusedListsSelection) {
  // The real engine is loaded to get a Stanzer whose roster holds the item to be found.
  setenv("KESTRUM_MACHINE_HIVE", BuildTreeMachineHive().toLocal8Bit().constData(), 1);
  auto services = NewServices();
  services->LoadComponents();
  const auto client = services->CreateObjectByID(QStringLiteral("Kestrum.Jabber.Client")).As<IStanzer>();
  ASSERT_TRUE(client);
  services->SetStanzer(client.Get());
  kapi::ComPtr<IJabberRoster> roster;
  kapi::Check(client->get_Roster(roster.Out()));
  kapi::ComPtr<IJabberRosterItem> item;
  // One roster item with a bare JID is the only entry, so any match must return that item.
  kapi::Check(roster->Add(item.Out()));
  const auto jid = services->CreateObjectByID(QStringLiteral("Kestrum.Jabber.JID")).As<IJID>();
  kapi::Check(jid->Parse(kapi::BStr(u"juliet@capulet.example").Get()));
  kapi::Check(item->put_JID(jid.Get()));

  FixedSelection selection;
  const auto selected = [&] {
    kapi::ComPtr<IJabberRosterItem> value;
    kapi::Check(services->get_SelectedItem(value.Out()));
    return value;
  };
  EXPECT_FALSE(selected()) << "no contact list yet";
  services->SetSelectedContactSource(&selection);
  struct Case {
    const char* jid;
    bool found;
  };
  // Empty and unknown JIDs find nothing, while a JID with a resource still finds the item stored
  // under the bare JID.
  for (const Case& c : {Case{"", false}, Case{"nurse@capulet.example", false}, Case{"juliet@capulet.example", true},
                        Case{"juliet@capulet.example/balcony", true}}) {
    selection.jid = QString::fromLatin1(c.jid);
    EXPECT_EQ(selected().Get() == item.Get(), c.found) << c.jid;
    if (!c.found) {
      // Checks that a miss gives nil and not merely a different object.
      EXPECT_FALSE(selected()) << c.jid;
    }
  }
  // Cleared before the local selection source goes out of scope.
  services->SetSelectedContactSource(nullptr);
}

}  // namespace
