// Automatic away: idle time and the screen saver, read by the polling monitor, change the status
// and announce it; input brings back the status chosen before the first automatic step.
#include "StatusFixture.h"
#include "status/StatusCodes.h"

namespace kestrum::test {
namespace {

using namespace std::chrono_literals;

// The away and extended-away steps announce fixed show values with "(Idle)" status texts.
const QString kAwayIdle =
    QStringLiteral(R"(<presence type="available"><show>away</show><status>Away (Idle)</status></presence>)");
const QString kXAIdle =
    QStringLiteral(R"(<presence type="available"><show>xa</show><status>Extended Away (Idle)</status></presence>)");
// Coming back announces the status chosen before the first step, with the text from its message
// added by AddMessage.
const QString kBackAvailable = QStringLiteral(R"(<presence type="available"><status>At my desk</status></presence>)");
const QString kBackBusy =
    QStringLiteral(R"(<presence type="available"><show>dnd</show><status>Busy writing</status></presence>)");
const QString kBackXA =
    QStringLiteral(R"(<presence type="available"><show>xa</show><status>Gone home</status></presence>)");

struct Step {
  int idleSeconds;
  bool saver;
  // A scenario's expected codes are 1 for the available start, 3 after the away step, 4 after the
  // extended-away step, and 5 for returning to busy.
  int code;          // the status code after the poll
  QString presence;  // the presence the poll sent; empty: none
};

struct Scenario {
  const char* name;
  int chosen;  // chosen before connecting
  std::vector<Step> steps;
  // Lets gtest print a scenario by its name in failure output.
  friend void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }
};

class AutoAwayScenario : public StatusFixture, public ::testing::WithParamInterface<Scenario> {};
class AutomaticAway : public StatusFixture {};

// Each status gets a message so that the return presence has a known text. ChooseStatus runs
// before Complete, so the chosen status is already set when the login completes.
TEST_P(AutoAwayScenario, AnnouncesEachStepAndReturns) {
  AddMessage(status::kAvailable, QStringLiteral("desk"), QStringLiteral("At my desk"), true);
  AddMessage(status::kDoNotDisturb, QStringLiteral("busy"), QStringLiteral("Busy writing"), true);
  AddMessage(status::kExtendedAway, QStringLiteral("gone"), QStringLiteral("Gone home"), true);
  const Scenario& scenario = GetParam();
  if (scenario.chosen != status::kAvailable) status->ChooseStatus(scenario.chosen);
  Complete();
  ASSERT_EQ(status->StatusCode(), scenario.chosen);
  int step = 0;
  for (const Step& s : scenario.steps) {
    SCOPED_TRACE(::testing::Message() << "step " << step++ << ", idle " << s.idleSeconds << " s");
    const qsizetype before = SentPresences().size();
    Poll(std::chrono::seconds(s.idleSeconds), s.saver);
    EXPECT_EQ(status->StatusCode(), s.code);
    if (s.presence.isEmpty()) {
      // On failure, prints the presence that should not have been sent.
      EXPECT_EQ(SentPresences().size(), before) << LastPresence().toStdString();
    } else {
      EXPECT_EQ(SentPresences().size(), before + 1);
      EXPECT_EQ(LastPresence(), s.presence);
    }
  }
}

// With the fixture's settings, 300 s of idle reaches the away step and 1200 s the extended-away
// step, while 60 s and 600 s add nothing. An idle count below the previous poll's, with the saver
// off, counts as input. For example, 1 s after 1300 s returns to 1 and sends the chosen status. A
// step that would not raise the status, such as away while extended away, sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoAwayScenario,
    ::testing::Values(
        Scenario{"IdleGoesAwayThenExtendedAwayAndInputComesBack",
                 status::kAvailable,
                 {{60, false, 1, {}},
                  {300, false, 3, kAwayIdle},
                  {600, false, 3, {}},
                  {1200, false, 4, kXAIdle},
                  {1300, false, 4, {}},
                  {1, false, 1, kBackAvailable},
                  {60, false, 1, {}},
                  {300, false, 3, kAwayIdle}}},
        Scenario{"BusyGoesAwayAndReturnsToBusy",
                 status::kDoNotDisturb,
                 {{300, false, 3, kAwayIdle}, {2, false, 5, kBackBusy}}},
        Scenario{"AwayStepDoesNothingWhileExtendedAway",
                 status::kExtendedAway,
                 {{300, false, 4, {}}, {1200, false, 4, kXAIdle}, {1, false, 4, kBackXA}}},
        Scenario{"ScreenSaverGoesStraightToExtendedAway",
                 status::kAvailable,
                 {{30, true, 4, kXAIdle}, {31, true, 4, {}}, {0, false, 1, kBackAvailable}}},
        Scenario{"ScreenSaverWhileAwayWaitsForTheIdleStep",
                 status::kDoNotDisturb,
                 {{300, false, 3, kAwayIdle}, {400, true, 3, {}}, {1200, true, 4, kXAIdle}, {0, false, 5, kBackBusy}}},
        // The extended-away step while the saver runs must not make the saver's status the one
        // to return to.
        Scenario{"IdleStepsDuringTheScreenSaverStillReturnToTheChosenStatus",
                 status::kDoNotDisturb,
                 {{120, true, 4, kXAIdle}, {300, true, 4, {}}, {1200, true, 4, kXAIdle}, {0, false, 5, kBackBusy}}},
        // Forcing the saver on may restart the idle count: that is no input.
        Scenario{"AnIdleCountRestartedUnderTheSaverIsNoInput",
                 status::kAvailable,
                 {{300, false, 3, kAwayIdle},
                  {400, true, 3, {}},
                  {0, true, 3, {}},
                  {5, true, 3, {}},
                  {0, false, 1, kBackAvailable}}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

// With all three options off, neither a running saver nor hours of idle send anything, and the
// status stays available.
TEST_F(AutomaticAway, NothingHappensWithTheOptionsOff) {
  settings->autoAway = settings->autoXA = settings->XAScreenSaver = false;
  Complete();
  const qsizetype before = SentPresences().size();
  Poll(3600s, true);
  Poll(7200s, false);
  Poll(1s, false);
  EXPECT_EQ(SentPresences().size(), before);
  EXPECT_EQ(status->StatusCode(), status::kAvailable);
}

// Times of zero disable the steps: idle of 0 s or 3600 s triggers nothing.
TEST_F(AutomaticAway, ZeroMinutesNeverCountsAsIdle) {
  settings->autoAwayTime = 0;
  settings->autoXATime = 0;
  Complete();
  const qsizetype before = SentPresences().size();
  Poll(0s);
  Poll(3600s);
  EXPECT_EQ(SentPresences().size(), before);
}

// There is no poll timer until the login completes. A connection error removes it, sets the status
// to offline and clears the automatic step.
TEST_F(AutomaticAway, PollsOnlyBetweenTheCompletedLoginAndTheDisconnect) {
  EXPECT_EQ(PollTimer(), nullptr);
  Complete();
  EXPECT_NE(PollTimer(), nullptr);
  Poll(300s);
  ASSERT_EQ(status->StatusCode(), status::kAway);
  // A connection reset reported through the controller acts as the disconnect.
  controller->OnError(jcsCommConnectionResetByPeer);
  EXPECT_EQ(PollTimer(), nullptr);
  EXPECT_EQ(status->StatusCode(), status::kOffline);
  EXPECT_FALSE(status->Automatic().Active()) << "the next connection starts without an automatic step";
}

}  // namespace
}  // namespace kestrum::test
