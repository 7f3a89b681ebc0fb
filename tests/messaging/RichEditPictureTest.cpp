// What a formatted message looks like in the rich-text control, against a reference picture.
#include <QTextDocument>

#include <gtest/gtest.h>

#include "looks/EmoticonSchemeList.h"
#include "messaging/TExRichEdit.h"
#include "support/ReferenceImage.h"

namespace kestrum::test {

TEST(RichEditPicture, FormattedMessageWithLinkAndEmoticons) {
  TEmoticonSchemeList schemes;
  // The scheme folder comes from a path given to the build.
  ASSERT_TRUE(schemes.LoadScheme(QStringLiteral(KESTRUM_SOURCE_EMOTICONS_DIR)));

  TExRichEdit edit;
  // The packaged font is set on both the widget and its document, so glyphs match the reference
  // picture on any machine.
  edit.setFont(PackagedFont());
  edit.document()->setDefaultFont(PackagedFont());
  // Fixed palette colours stop the desktop theme from changing the picture.
  QPalette palette = edit.palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Link, QColor(0x00, 0x00, 0xEE));
  edit.setPalette(palette);
  edit.setFrameShape(QFrame::NoFrame);
  // With no scroll bars or frame, the grabbed area is exactly the text view.
  edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit.setReadOnly(true);
  edit.SetEmoticons(schemes.Scheme(0), nullptr);
  edit.resize(380, 130);

  // The message mixes bold, italic, styled spans, a link that opens, a link whose scheme is not
  // openable, and emoticons, one of them in 14 pt text.
  ASSERT_TRUE(
      edit.AppendXhtml("<body>Plain, <strong>bold</strong>, <em>italic</em> and <strong><em>both</em></strong>.<br/>"
                       "<span style='font-family:DejaVu Sans;font-size:14pt;color:#c00000'>Red 14 pt</span> and "
                       "<span style='color:#0060c0;text-decoration: underline'>blue underlined</span><br/>"
                       "Link: <a href='https://example.org/'>example.org</a>, not a link: "
                       "<a href='file:///etc/passwd'>file</a><br/>"
                       "Smiles :) ;) :D and <span style='font-size:14pt'>big :(</span> end</body>"));

  const QImage picture = edit.grab().toImage();
  // Compared with the stored reference named "formatted-message".
  EXPECT_TRUE(MatchesReferenceImage(picture, QStringLiteral(KESTRUM_MESSAGING_REFERENCE_DIR), "formatted-message"));
}

}  // namespace kestrum::test
