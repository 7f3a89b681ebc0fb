#include "messaging/XhtmlWriter.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <optional>
#include <vector>

#include "messaging/LinkRules.h"

namespace kestrum {

QString EscapeXml(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / 8);
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '&':
        out += QLatin1String("&amp;");
        break;
      case '<':
        out += QLatin1String("&lt;");
        break;
      case '>':
        out += QLatin1String("&gt;");
        break;
      case '"':
        out += QLatin1String("&quot;");
        break;
      case '\'':
        out += QLatin1String("&apos;");
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

// What a span stands for.
struct SpanStyle {
  QString family;
  int points = 0;
  std::optional<QRgb> colour;
  bool underline = false;

  bool operator==(const SpanStyle&) const = default;

  QString Css() const {
    // A ";" in a family name would start a declaration of its own when read back.
    QString css = QStringLiteral("font-family:") + QString(family).remove(u';') + QStringLiteral(";font-size:") +
                  QString::number(points) + QStringLiteral("pt");
    if (colour)
      css += QStringLiteral(";color:#%1%2%3")
                 .arg(qRed(*colour), 2, 16, QLatin1Char('0'))
                 .arg(qGreen(*colour), 2, 16, QLatin1Char('0'))
                 .arg(qBlue(*colour), 2, 16, QLatin1Char('0'));
    if (underline) css += QStringLiteral(";text-decoration: underline");
    return css;
  }
};

struct RunStyle {
  SpanStyle span;
  bool bold = false;
  bool italic = false;
};

RunStyle StyleOf(QTextCharFormat format, const QFont& base) {
  UncolourLink(format);  // shown, not chosen by the writer
  if (format.hasProperty(kAutoLinkProperty)) {
    // Links found in the text are shown underlined; the sender did not ask for that.
    format.clearProperty(QTextFormat::TextUnderlineStyle);
    format.clearProperty(QTextFormat::FontUnderline);
  }
  const QFont font = format.font().resolve(base);
  RunStyle style;
  style.span.family = font.family();
  style.span.points = static_cast<int>(font.pointSizeF());  // half points are dropped
  if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
    style.span.colour = format.foreground().color().rgb();
  style.span.underline = format.fontUnderline();
  style.bold = font.weight() >= QFont::Bold;
  style.italic = font.italic();
  return style;
}

class Writer {
 public:
  explicit Writer(const QFont& base) {
    plain_.family = base.family();
    plain_.points = static_cast<int>(base.pointSizeF());
    out_ = QStringLiteral("<body>");
  }

  // Written with the next text, after the elements that text no longer needs are closed.
  void Break() { ++breaks_; }

  void Text(const RunStyle& style, const QString& text) {
    if (text.isEmpty()) return;
    // Off first, at the outermost element, so that nothing bold stays open inside.
    if (!style.bold) CloseDownToFirst(u"strong");
    if (!style.italic) CloseDownToFirst(u"em");
    FlushBreaks();
    // The span first: closing one closes what was opened inside it.
    if (style.span != OpenSpan()) {
      CloseDownToLast(u"span");
      if (style.span != plain_) {
        if (style.bold && !IsOpen(u"strong")) Open(QStringLiteral("strong"));
        if (style.italic && !IsOpen(u"em")) Open(QStringLiteral("em"));
        Open(QStringLiteral("span"), style.span);
        // Inside the span the emphasis is opened again, so each span is complete by itself.
        if (style.bold) Open(QStringLiteral("strong"));
        if (style.italic) Open(QStringLiteral("em"));
      }
    }
    if (style.bold && !IsOpen(u"strong")) Open(QStringLiteral("strong"));
    if (style.italic && !IsOpen(u"em")) Open(QStringLiteral("em"));
    out_ += EscapeXml(text);
  }

  QString Finish() {
    while (!open_.empty()) Close();
    FlushBreaks();
    out_ += QLatin1String("</body>");
    return std::move(out_);
  }

 private:
  struct Element {
    QString name;
    SpanStyle span;  // for spans
  };

  void FlushBreaks() {
    for (; breaks_ > 0; --breaks_) out_ += QLatin1String("<br/>");
  }
  bool IsOpen(QStringView name) const {
    for (const Element& e : open_)
      if (e.name == name) return true;
    return false;
  }
  SpanStyle OpenSpan() const {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
      if (it->name == u"span") return it->span;
    return plain_;
  }
  void Open(const QString& name, const SpanStyle& span = {}) {
    out_ += u'<' + name;
    if (name == u"span") out_ += QStringLiteral(" style=\"") + EscapeXml(span.Css()) + u'"';
    out_ += u'>';
    open_.push_back({name, span});
  }
  void Close() {
    out_ += QStringLiteral("</") + open_.back().name + u'>';
    open_.pop_back();
  }
  void CloseDownToLast(QStringView name) {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
      if (it->name == name) {
        const size_t keep = static_cast<size_t>(open_.rend() - it) - 1;
        while (open_.size() > keep) Close();
        return;
      }
  }
  void CloseDownToFirst(QStringView name) {
    for (size_t i = 0; i < open_.size(); ++i)
      if (open_[i].name == name) {
        while (open_.size() > i) Close();
        return;
      }
  }

  SpanStyle plain_;
  std::vector<Element> open_;
  QString out_;
  int breaks_ = 0;
};

}  // namespace

QString DocumentToXhtml(const QTextDocument& document) {
  const QFont base = document.defaultFont();
  Writer writer(base);
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block != document.begin()) writer.Break();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat format = fragment.charFormat();
      const RunStyle style = StyleOf(format, base);
      if (format.isImageFormat()) {
        // A picture goes out as the text it stands for; other objects go out as nothing.
        writer.Text(style, format.property(kEmoticonTextProperty).toString().repeated(fragment.length()));
        continue;
      }
      // A line break inside a paragraph (Shift+Enter) is a break too.
      const QStringList lines = fragment.text().remove(QChar::ObjectReplacementCharacter).split(QChar::LineSeparator);
      for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) writer.Break();
        writer.Text(style, lines[i]);
      }
    }
  }
  return writer.Finish();
}

QString PlainTextToXhtml(const QString& text) {
  QString lines = text;
  lines.remove(u'\r');
  QString out = QStringLiteral("<body>");
  const QStringList parts = lines.split(u'\n');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) out += QLatin1String("<br/>");
    out += EscapeXml(parts[i]);
  }
  return out + QLatin1String("</body>");
}

}  // namespace kestrum
