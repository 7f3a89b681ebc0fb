/*
 * Covers how one scheme folder's sounddef.xml is loaded and how the manager chooses among folders.
 * Load reads the name, version and description texts and each direct sound element in order. It
 * resolves a file against the scheme folder or keeps it if absolute, and leaves it empty when the
 * file is absent or does not exist. The manager offers only Sounds subfolders that hold a usable
 * definition with at least one sound. With no scheme it does nothing, and a repeated event type is
 * answered by its last definition, both when playing and in AssignFile.
 */
#include "SoundTestSupport.h"

#include <QTemporaryDir>

namespace {

class SoundSchemeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // Cleaned so the result matches Folder() and resolved file names exactly.
  QString Path(const QString& relative) const { return QDir::cleanPath(dir_.filePath(relative)); }

  QTemporaryDir dir_;
};

struct DefCase {
  QString name;
  QString type;
  QString file;  // expected full path, empty for none
};

TEST_F(SoundSchemeTest, ReadsTextsAndResolvesFiles) {
  const QString absolute = Path(QStringLiteral("elsewhere/abs.wav"));
  WriteFile(absolute, "x");
  WriteFile(Path(QStringLiteral("scheme/in.wav")), "x");
  WriteFile(Path(QStringLiteral("scheme/sub/deep.wav")), "x");
  // The root element's name does not matter, &amp; is decoded, the text is UTF-8 with a non-ASCII
  // letter, the spaces around sub/deep.wav are trimmed, and the sound nested inside another
  // element is not read.
  WriteFile(Path(QStringLiteral("scheme/sounddef.xml")),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<anything>\n"
                           "  <name>Gentle &amp; Quiet</name><version>2.1</version>\n"
                           "  <description>Für Tests</description>\n"
                           "  <sound name=\"In\" type=\"Kestrum.Sound.MessageIn\"><file>in.wav</file></sound>\n"
                           "  <sound name=\"Missing\" type=\"Kestrum.Sound.ChatIn\"><file>missing.wav</file></sound>\n"
                           "  <sound name=\"Absolute\" type=\"Kestrum.Sound.SysMessage\"><file>%1</file></sound>\n"
                           "  <sound name=\"No file\" type=\"Kestrum.Sound.MessageOut\"/>\n"
                           "  <sound type=\"Kestrum.Sound.SMSIn\"><file> sub/deep.wav </file></sound>\n"
                           "  <other><sound name=\"Nested\" type=\"Kestrum.Sound.Nested\"/></other>\n"
                           "</anything>\n")
                .arg(absolute)
                .toUtf8());

  TSoundScheme scheme;
  scheme.Load(Path(QStringLiteral("scheme")));
  EXPECT_EQ(scheme.Name(), QStringLiteral("Gentle & Quiet"));
  EXPECT_EQ(scheme.Version(), QStringLiteral("2.1"));
  EXPECT_EQ(scheme.Description(), QStringLiteral("Für Tests"));
  // Folder is the cleaned path of the loaded folder.
  EXPECT_EQ(scheme.Folder(), Path(QStringLiteral("scheme")));

  // missing.wav was never written, so its path is empty. The sound without a name attribute gets
  // an empty name.
  const DefCase expected[] = {
      {QStringLiteral("In"), QStringLiteral("Kestrum.Sound.MessageIn"), Path(QStringLiteral("scheme/in.wav"))},
      {QStringLiteral("Missing"), QStringLiteral("Kestrum.Sound.ChatIn"), {}},
      {QStringLiteral("Absolute"), QStringLiteral("Kestrum.Sound.SysMessage"), absolute},
      {QStringLiteral("No file"), QStringLiteral("Kestrum.Sound.MessageOut"), {}},
      {{}, QStringLiteral("Kestrum.Sound.SMSIn"), Path(QStringLiteral("scheme/sub/deep.wav"))},
  };
  // Five definitions, not six, so the nested sound was skipped.
  ASSERT_EQ(scheme.Definitions().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const TSoundDef& d = scheme.Definitions()[i];
    EXPECT_EQ(d.name, expected[i].name) << i;
    EXPECT_EQ(d.soundType, expected[i].type) << i;
    EXPECT_EQ(d.fileName, expected[i].file) << i;
  }

  // Loading again replaces, it does not append.
  scheme.Load(Path(QStringLiteral("scheme")));
  EXPECT_EQ(scheme.Definitions().size(), std::size(expected));
}

TEST_F(SoundSchemeTest, OnlyFoldersThatDefineSoundsAreOffered) {
  const QByteArray good =
      "<s><name>Good</name><sound name=\"a\" type=\"Kestrum.Sound.MessageIn\"><file>a.wav</file></sound></s>";
  WriteFile(Path(QStringLiteral("Sounds/a-no-definition/a.wav")), "x");
  WriteFile(Path(QStringLiteral("Sounds/b-good/sounddef.xml")), good);
  WriteFile(Path(QStringLiteral("Sounds/b-good/a.wav")), "x");
  WriteFile(Path(QStringLiteral("Sounds/c-no-sounds/sounddef.xml")), "<s><name>Empty</name></s>");
  WriteFile(Path(QStringLiteral("Sounds/d-broken/sounddef.xml")),
            "<s><name>Broken</name><sound name=\"a\" type=\"Kestrum.Sound.MessageIn\">");
  // A plain file in Sounds, even one with valid content, is not a scheme folder.
  WriteFile(Path(QStringLiteral("Sounds/e-plain-file")), good);

  TSoundSchemeManager manager(std::make_shared<RecordingSoundOutput>());
  manager.LoadSchemes(dir_.path());
  // Left out are a folder without a definition, one that defines no sound, one whose XML is cut
  // off, and a plain file.
  ASSERT_EQ(manager.Schemes().size(), 1u);
  EXPECT_EQ(manager.Schemes()[0]->Name(), QStringLiteral("Good"));
  // The only scheme becomes the current one.
  EXPECT_EQ(manager.CurrentScheme(), manager.Schemes()[0].get());
}

TEST_F(SoundSchemeTest, WithoutAnySchemeEverythingIsSilent) {
  auto output = std::make_shared<RecordingSoundOutput>();
  TSoundSchemeManager manager(output);
  manager.LoadSchemes(Path(QStringLiteral("no-such-program-folder")));
  EXPECT_TRUE(manager.Schemes().empty());
  EXPECT_EQ(manager.CurrentScheme(), nullptr);
  // With no current scheme, AssignFile and Play are no-ops, so nothing becomes pending.
  manager.AssignFile(QStringLiteral("Kestrum.Sound.MessageIn"), QStringLiteral("/x.wav"));
  manager.Play(QStringLiteral("Kestrum.Sound.MessageIn"));
  EXPECT_FALSE(manager.HasPending());
}

TEST_F(SoundSchemeTest, ADoubleDefinitionIsAnsweredByTheLastOne) {
  WriteFile(Path(QStringLiteral("Sounds/s/first.wav")), "x");
  WriteFile(Path(QStringLiteral("Sounds/s/second.wav")), "x");
  WriteFile(Path(QStringLiteral("Sounds/s/sounddef.xml")),
            "<s><sound name=\"1\" type=\"Kestrum.Sound.MessageIn\"><file>first.wav</file></sound>"
            "<sound name=\"2\" type=\"Kestrum.Sound.MessageIn\"><file>second.wav</file></sound></s>");
  auto output = std::make_shared<RecordingSoundOutput>();
  TSoundSchemeManager manager(output);
  manager.LoadSchemes(dir_.path());
  ASSERT_NE(manager.CurrentScheme(), nullptr);

  manager.Play(QStringLiteral("Kestrum.Sound.MessageIn"));
  manager.StartPlayer();
  WaitForPlayer(manager);
  // Both definitions have the MessageIn type, and only the second one's file is played.
  EXPECT_EQ(output->Played(), QStringList{Path(QStringLiteral("Sounds/s/second.wav"))});

  // The user's own file goes to the same (last) definition; the file is not checked.
  manager.AssignFile(QStringLiteral("Kestrum.Sound.MessageIn"), QStringLiteral("/home/me/mine.wav"));
  const auto& defs = manager.CurrentScheme()->Definitions();
  // The first definition keeps its own file, so AssignFile changed only the last one.
  EXPECT_EQ(defs[0].fileName, Path(QStringLiteral("Sounds/s/first.wav")));
  EXPECT_EQ(defs[1].fileName, QStringLiteral("/home/me/mine.wav"));
  // An event type the scheme lacks changes no definition.
  manager.AssignFile(QStringLiteral("Kestrum.Sound.Unknown"), QStringLiteral("/home/me/other.wav"));
  EXPECT_EQ(defs[1].fileName, QStringLiteral("/home/me/mine.wav"));
}

}  // namespace
