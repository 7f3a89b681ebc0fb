#include "looks/SoundScheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace kestrum {

namespace {

struct ParsedScheme {
  QString name, version, description;
  std::vector<TSoundDef> definitions;
  std::vector<QString> files;  // the `file` text of each definition, as written
};

// Reads one `sound` element: its label and type attributes and the text of its `file` child.
void ReadSound(QXmlStreamReader& xml, ParsedScheme& out) {
  TSoundDef def;
  def.name = xml.attributes().value(QLatin1String("name")).toString();
  def.soundType = xml.attributes().value(QLatin1String("type")).toString();
  QString file;
  while (xml.readNextStartElement()) {
    if (xml.name() == QLatin1String("file"))
      file = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    else
      xml.skipCurrentElement();
  }
  out.definitions.push_back(def);
  out.files.push_back(file);
}

bool Parse(const QByteArray& data, ParsedScheme& out) {
  QXmlStreamReader xml(data);
  if (!xml.readNextStartElement()) return false;  // the root, whatever its name
  while (xml.readNextStartElement()) {
    const auto tag = xml.name();
    if (tag == QLatin1String("name"))
      out.name = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    else if (tag == QLatin1String("version"))
      out.version = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    else if (tag == QLatin1String("description"))
      out.description = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    else if (tag == QLatin1String("sound"))
      ReadSound(xml, out);
    else
      xml.skipCurrentElement();
  }
  return !xml.hasError();
}

}  // namespace

void TSoundScheme::Load(const QString& folder) {
  definitions_.clear();
  name_.clear();
  version_.clear();
  description_.clear();
  folder_ = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());

  const QDir dir(folder_);
  QFile file(dir.filePath(QString::fromLatin1(kDefinitionFile)));
  if (!dir.exists() || !file.open(QIODevice::ReadOnly)) return;
  ParsedScheme parsed;
  // A damaged file offers nothing rather than half a scheme.
  if (!Parse(file.readAll(), parsed)) return;

  name_ = parsed.name;
  version_ = parsed.version;
  description_ = parsed.description;
  definitions_ = std::move(parsed.definitions);
  for (size_t i = 0; i < definitions_.size(); ++i) {
    const QString& written = parsed.files[i];
    if (written.isEmpty()) continue;
    // Relative names are in the scheme folder; an absolute path is used as it stands.
    const QFileInfo target(dir, written);
    if (target.isFile()) definitions_[i].fileName = QDir::cleanPath(target.absoluteFilePath());
  }
}

TSoundDef* TSoundScheme::FindLast(const QString& soundType) {
  for (auto it = definitions_.rbegin(); it != definitions_.rend(); ++it)
    if (it->soundType == soundType) return &*it;
  return nullptr;
}

void TSoundScheme::AssignFile(const QString& soundType, const QString& fileName) {
  if (TSoundDef* def = FindLast(soundType)) def->fileName = fileName;
}

}  // namespace kestrum
