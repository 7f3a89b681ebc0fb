// The public server directory: the document, the download from a local HTTP server, and what
// the wizard's server page shows.
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "TinyHttpServer.h"
#include "WizardFixture.h"
#include "accounts/ServerDirectory.h"

namespace kestrum::test {
namespace {

// Four items: one with an address and an escaped name, one with no address, one with an empty name
// holding a nested item, and the nested item itself.
const QByteArray kDirectory =
    "<?xml version='1.0'?><query xmlns='jabber:iq:browse'>"
    "<item jid='jabber.example' name='Example &lt;b&gt;free&lt;/b&gt; server'/>"
    "<item name='no address'/>"
    "<item jid='chat.example' name=''><item jid='nested.example' name='not a root child'/></item>"
    "</query>";

TEST(ServerDirectoryParse, ListsTheRootsItemsWithAnAddress) {
  auto servers = ParseServerDirectory(kDirectory);
  ASSERT_TRUE(servers);
  // Only direct children of the root that carry a jid count: the addressless item and the nested
  // one are left out, and the escaped name comes back unescaped.
  ASSERT_EQ(servers->size(), 2u);
  EXPECT_EQ((*servers)[0].jid, "jabber.example");
  EXPECT_EQ((*servers)[0].name, "Example <b>free</b> server");
  EXPECT_EQ((*servers)[1].jid, "chat.example");
}

TEST(ServerDirectoryParse, RefusesWhatIsNoWellFormedDocument) {
  // Empty input, an unclosed element, a document declaring nested entities, and plain text must
  // all give an empty result.
  const QByteArray bad[] = {
      "",
      "<query><item jid='a'></query>",
      "<!DOCTYPE q [<!ENTITY a 'aaaaaaaa'><!ENTITY b '&a;&a;&a;&a;'>]><q><item jid='&b;'/></q>",
      "not xml at all",
  };
  for (const auto& document : bad) EXPECT_FALSE(ParseServerDirectory(document)) << document.constData();
}

TEST(ServerDirectoryDownload, StopsAtTheSizeLimitAndOnHttpErrors) {
  // Never set: these downloads are not abandoned.
  std::atomic<bool> abandon{false};
  // One byte over the limit, so the size check is hit exactly.
  QByteArray big(ServerDirectoryFetcher::kMaxBytes + 1, ' ');
  struct Case {
    int status;
    QByteArray body;
    bool ok;
  };
  // A good answer, an HTTP error with a valid body, and a body over the limit; only the first
  // yields a body.
  const Case cases[] = {{200, kDirectory, true}, {404, kDirectory, false}, {200, big, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    TinyHttpServer http(c.status, c.body);
    std::optional<QByteArray> body;
    // The download blocks, so it runs on its own thread while this thread, where the server lives,
    // waits for the request to arrive.
    std::thread fetch([&] { body = DownloadDirectory(http.Url(), {}, abandon); });
    ASSERT_TRUE(WaitFor([&] { return http.Requests() > 0; }, 10000));
    // A condition that never holds turns WaitFor into a 200 ms pause.
    WaitFor([] { return false; }, 200);  // lets the server finish writing
    fetch.join();
    EXPECT_EQ(body.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*body, c.body);
    }
  }
  // Schemes other than HTTP(S) are never fetched.
  EXPECT_FALSE(DownloadDirectory(QStringLiteral("file:///etc/passwd"), {}, abandon));
}

class ServerPageTest : public WizardTest {
 protected:
  QTreeWidget* List() { return Child<QTreeWidget>("lstServers"); }
  // Both the list and its label must be visible for the list to count as shown.
  bool ListShown() { return !List()->isHidden() && !Child<QLabel>("lblServerList")->isHidden(); }
  void EnterServerPage() {
    wizard_->show();
    Press(QWizard::NextButton);
    ASSERT_EQ(wizard_->currentId(), TfrmNewAccountWizard::ServerPage);
  }
};

TEST_F(ServerPageTest, ShowsTheDirectoryAndCopiesAClickedAddress) {
  TinyHttpServer http(200, kDirectory);
  controller_->SetServerDirectoryLocation(http.Url());
  // The spy is made before the server page opens, so the download's end signal cannot be missed.
  QSignalSpy done(controller_.get(), &AccountWizardController::serverDirectoryDone);
  EnterServerPage();
  ASSERT_TRUE(WaitFor([&] { return done.count() > 0; }, 15000));
  EXPECT_TRUE(ListShown());
  ASSERT_EQ(List()->topLevelItemCount(), 2);
  auto* first = List()->topLevelItem(0);
  EXPECT_EQ(first->text(0), "jabber.example");
  EXPECT_EQ(first->text(1), "Example <b>free</b> server");
  // Emitting itemClicked stands for a click; the address column is copied into the server field.
  emit List()->itemClicked(first, 0);
  EXPECT_EQ(wizard_->Server()->text(), "jabber.example");
}

TEST_F(ServerPageTest, AnyFailureLeavesOnlyTheServerField) {
  TinyHttpServer missing(404, "gone");
  TinyHttpServer broken(200, "<query><item jid='x'>");
  // No location, a 404, a broken document, and port 1 on the local host, where nothing is expected
  // to listen.
  const QString locations[] = {QString(), missing.Url(), broken.Url(), QStringLiteral("http://127.0.0.1:1/none.xml")};
  for (const auto& location : locations) {
    SCOPED_TRACE(location.toStdString());
    controller_->Open();
    controller_->SetServerDirectoryLocation(location);
    QSignalSpy done(controller_.get(), &AccountWizardController::serverDirectoryDone);
    EnterServerPage();
    ASSERT_TRUE(WaitFor([&] { return done.count() > 0; }, 15000));
    // The signal's first argument is false on every kind of failure.
    EXPECT_FALSE(done.at(0).at(0).toBool());
    // The list stays hidden, and the field is there to type in.
    EXPECT_FALSE(ListShown());
    EXPECT_FALSE(Child<QLineEdit>("txtServer")->isHidden());
    // Back returns to the start page, so the next round enters the server page afresh.
    Press(QWizard::BackButton);
  }
}

}  // namespace
}  // namespace kestrum::test
