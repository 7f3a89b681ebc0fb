// A sound scheme: a folder of sound files described by "sounddef.xml".
#pragma once

#include <QString>

#include <vector>

namespace kestrum {

struct TSoundDef {
  static constexpr const char* kTemporaryType = "%TEMP%";  // a single file played once (emoticons)

  QString soundType;  // the sound event ID it answers to, "Kestrum.Sound.MessageIn"
  QString fileName;   // full path of the sound file, or empty
  QString name;       // label in the preferences dialog
};

class TSoundScheme {
 public:
  static constexpr const char* kDefinitionFile = "sounddef.xml";

  // (Re)fills the scheme from a folder. A folder without a readable "sounddef.xml" leaves the
  // scheme without definitions.
  void Load(const QString& folder);

  // The last definition of a sound event ID, as "sounddef.xml" may define one twice.
  TSoundDef* FindLast(const QString& soundType);
  // Gives the last definition of the ID this file (unchecked); nothing when there is none.
  void AssignFile(const QString& soundType, const QString& fileName);

  std::vector<TSoundDef>& Definitions() { return definitions_; }
  const std::vector<TSoundDef>& Definitions() const { return definitions_; }
  const QString& Name() const { return name_; }
  const QString& Version() const { return version_; }
  const QString& Description() const { return description_; }
  const QString& Folder() const { return folder_; }

 private:
  std::vector<TSoundDef> definitions_;  // in file order
  QString name_;
  QString description_;
  QString version_;
  QString folder_;  // full path, no trailing separator
};

}  // namespace kestrum
