// Failures nothing else handled: logged, recorded in the history, shown from the event loop.
#include <QCoreApplication>
#include <QLoggingCategory>

#include "MainFixture.h"
#include "main/JabberNotifier.h"
#include "main/KestrumApplication.h"

namespace kestrum::test {
namespace {

using ::testing::HasSubstr;

// Every callback does nothing except OnConnect, which throws. A notifier that calls into this sink
// therefore meets an exception only on that path.
class ThrowingSink final : public JabberEventSink {
 public:
  void OnConnectStepStatus(const QString&, JCStatus) override {}
  void OnConnectStepStart(const QString&) override {}
  void OnConnectProcedureStart() override {}
  void OnConnectProcedureComplete() override {}
  void OnConnect() override { throw std::runtime_error("boom in OnConnect"); }
  void OnDisconnect() override {}
  void OnError(JCStatus) override {}
  void OnText(const QString&, bool) override {}
  void OnRosterItem(IJabberRosterItem*) override {}
  void OnMessage(IJabberMessage*) override {}
  void OnPresence(IJabberPresence*) override {}
};

// Each history record that the reporter writes through Services().OnWriteEventToDB is collected
// into records, so the tests can check how many there are and what they hold.
class ErrorReporting : public MainFixture {
 protected:
  void SetUp() override {
    MainFixture::SetUp();
    Services().OnWriteEventToDB = [this](const TKAPIHistoryRecord& record) { records.push_back(record); };
  }
  std::vector<TKAPIHistoryRecord> records;
};

// The notifier catches the sink's exception and passes it as an exception_ptr to errors->Report.
// It then returns a failing result with the exception's message as the error text.
TEST_F(ErrorReporting, AFailingNotifierReturnsAFailureAndIsReportedOnlyOnceBackInTheLoop) {
  ThrowingSink sink;
  auto notifier = kapi::Make<TJabberNotifier>(sink, [this](std::exception_ptr e) { errors->Report(e); });
  EXPECT_TRUE(FAILED(notifier->OnConnect()));
  EXPECT_EQ(kapi::ErrorText(), u"boom in OnConnect");

  // Logged and recorded at once...
  const QString log = ReadFile(errorLog->Path());
  EXPECT_THAT(log.toStdString(), HasSubstr("Error Occurred at: "));
  // Each log entry is a header line, a line of the form "** type: message", and an empty line,
  // joined by CRLF.
  EXPECT_THAT(log.toStdString(), HasSubstr("\r\n** std::runtime_error: boom in OnConnect\r\n\r\n"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].TypeID, QStringLiteral("Kestrum.App.Exception"));
  EXPECT_EQ(records[0].Name, QStringLiteral("Kestrum"));
  EXPECT_EQ(records[0].Text, QStringLiteral("std::runtime_error: boom in OnConnect"));
  EXPECT_EQ(records[0].Direction, hedIncoming);
  // ...but the window waits for the event loop.
  EXPECT_TRUE(errorView.shown.empty());
  // Delivering the posted events is what brings up the error window, exactly once for this one
  // failure.
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(errorView.shown.size(), 1u);
  EXPECT_EQ(errorView.shown[0].message, QStringLiteral("boom in OnConnect"));
}

TEST_F(ErrorReporting, TwoFailuresAddTwoEntriesAndTheReportSurvivesAMissingDatabase) {
  // With no history callback the report still writes the log and shows the window.
  Services().OnWriteEventToDB = nullptr;
  errors->Report(FailureDetails{QStringLiteral("A"), QStringLiteral("first")});
  errors->Report(FailureDetails{QStringLiteral("B"), QStringLiteral("second")});
  const QStringList lines = ReadFile(errorLog->Path()).split(QStringLiteral("\r\n"));
  // Splitting on CRLF gives three lines per entry, and the final CRLF leaves one empty element
  // after them: 2 × 3 + 1 = 7.
  ASSERT_EQ(lines.size(), 7) << "two entries of three lines, then the end";
  EXPECT_EQ(lines[1], QStringLiteral("** A: first"));
  EXPECT_EQ(lines[2], QString());
  EXPECT_EQ(lines[4], QStringLiteral("** B: second"));
  EXPECT_EQ(lines[5], QString());
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(errorView.shown.size(), 2u);
}

// RouteHandlerFailures sends warnings of the "kestrum.stanzer.handler" category into the given
// reporter. Passing nullptr ends the routing before the checks, and the warning already sent stays
// logged and queued for display.
TEST_F(ErrorReporting, TheEnginesHandlerFailuresAreRoutedToTheReport) {
  RouteHandlerFailures(errors.get());
  QLoggingCategory category("kestrum.stanzer.handler");
  qCWarning(category) << "a handler of a message failed";
  RouteHandlerFailures(nullptr);
  EXPECT_THAT(ReadFile(errorLog->Path()).toStdString(), HasSubstr("a handler of a message failed"));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(errorView.shown.size(), 1u);
}

}  // namespace
}  // namespace kestrum::test
