// The data that ships in the program folder against what the program asks of it.
#include <QSet>

#include <gtest/gtest.h>

#include "looks/EmoticonSchemeList.h"
#include "looks/IconSetIds.h"
#include "looks/IconSetManager.h"

using namespace kestrum;

namespace {

// KESTRUM_DATA_DIR overrides the folder fixed at build time, so a run can point the tests at
// another data folder.
QString ProgramDir() { return qEnvironmentVariable("KESTRUM_DATA_DIR", QStringLiteral(KESTRUM_BUILD_DATA_DIR)); }

// The size is passed explicitly because a string_view need not end in a null character.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

class ShippedIconSet : public testing::Test {
 protected:
  // An ASSERT in SetUp ends the test before its body if no set loads.
  void SetUp() override {
    icons.Load(ProgramDir());
    ASSERT_NE(icons.DefaultSet(), nullptr) << "no icon set in " << ProgramDir().toStdString();
  }
  TIconSetManager icons;
};

TEST_F(ShippedIconSet, ProvidesEveryIdTheProgramAsksFor) {
  QList<QString> ids;
  for (auto id : IconIds::ProgramIds) ids << Q(id);
  for (auto id : IconIds::EventTypeIds) ids << Q(id);
  QHash<QByteArray, QString> seen;  // picture bytes -> ID, so no two IDs share a picture
  for (const QString& id : ids) {
    const int index = icons.ImageIndex(id);
    EXPECT_GE(index, 0) << "missing icon " << id.toStdString();
    if (index < 0) continue;
    const QImage image = icons.ImageAt(index);
    // Raw pixel bytes are compared, so two IDs that map to one image index fail here, as do two
    // identical pictures.
    const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    EXPECT_FALSE(seen.contains(bytes)) << id.toStdString() << " looks like " << seen.value(bytes).toStdString();
    seen.insert(bytes, id);
    // Counts pixels with alpha above 128; at least 13 are required, so a blank or almost
    // transparent picture fails.
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) opaque += image.pixelColor(x, y).alpha() > 128;
    EXPECT_GT(opaque, 12) << id.toStdString() << " is nearly empty";
  }
}

TEST_F(ShippedIconSet, HasServiceIconsForTheUsualServiceTypes) {
  for (auto type : IconIds::CommonServiceTypes)
    EXPECT_GE(icons.ServiceImageIndex(Q(type)), 0) << "no service icon for " << type;
}

TEST(ShippedEmoticons, SchemeHasPicturesAndTextsThatCanAllBeFound) {
  // Each error reported during loading fails the test, so the shipped scheme must load without any
  // complaint.
  TEmoticonSchemeList schemes([](const QString& error) { ADD_FAILURE() << error.toStdString(); });
  schemes.Load(ProgramDir());
  ASSERT_GE(schemes.Count(), 1);
  const TEmoticonScheme& scheme = *schemes.Scheme(0);
  EXPECT_FALSE(scheme.name.isEmpty());
  EXPECT_GE(scheme.Count(), 20);
  QStringList earlier;  // texts of the emoticons before, which are replaced first
  for (int i = 0; i < scheme.Count(); ++i) {
    const TEmoticon& emoticon = scheme.Emoticon(i);
    EXPECT_FALSE(emoticon.picture.isNull()) << "emoticon " << i << " has no picture";
    EXPECT_FALSE(emoticon.texts.isEmpty()) << "emoticon " << i << " has no text";
    for (const QString& text : emoticon.texts)
      for (const QString& before : earlier)
        // A text containing an earlier one would be broken up before its own turn comes.
        EXPECT_FALSE(text.contains(before)) << text.toStdString() << " contains " << before.toStdString();
    // Texts are added only after their own check, so texts of the same emoticon are never compared
    // with each other.
    earlier << emoticon.texts;
  }
}

}  // namespace
