/*
 * Checks how the services object loads components from the registry hives. LoadComponents reads
 * the machine hive and then the user hive, making one record with a load status per entry. Once
 * all records exist, it calls OnLoad on each loaded record in list order. InitComponents later
 * calls OnInit on the same records. The hives are files written per test from Entry strings, and
 * the test components log their calls into log_. A bad entry only marks its record as failed,
 * while a failing OnLoad raises and stops the rest.
 */
#include "PluginTestEnvironment.h"

namespace {

// Library path of the working test component, reused by several ProgIDs below.
const QString kGood = QStringLiteral(TEST_COMPONENT_GOOD);

using ComponentLoadTest = PluginTest;

struct LoadCase {
  const char* progID;
  QString library;
  TLoadStatus status;
  bool hasComponent;
};

// Every kind of entry, from either hive, gives the status it should and loading goes on.
TEST_F(ComponentLoadTest, EachEntryGetsItsLoadStatus) {
  // Each case gives the ProgID, the library its entry names, and the expected status and
  // component. All nine go into a single hive.
  const LoadCase cases[] = {
      {"KestrumTest.Good", kGood, lsLoaded, true},
      {"KestrumTest.Exact", QStringLiteral(TEST_COMPONENT_EXACT), lsLoaded, true},  // requires exactly 109
      {"KestrumTest.Newer", QStringLiteral(TEST_COMPONENT_NEWER), lsNeedsNewerHost, true},
      {"KestrumTest.Broken", QStringLiteral(TEST_COMPONENT_BROKEN), lsFailed, false},
      {"KestrumTest.Object", QStringLiteral(TEST_COMPONENT_OBJECT), lsFailed, false},  // no IKAPIComponent
      {"KestrumTest.Plain", QStringLiteral(TEST_COMPONENT_PLAIN), lsFailed, false},    // no entry points
      {"KestrumTest.Missing", Path(QStringLiteral("nowhere.so")), lsFailed, false},
      {"KestrumTest.Unlisted", QString(), lsFailed, false},  // no library value
      {"KestrumTest.Other", kGood, lsFailed, false},         // the library serves another ProgID
  };
  // The same cases run from each hive in turn, with the other hive written empty, so both hives
  // must give identical results.
  for (const bool machine : {true, false}) {
    SCOPED_TRACE(machine ? "machine hive" : "user hive");
    QByteArray hive = "[Software]\n";
    for (const auto& c : cases) hive += Entry(QString::fromLatin1(c.progID), c.library);
    WriteFile(machine ? MachineHive() : UserHive(), hive);
    WriteFile(machine ? UserHive() : MachineHive(), "");
    auto services = NewServices();
    services->LoadComponents();
    const auto& list = services->Components();
    ASSERT_EQ(list.size(), std::size(cases));
    for (const auto& c : cases) {
      // Records are found by ID rather than by position, since this test checks status and
      // component, not order.
      const auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.ID == c.progID; });
      ASSERT_NE(it, list.end()) << c.progID;
      EXPECT_EQ(it->LoadStatus, c.status) << c.progID << ": " << it->LoadError.toStdString();
      // A library needing a newer host still keeps its component even though its status is not
      // lsLoaded, as the Newer case shows.
      EXPECT_EQ(bool(it->Component), c.hasComponent) << c.progID;
      EXPECT_EQ(it->Description, QStringLiteral("About ") + it->ID);  // read whatever the status
    }
  }
}

TEST_F(ComponentLoadTest, EntryValuesAreReadAndMissingFlagsReadAsFalse) {
  WriteFile(MachineHive(),
            "[Software]\n" + Entry(QStringLiteral("KestrumTest.Good"), kGood, QStringLiteral("Good, visible"), 1, 1));
  WriteFile(UserHive(),
            "[Software]\n" + Entry(QStringLiteral("KestrumTest.Good"), kGood, QStringLiteral("Bare"), -1, -1));
  auto services = NewServices();
  services->LoadComponents();
  const auto& list = services->Components();
  // The duplicate ID gives two records, with the machine entry first.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Name, QStringLiteral("Good, visible"));
  EXPECT_TRUE(list[0].Visible);
  EXPECT_TRUE(list[0].Removable);
  EXPECT_EQ(list[1].Name, QStringLiteral("Bare"));
  EXPECT_FALSE(list[1].Visible);
  EXPECT_FALSE(list[1].Removable);
}

// Machine entries first, then user entries; OnLoad on every loaded record in list order once
// both hives are read, OnInit only when asked, and never on records that did not load.
TEST_F(ComponentLoadTest, BothHivesThenOnLoadThenOnInitInListOrder) {
  WriteFile(MachineHive(), "[Software]\n" + Entry(QStringLiteral("KestrumTest.Good"), kGood) +
                               Entry(QStringLiteral("KestrumTest.Newer"), QStringLiteral(TEST_COMPONENT_NEWER)));
  WriteFile(UserHive(), "[Software]\n" +
                            Entry(QStringLiteral("KestrumTest.Exact"), QStringLiteral(TEST_COMPONENT_EXACT)) +
                            Entry(QStringLiteral("KestrumTest.Good"), kGood));
  auto services = NewServices();
  services->LoadComponents();
  const auto& list = services->Components();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].ID, QStringLiteral("KestrumTest.Good"));
  EXPECT_EQ(list[1].ID, QStringLiteral("KestrumTest.Newer"));
  EXPECT_EQ(list[2].ID, QStringLiteral("KestrumTest.Exact"));
  EXPECT_EQ(list[3].ID, QStringLiteral("KestrumTest.Good"));
  EXPECT_NE(list[0].Component.Get(), list[3].Component.Get());  // created twice
  // Newer gets no OnLoad because its status is lsNeedsNewerHost. OnLoad starts only after all four
  // records exist, so Exact is called before the second Good.
  EXPECT_EQ(log_, (std::vector<std::string>{"OnLoad KestrumTest.Good", "OnLoad KestrumTest.Exact",
                                            "OnLoad KestrumTest.Good"}));
  log_.clear();
  // OnInit reaches the same three records in the same order.
  services->InitComponents();
  EXPECT_EQ(log_, (std::vector<std::string>{"OnInit KestrumTest.Good", "OnInit KestrumTest.Exact",
                                            "OnInit KestrumTest.Good"}));
  // The factories registered in OnLoad answer from now on.
  EXPECT_TRUE(services->CreateObjectByID(QStringLiteral("KestrumTest.Good.Object")));
  EXPECT_TRUE(services->CreateObjectByID(QStringLiteral("KestrumTest.Exact.Object")));
  // Newer never ran OnLoad, so its factory was never registered and the ID yields nothing.
  EXPECT_FALSE(services->CreateObjectByID(QStringLiteral("KestrumTest.Newer.Object")));
}

TEST_F(ComponentLoadTest, EmptyOrMissingHivesGiveNoComponents) {
  // A hive with values but no component entries gives an empty list and calls nothing.
  WriteFile(MachineHive(), "[Software]\nKestrum\\ClientID=ABC\n");
  auto services = NewServices();
  services->LoadComponents();
  EXPECT_TRUE(services->Components().empty());
  EXPECT_TRUE(log_.empty());
}

// A failing OnLoad is not a load status: it ends the start-up with its error.
TEST_F(ComponentLoadTest, AFailingOnLoadRaisesItsError) {
  // The library-less entry fails quietly. FailLoad's OnLoad then throws, so Good, though loaded,
  // never gets its OnLoad.
  WriteFile(MachineHive(), "[Software]\n" + Entry(QStringLiteral("KestrumTest.ANoLibrary"), QString()) +
                               Entry(QStringLiteral("KestrumTest.FailLoad"), QStringLiteral(TEST_COMPONENT_FAILLOAD)) +
                               Entry(QStringLiteral("KestrumTest.Good"), kGood));
  auto services = NewServices();
  try {
    services->LoadComponents();
    FAIL() << "LoadComponents did not raise";
  } catch (const kapi::Error& e) {
    EXPECT_STREQ(e.what(), "OnLoad of KestrumTest.FailLoad failed");
  }
  EXPECT_EQ(log_, std::vector<std::string>{"OnLoad KestrumTest.FailLoad"});  // nothing after it
  // All three records remain after the throw, because the records are made before any OnLoad runs.
  EXPECT_EQ(services->Components().size(), 3u);
}

}  // namespace
