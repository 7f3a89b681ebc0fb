#include "messaging/XhtmlReader.h"

#include <QColor>
#include <QStringView>
#include <QTextCursor>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>
#include <vector>

#include "messaging/DepthCappedXml.h"
#include "messaging/LinkRules.h"
#include "messaging/XhtmlWriter.h"

namespace kestrum {

namespace {

// "#rrggbb"; a lone "#" is black, as the program has always read it. Anything else: none.
std::optional<QColor> ParseColour(QStringView value) {
  if (value == u"#") return QColor(Qt::black);
  if (value.size() != 7 || value[0] != u'#') return std::nullopt;
  bool ok = false;
  const uint rgb = value.mid(1).toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  return QColor::fromRgb((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

QString Unquoted(QString value) {
  value = value.trimmed();
  while (value.size() >= 2 && (value.front() == u'\'' || value.front() == u'"') && value.back() == value.front())
    value = value.mid(1, value.size() - 2).trimmed();
  return value;
}

void ApplyStyle(QStringView style, QTextCharFormat& format) {
  for (QStringView declaration : style.split(u';', Qt::SkipEmptyParts)) {
    const qsizetype colon = declaration.indexOf(u':');
    if (colon < 0) continue;
    const QString name = declaration.left(colon).trimmed().toString().toLower();
    const QString value = declaration.mid(colon + 1).trimmed().toString();
    if (name == QLatin1String("color")) {
      if (const auto colour = ParseColour(value)) format.setForeground(*colour);
    } else if (name == QLatin1String("font-family")) {
      const QString family = Unquoted(value);
      if (!family.isEmpty()) format.setFontFamilies(QStringList{family});
    } else if (name == QLatin1String("font-size")) {
      if (!value.endsWith(QLatin1String("pt"), Qt::CaseInsensitive)) continue;
      bool ok = false;
      const int size = value.chopped(2).trimmed().toInt(&ok);
      if (ok && size != 0) format.setFontPointSize(std::clamp(size, kMinMessageFontSize, kMaxMessageFontSize));
    } else if (name == QLatin1String("text-decoration")) {
      if (value.compare(QLatin1String("underline"), Qt::CaseInsensitive) == 0) format.setFontUnderline(true);
    } else if (name == QLatin1String("font-weight")) {
      if (value.compare(QLatin1String("bold"), Qt::CaseInsensitive) == 0) format.setFontWeight(QFont::Bold);
    }
  }
}

}  // namespace

QTextCharFormat TextFormatAfter(QTextCharFormat format) {
  for (int property : {int(QTextFormat::ObjectType), int(QTextFormat::ImageName), int(QTextFormat::ImageWidth),
                       int(QTextFormat::ImageHeight), int(QTextFormat::ImageQuality), int(QTextFormat::TextToolTip),
                       kEmoticonTextProperty, kAutoLinkProperty})
    format.clearProperty(property);
  if (format.isAnchor() && !format.anchorHref().isEmpty()) {
    // A link ends with its text.
    format.clearProperty(QTextFormat::IsAnchor);
    format.clearProperty(QTextFormat::AnchorHref);
    format.clearProperty(QTextFormat::AnchorName);
  }
  UncolourLink(format);
  return format;
}

bool InsertXhtml(QTextCursor& cursor, const QString& xhtml) {
  // The reader gets the message a piece at a time and never deeper than the formatting goes:
  // its own state for each open element and a decoded copy of a long message would make hostile
  // nesting cost far more than its length.
  DepthCappedXml feed(xhtml, kMaxFormattingDepth);
  QXmlStreamReader reader;
  // One format per open element: an end tag goes back to the one below. Past the deepest
  // formatting level, elements are only counted: each distinct format costs the document memory
  // for good, and a stack of a hundred thousand of them is slow to build and to look up.
  std::vector<QTextCharFormat> formats{TextFormatAfter(cursor.charFormat())};
  std::size_t unformattedDepth = 0;
  // Text in one format goes in with one insertion, however many elements it was split by.
  QString pending;
  const auto flush = [&] {
    if (pending.isEmpty()) return;
    cursor.insertText(pending, formats.back());
    pending.clear();
  };
  cursor.beginEditBlock();
  for (;;) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::Invalid && reader.error() == QXmlStreamReader::PrematureEndOfDocumentError &&
        !feed.AtEnd()) {
      reader.addData(feed.Next());
      continue;
    }
    if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument) break;
    switch (token) {
      case QXmlStreamReader::StartElement: {
        const QStringView name = reader.name();
        if (name == u"br") {
          flush();
          cursor.insertBlock();
        }
        if (formats.size() > kMaxFormattingDepth) {
          ++unformattedDepth;
          break;
        }
        flush();
        QTextCharFormat format = formats.back();
        if (name == u"strong") {
          format.setFontWeight(QFont::Bold);
        } else if (name == u"em") {
          format.setFontItalic(true);
        } else if (name == u"span") {
          ApplyStyle(reader.attributes().value(QLatin1String("style")), format);
        } else if (name == u"a") {
          const QString href = reader.attributes().value(QLatin1String("href")).toString().trimmed();
          if (IsOpenableLink(href)) {
            format.setAnchor(true);
            format.setAnchorHref(href);
            format.setFontUnderline(true);
            ColourAsLink(format);
          }
        }
        formats.push_back(std::move(format));
        break;
      }
      case QXmlStreamReader::EndElement:
        if (reader.name() == u"p") {
          flush();
          cursor.insertBlock();
        }
        if (unformattedDepth > 0) {
          --unformattedDepth;
        } else if (formats.size() > 1) {
          flush();
          formats.pop_back();
        }
        break;
      case QXmlStreamReader::Characters: {
        // Line breaks come only from elements; the parser has already unescaped the text once.
        QString text = reader.text().toString();
        text.remove(u'\n');
        text.remove(u'\r');
        // Paragraph and object characters would make blocks or pictures out of plain text.
        text.replace(QChar::ParagraphSeparator, u' ');
        text.replace(QChar::LineSeparator, u' ');
        text.replace(QChar::ObjectReplacementCharacter, u' ');
        pending += text;
        break;
      }
      case QXmlStreamReader::DTD:
        // Entity declarations are markup a message has no use for.
        reader.raiseError(QStringLiteral("document type declaration in a message"));
        break;
      default:
        break;
    }
  }
  flush();
  cursor.endEditBlock();
  return !reader.hasError();
}

}  // namespace kestrum
