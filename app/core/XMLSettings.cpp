/*
 * Keeps the settings document as a tree of TSettingsElement objects under a root named "settings",
 * with stack_ as a cursor. OpenSection and EnterSection push a child, LeaveSection pops it, and
 * the Read and Write calls act on the element on top. Loading parses into a separate tree and
 * replaces root_ only when parsing succeeds, then puts the cursor back at the root. Saving
 * serialises the tree with Write, writes it to a temporary file beside the target and renames that
 * file over the target.
 */
#include "core/XMLSettings.h"

#include "core/TextFormat.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrum {

namespace {

// Written after the declaration line and after every element, so each element takes its own line.
const QString kLineEnd = QStringLiteral("\r\n");

// Not the element model's escaping (kapi/XmlEscape.h): that one keeps an ampersand starting a
// predefined reference, so "&amp;" typed into a setting would read back as "&". Settings must
// read back exactly what was stored, so every ampersand is escaped here, and the control
// characters XML cannot carry are dropped rather than making the file unreadable.
QString Escape(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    switch (c.unicode()) {
      case '&':
        out += QStringLiteral("&amp;");
        break;
      case '<':
        out += QStringLiteral("&lt;");
        break;
      case '>':
        out += QStringLiteral("&gt;");
        break;
      case '"':
        out += QStringLiteral("&quot;");
        break;
      case '\'':
        out += QStringLiteral("&apos;");
        break;
      default:
        // XML 1.0 has no way to carry other control characters; the reader would reject the file.
        if (c.unicode() < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        out += c;
    }
  }
  return out;
}

// A write can store fewer bytes than asked, so the loop moves past what was written until nothing
// is left. Writes cut short by a signal (EINTR) are retried, and any other error throws with the
// target path rather than the temporary name.
void WriteAll(int fd, const QByteArray& bytes, const QString& path) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      throw TSettingsFileError("Cannot write " + path.toStdString() + ": " + std::strerror(errno));
    }
    data += written;
    left -= written;
  }
}

}  // namespace

// Attributes are a vector in insertion order, so they are written back in the order they were set.
// An absent attribute and an empty one both give "", and HasAttribute tells them apart.
QString TSettingsElement::Attribute(const QString& name) const {
  for (const auto& [key, value] : attributes_)
    if (key == name) return value;
  return {};
}

bool TSettingsElement::HasAttribute(const QString& name) const {
  for (const auto& attribute : attributes_)
    if (attribute.first == name) return true;
  return false;
}

// An existing name keeps its place and only its value changes. A new name goes to the end.
void TSettingsElement::SetAttribute(const QString& name, const QString& value) {
  for (auto& attribute : attributes_) {
    if (attribute.first == name) {
      attribute.second = value;
      return;
    }
  }
  attributes_.emplace_back(name, value);
}

// Always appends, even when a child of that name exists. FirstChild and the Read calls then see
// only the earliest one.
TSettingsElement* TSettingsElement::AddChild(const QString& name) {
  children_.push_back(std::make_unique<TSettingsElement>(name));
  return children_.back().get();
}

TSettingsElement* TSettingsElement::FirstChild(const QString& name) const {
  for (const auto& child : children_)
    if (child->Name() == name) return child.get();
  return nullptr;
}

std::vector<TSettingsElement*> TSettingsElement::Children(const QString& name) const {
  std::vector<TSettingsElement*> found;
  for (const auto& child : children_)
    if (child->Name() == name) found.push_back(child.get());
  return found;
}

// Example: at depth 1, an element "a" with x="1" and text "t" gives `  <a x="1">t</a>` plus CR LF.
// With children, the text is followed by CR LF, then the children at depth+1, then the indent and
// the closing tag. An element with no text and no children closes itself, e.g. `<a x="1"/>`.
void TSettingsElement::Write(QString& out, int depth) const {
  const QString indent(depth * 2, ' ');
  out += indent + '<' + name_;
  for (const auto& [key, value] : attributes_) out += ' ' + key + QStringLiteral("=\"") + Escape(value) + '"';
  const bool empty = text_.isEmpty() && children_.empty();
  if (empty) {
    out += QStringLiteral("/>") + kLineEnd;
    return;
  }
  out += '>' + Escape(text_);
  if (!children_.empty()) {
    out += kLineEnd;
    for (const auto& child : children_) child->Write(out, depth + 1);
    out += indent;
  }
  out += QStringLiteral("</") + name_ + '>' + kLineEnd;
}

// The root and the cursor are set here, so stack_ is never empty and CurrentElement is never null.
// The Read and Write methods rely on this.
TXMLSettings::TXMLSettings() { Reset(); }

void TXMLSettings::Reset() {
  root_ = std::make_unique<TSettingsElement>(QStringLiteral("settings"));
  stack_.assign(1, root_.get());
}

// Builds into local variables, so a throw leaves root_ and the cursor as they were. The open
// vector tracks the elements not yet closed. Consecutive Characters events are joined into one
// text, and text outside the root is ignored.
void TXMLSettings::LoadFromText(const QString& text) {
  QXmlStreamReader reader(text);
  std::unique_ptr<TSettingsElement> root;
  std::vector<TSettingsElement*> open;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement: {
        TSettingsElement* element = nullptr;
        if (open.empty()) {
          root = std::make_unique<TSettingsElement>(reader.name().toString());
          element = root.get();
        } else {
          element = open.back()->AddChild(reader.name().toString());
        }
        for (const QXmlStreamAttribute& attribute : reader.attributes())
          element->SetAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
        open.push_back(element);
        break;
      }
      case QXmlStreamReader::EndElement: {
        TSettingsElement* closing = open.back();
        // The indentation between children is layout, not content.
        if (!closing->AllChildren().empty() && closing->Text().trimmed().isEmpty()) closing->SetText({});
        open.pop_back();
        break;
      }
      case QXmlStreamReader::Characters:
        if (!open.empty()) open.back()->AppendText(reader.text().toString());
        break;
      default:
        break;
    }
  }
  // After an error the reader reports atEnd, which ends the loop, so the error is checked only
  // here.
  if (reader.hasError()) {
    throw TSettingsFileError(QStringLiteral("Line %1, column %2: %3")
                                 .arg(reader.lineNumber())
                                 .arg(reader.columnNumber())
                                 .arg(reader.errorString())
                                 .toStdString());
  }
  if (!root) throw TSettingsFileError("The document has no root element");
  root_ = std::move(root);
  // Any sections open before the load are dropped. The cursor starts at the new root.
  stack_.assign(1, root_.get());
}

// A missing file returns false and changes nothing. Bytes are decoded as UTF-8, and a parse error
// is thrown again with the path in front of it.
bool TXMLSettings::LoadFromFile(const QString& path) {
  QFile file(path);
  if (!file.exists()) return false;
  if (!file.open(QIODevice::ReadOnly))
    throw TSettingsFileError("Cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
  const QByteArray bytes = file.readAll();
  try {
    LoadFromText(QString::fromUtf8(bytes));
  } catch (const TSettingsFileError& error) {
    throw TSettingsFileError(path.toStdString() + ": " + error.what());
  }
  return true;
}

QString TXMLSettings::ToText() const {
  QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kLineEnd;
  root_->Write(out, 0);
  return out;
}

// The temporary file sits in the target's directory, so the rename stays on one file system. The
// fsync puts the data on disk before the name switches over.
void TXMLSettings::SaveToFile(const QString& path) const {
  const QByteArray bytes = ToText().toUtf8();
  const QFileInfo target(path);
  // Write beside the target and rename over it: a crash leaves the old file or the new one.
  QByteArray temp = QFile::encodeName(target.absolutePath() + '/' + target.fileName() + QStringLiteral(".XXXXXX"));
  // mkstemp replaces the trailing XXXXXX in place. That is why temp is a writable buffer that is
  // later used for unlink and rename.
  const int fd = ::mkstemp(temp.data());  // created 0600
  if (fd < 0)
    throw TSettingsFileError("Cannot create a file beside " + path.toStdString() + ": " + std::strerror(errno));
  try {
    WriteAll(fd, bytes, path);
    if (::fsync(fd) != 0) throw TSettingsFileError("Cannot write " + path.toStdString() + ": " + std::strerror(errno));
  } catch (...) {
    ::close(fd);
    ::unlink(temp.constData());
    // On a failed write or fsync, the descriptor is closed and the partial temporary file is
    // removed before the error propagates. The target is never touched.
    throw;
  }
  ::close(fd);
  if (::rename(temp.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
    // errno is saved before unlink, which could overwrite it.
    const int error = errno;
    ::unlink(temp.constData());
    throw TSettingsFileError("Cannot replace " + path.toStdString() + ": " + std::strerror(error));
  }
}

// Always creates a new child and enters it. Use EnterSection to revisit an existing one.
void TXMLSettings::OpenSection(const QString& name) { stack_.push_back(CurrentElement()->AddChild(name)); }

bool TXMLSettings::EnterSection(const QString& name) {
  TSettingsElement* child = CurrentElement()->FirstChild(name);
  if (!child) return false;
  stack_.push_back(child);
  return true;
}

// The root is never popped, so an extra LeaveSection does nothing.
void TXMLSettings::LeaveSection() {
  if (stack_.size() > 1) stack_.pop_back();
}

TSettingsElement* TXMLSettings::CurrentElement() const { return stack_.empty() ? nullptr : stack_.back(); }

void TXMLSettings::WriteAttribute(const QString& name, const QString& value) {
  CurrentElement()->SetAttribute(name, value);
}

// Each call appends another element, so writing the same name twice stores two values, and
// ReadString returns the first.
void TXMLSettings::WriteString(const QString& name, const QString& value) {
  CurrentElement()->AddChild(name)->SetText(value);
}

void TXMLSettings::WriteInteger(const QString& name, int value) { WriteString(name, QString::number(value)); }

// Presence is the value. False writes nothing, and ReadBool is true for any child of that name,
// whatever its text.
void TXMLSettings::WriteBool(const QString& name, bool value) {
  if (value) CurrentElement()->AddChild(name);
}

QString TXMLSettings::ReadString(const QString& name) const {
  const TSettingsElement* child = CurrentElement()->FirstChild(name);
  // CR and LF are removed from the text, and an absent child gives an empty string.
  return child ? WithoutLineBreaks(child->Text()) : QString();
}

int TXMLSettings::ReadInteger(const QString& name) const {
  bool ok = false;
  // Example: " 42 " reads as 42. "12abc", an empty string and a value beyond int range fail to
  // convert and give 0.
  const int value = ReadString(name).trimmed().toInt(&ok);
  return ok ? value : 0;
}

bool TXMLSettings::ReadBool(const QString& name) const { return CurrentElement()->FirstChild(name) != nullptr; }

}  // namespace kestrum
