// Language files: finding them, choosing one, remembering the choice and looking texts up.
// A language file is an INI file "<program dir>/Languages/*.lng" with a "Language" section
// (Name, PrimaryLangID, SubLangID), the message texts in "Kestrum_Strings" and one section per
// window class for the window translator.
#pragma once

#include "core/IniFile.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <cstdint>

namespace kestrum {

struct TKAPILanguage {
  std::uint16_t primaryLangID = 0;
  std::uint16_t subLangID = 0;
  QString name;
  QString fileName;  // full path
};

// Reads the message texts of one language file.
class TMsgINISupp {
 public:
  void SetFileName(const QString& fileName);
  const QString& FileName() const { return ini_.FileName(); }
  // The text of key in "Kestrum_Strings", or fallback when the key is missing.
  QString ReadText(const QString& key, const QString& fallback) const;

 private:
  TIniFile ini_;
};

class TLocalization {
 public:
  static TLocalization& Instance();

  // Appends a record for every "*.lng" file of <programDir>/Languages, in file-name order.
  void ScanLanguages(const QString& programDir);
  const QList<TKAPILanguage>& Languages() const { return languages_; }
  void Clear();

  // Selects a language; a record without a file path is ignored (returns false).
  bool SelectLanguage(const TKAPILanguage& language);
  const TKAPILanguage* Selected() const { return hasSelection_ ? &selected_ : nullptr; }

  // The start-up choice: the stored value ("0x%.2x") when there is one, else the system's
  // primary language ID; the last matching language wins; else the first one. False when the
  // list is empty.
  bool ChooseLanguage(const QString& storedValue, int systemPrimaryLangID);
  // The same with the user hive's "Language" value and the user's locale.
  bool ChooseLanguage();
  // Writes the selected language to the user hive (nothing when none is selected).
  void RememberLanguage() const;

  // The text of key; "Language not initialised" with no language; "\n" pairs become CR LF.
  QString Text(const QString& key, const QString& fallback = QStringLiteral("ERROR")) const;

  static QString FormatLanguageValue(int primaryLangID);  // "0x%.2x"
  static int ParseLanguageValue(const QString& value);    // -1 when it is not a number
  static int SystemPrimaryLangID();                       // from the user's locale; 0 when unknown

 private:
  QList<TKAPILanguage> languages_;
  TKAPILanguage selected_;
  bool hasSelection_ = false;
  TMsgINISupp messages_;
};

// Text lookup of the selected language, the form every caller uses.
QString LocalizedText(const QString& key, const QString& fallback = QStringLiteral("ERROR"));
// The looked-up text used as a format with %s/%d placeholders.
QString LocalizedFormat(const QString& key, const QVariantList& args);

}  // namespace kestrum
