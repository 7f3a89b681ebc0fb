// The cursor-based reader and writer of the settings file. The document is a small element tree
// read with QXmlStreamReader and written in the indented form of the program's XML element model
// (two spaces per level, CR LF after each element), so existing files stay readable both ways.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kestrum {

class TSettingsElement {
 public:
  explicit TSettingsElement(QString name) : name_(std::move(name)) {}

  const QString& Name() const { return name_; }
  const QString& Text() const { return text_; }
  void SetText(const QString& text) { text_ = text; }
  void AppendText(const QString& text) { text_ += text; }

  QString Attribute(const QString& name) const;  // "" when absent
  bool HasAttribute(const QString& name) const;
  void SetAttribute(const QString& name, const QString& value);
  const std::vector<std::pair<QString, QString>>& Attributes() const { return attributes_; }

  TSettingsElement* AddChild(const QString& name);
  TSettingsElement* FirstChild(const QString& name) const;
  std::vector<TSettingsElement*> Children(const QString& name) const;  // every child so named
  const std::vector<std::unique_ptr<TSettingsElement>>& AllChildren() const { return children_; }

  // The indented serialisation, starting at the given depth.
  void Write(QString& out, int depth) const;

 private:
  QString name_;
  QString text_;
  std::vector<std::pair<QString, QString>> attributes_;
  std::vector<std::unique_ptr<TSettingsElement>> children_;
};

// Raised by LoadFromFile for a file that cannot be read or is not well-formed XML.
class TSettingsFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TXMLSettings {
 public:
  TXMLSettings();

  void Reset();
  // Returns false when the file does not exist (nothing changes); raises TSettingsFileError when
  // it exists but cannot be read or parsed (nothing changes either).
  bool LoadFromFile(const QString& path);
  // Writes a new file and renames it over the old one, owner-only; raises on failure.
  void SaveToFile(const QString& path) const;
  QString ToText() const;  // the declaration line and the root, as SaveToFile writes them
  void LoadFromText(const QString& text);

  void OpenSection(const QString& name);
  bool EnterSection(const QString& name);
  void LeaveSection();
  TSettingsElement* CurrentElement() const;

  void WriteAttribute(const QString& name, const QString& value);
  void WriteString(const QString& name, const QString& value);
  void WriteInteger(const QString& name, int value);
  void WriteBool(const QString& name, bool value);

  QString ReadString(const QString& name) const;
  int ReadInteger(const QString& name) const;  // 0 when absent or not a decimal number
  bool ReadBool(const QString& name) const;

 private:
  std::unique_ptr<TSettingsElement> root_;
  std::vector<TSettingsElement*> stack_;
};

}  // namespace kestrum
