// An INI text file read and written the way the language and country files expect: sections and
// names compared without regard to case, values taken verbatim up to the end of the line (commas,
// percent signs and quotes included), comments and order kept when the file is written back.
// The text is UTF-8.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace kestrum {

class TIniFile {
 public:
  TIniFile() = default;
  explicit TIniFile(const QString& fileName);  // loads it when it exists

  bool Load(const QString& fileName);  // false when the file cannot be read; keeps the name
  bool Save() const;                   // to the file it was loaded from; false on failure
  bool SaveAs(const QString& fileName) const;
  const QString& FileName() const { return fileName_; }

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& name) const;
  QString ReadString(const QString& section, const QString& name, const QString& fallback = {}) const;
  int ReadInteger(const QString& section, const QString& name, int fallback) const;
  QStringList SectionNames() const;
  QStringList ReadSection(const QString& section) const;                                // the names, in file order
  void WriteString(const QString& section, const QString& name, const QString& value);  // line breaks become blanks

  void Parse(const QString& text);
  QString ToText() const;

 private:
  struct Line {
    bool isEntry = false;
    QString name;   // entry name
    QString value;  // entry value, or the whole line for comments and blanks
  };
  struct Section {
    QString name;
    std::vector<Line> lines;
  };

  const Section* FindSection(const QString& name) const;
  Section* FindSection(const QString& name);

  QString fileName_;
  std::vector<Line> preamble_;  // text before the first section
  std::vector<Section> sections_;
};

}  // namespace kestrum
