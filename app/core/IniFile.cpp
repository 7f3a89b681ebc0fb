/*
 * Holds an INI text as a preamble plus ordered sections of lines, keeping comments, blank lines
 * and malformed lines as they were read, so ToText gives back the file with only changed values
 * differing. Section and entry names compare without regard to case, and with duplicates the first
 * match wins. Load clears the state before opening, so a failed load leaves an empty file still
 * bound to that name, and Save later writes to it.
 */
#include "core/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace kestrum {

namespace {

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

TIniFile::TIniFile(const QString& fileName) { Load(fileName); }

bool TIniFile::Load(const QString& fileName) {
  fileName_ = fileName;
  preamble_.clear();
  sections_.clear();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  Parse(QString::fromUtf8(file.readAll()));
  return true;
}

void TIniFile::Parse(const QString& text) {
  preamble_.clear();
  sections_.clear();
  QString body = text;
  // Without this, a byte-order mark would become part of the first section name or key.
  if (body.startsWith(QChar(0xFEFF))) body.remove(0, 1);
  const QStringList lines = body.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    QString raw = lines[i];
    if (raw.endsWith('\r')) raw.chop(1);
    // Splitting "x=1\n" gives ["x=1", ""]; skipping the empty tail stops each save from adding a
    // blank line.
    if (i == lines.size() - 1 && raw.isEmpty()) break;  // the final line break
    const QString trimmed = raw.trimmed();
    if (trimmed.startsWith('[')) {
      const qsizetype close = trimmed.indexOf(']');
      // The name is the text between '[' and the first ']', or the rest of the line when there is
      // no ']'; "[Main] ;c" gives "Main", and the text after ']' is lost on save.
      sections_.push_back({trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed(), {}});
      continue;
    }
    Line line;
    const qsizetype eq = raw.indexOf('=');
    // eq > 0 means a line starting with '=' is kept as plain text, as are comment lines that
    // contain '='.
    if (eq > 0 && !trimmed.startsWith(';') && !trimmed.startsWith('#')) {
      line.isEntry = true;
      line.name = raw.left(eq).trimmed();
      line.value = raw.mid(eq + 1).trimmed();
    } else {
      line.value = raw;
    }
    (sections_.empty() ? preamble_ : sections_.back().lines).push_back(line);
  }
}

QString TIniFile::ToText() const {
  QString out;
  auto putLine = [&out](const Line& line) {
    // Entries are written back as name=value, so spaces around '=' are lost; other lines are
    // written as read.
    out += line.isEntry ? line.name + '=' + line.value : line.value;
    out += QStringLiteral("\r\n");
  };
  for (const Line& line : preamble_) putLine(line);
  for (const Section& section : sections_) {
    out += '[' + section.name + QStringLiteral("]\r\n");
    for (const Line& line : section.lines) putLine(line);
  }
  return out;
}

bool TIniFile::Save() const { return SaveAs(fileName_); }

bool TIniFile::SaveAs(const QString& fileName) const {
  if (fileName.isEmpty()) return false;
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = ToText().toUtf8();
  // On a short write the old file is left untouched.
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

const TIniFile::Section* TIniFile::FindSection(const QString& name) const {
  for (const Section& section : sections_)
    if (SameName(section.name, name)) return &section;
  return nullptr;
}

TIniFile::Section* TIniFile::FindSection(const QString& name) {
  // The const_cast is sound because this overload runs only on a non-const object.
  return const_cast<Section*>(static_cast<const TIniFile*>(this)->FindSection(name));
}

bool TIniFile::SectionExists(const QString& section) const { return FindSection(section) != nullptr; }

bool TIniFile::ValueExists(const QString& section, const QString& name) const {
  const Section* found = FindSection(section);
  if (!found) return false;
  for (const Line& line : found->lines)
    if (line.isEntry && SameName(line.name, name)) return true;
  return false;
}

QString TIniFile::ReadString(const QString& section, const QString& name, const QString& fallback) const {
  const Section* found = FindSection(section);
  if (!found) return fallback;
  for (const Line& line : found->lines)
    if (line.isEntry && SameName(line.name, name)) return line.value;
  return fallback;
}

int TIniFile::ReadInteger(const QString& section, const QString& name, int fallback) const {
  bool ok = false;
  // An empty, missing or non-numeric value such as "12a" yields the fallback.
  const int value = ReadString(section, name).toInt(&ok);
  return ok ? value : fallback;
}

QStringList TIniFile::SectionNames() const {
  QStringList names;
  for (const Section& section : sections_) names << section.name;
  return names;
}

QStringList TIniFile::ReadSection(const QString& section) const {
  QStringList names;
  if (const Section* found = FindSection(section))
    for (const Line& line : found->lines)
      if (line.isEntry) names << line.name;
  return names;
}

void TIniFile::WriteString(const QString& section, const QString& name, const QString& rawValue) {
  // A line break would end the entry and turn the rest into a line of its own.
  QString value = rawValue;
  value.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace('\n', ' ').replace('\r', ' ');
  Section* found = FindSection(section);
  if (!found) {
    // A missing section is added at the end of the file.
    sections_.push_back({section, {}});
    found = &sections_.back();
  }
  for (Line& line : found->lines) {
    if (line.isEntry && SameName(line.name, name)) {
      line.value = value;
      return;
    }
  }
  // New entries go after the last entry, before trailing blank lines that separate sections.
  auto at = found->lines.end();
  while (at != found->lines.begin() && !(at - 1)->isEntry && (at - 1)->value.trimmed().isEmpty()) --at;
  found->lines.insert(at, Line{true, name, value});
}

}  // namespace kestrum
