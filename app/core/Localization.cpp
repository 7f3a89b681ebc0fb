/*
 * Keeps the process-wide language state. ScanLanguages fills the list from the language folder,
 * then ChooseLanguage or SelectLanguage picks one record and points the TMsgINISupp at its file.
 * Text and the free LocalizedText and LocalizedFormat then read message texts from that file. The
 * choice is kept in the user hive as a hex primary language ID and parsed back on the next start.
 * Scanning has to come first, because choosing only searches the scanned list.
 */
#include "core/Localization.h"

#include "core/HiveAccess.h"
#include "core/TextFormat.h"

#include <QDir>
#include <QLocale>

namespace kestrum {

namespace {

const QString kLanguageSection = QStringLiteral("Language");
const QString kStringsSection = QStringLiteral("Kestrum_Strings");
const QString kHiveKey = QStringLiteral("Software\\Kestrum");
const QString kHiveValue = QStringLiteral("Language");

QString ExpandLineBreaks(QString text) { return text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n")); }

}  // namespace

void TMsgINISupp::SetFileName(const QString& fileName) { ini_.Load(fileName); }

QString TMsgINISupp::ReadText(const QString& key, const QString& fallback) const {
  return ini_.ReadString(kStringsSection, key, fallback);
}

TLocalization& TLocalization::Instance() {
  static TLocalization instance;
  return instance;
}

// Assigning a fresh TMsgINISupp drops the loaded language file along with the selection.
void TLocalization::Clear() {
  languages_.clear();
  selected_ = {};
  hasSelection_ = false;
  messages_ = {};
}

// A missing folder leaves the list unchanged. Entries are appended, so scanning twice without
// Clear lists every file twice.
void TLocalization::ScanLanguages(const QString& programDir) {
  const QDir folder(programDir + QStringLiteral("/Languages"));
  if (!folder.exists()) return;
  const QStringList files = folder.entryList({QStringLiteral("*.lng")}, QDir::Files | QDir::Readable, QDir::Name);
  for (const QString& file : files) {
    const QString path = folder.absoluteFilePath(file);
    // A file without a Language section is still listed, as "No Name" with both IDs 0.
    const TIniFile ini(path);
    TKAPILanguage language;
    language.name = ini.ReadString(kLanguageSection, QStringLiteral("Name"), QStringLiteral("No Name"));
    // The integer is cast to 16 bits, so out-of-range values wrap; for example, 65537 becomes 1.
    language.primaryLangID =
        static_cast<std::uint16_t>(ini.ReadInteger(kLanguageSection, QStringLiteral("PrimaryLangID"), 0));
    language.subLangID = static_cast<std::uint16_t>(ini.ReadInteger(kLanguageSection, QStringLiteral("SubLangID"), 0));
    language.fileName = path;
    languages_.append(language);
  }
}

// The record is copied, so later changes to the scanned list do not touch the selection.
bool TLocalization::SelectLanguage(const TKAPILanguage& language) {
  if (language.fileName.isEmpty()) return false;
  selected_ = language;
  hasSelection_ = true;
  messages_.SetFileName(language.fileName);
  return true;
}

// The flag is cleared first so that the fallback below reacts only to matches found by this call.
// Example: stored "0x07" gives 7, and with IDs 9 and 7 scanned, the second record is chosen. An
// unparsable value gives -1, which no unsigned ID matches, so the first record is used. With an
// empty list, the result is false and Text reports no language, although the earlier selected_
// record is kept.
bool TLocalization::ChooseLanguage(const QString& storedValue, int systemPrimaryLangID) {
  hasSelection_ = false;
  const int wanted = storedValue.isEmpty() ? systemPrimaryLangID : ParseLanguageValue(storedValue);
  for (const TKAPILanguage& language : languages_)
    if (language.primaryLangID == wanted) SelectLanguage(language);
  if (!hasSelection_ && !languages_.isEmpty()) SelectLanguage(languages_.first());
  return hasSelection_;
}

bool TLocalization::ChooseLanguage() {
  // A missing hive value converts to an empty string, which makes the choice fall back to the
  // user's locale.
  const QString stored = HiveAccess::ReadValue(HiveAccess::Hive::User, kHiveKey, kHiveValue).toString();
  return ChooseLanguage(stored, SystemPrimaryLangID());
}

void TLocalization::RememberLanguage() const {
  if (!hasSelection_) return;
  // Stored in the form ParseLanguageValue reads back at the next start.
  HiveAccess::WriteValue(HiveAccess::Hive::User, kHiveKey, kHiveValue, FormatLanguageValue(selected_.primaryLangID));
}

QString TLocalization::Text(const QString& key, const QString& fallback) const {
  // With no selection, the fixed text is returned and the fallback is ignored.
  if (!hasSelection_) return QStringLiteral("Language not initialised");
  return ExpandLineBreaks(messages_.ReadText(key, fallback));
}

// Pads to at least two lowercase hex digits: 12 gives "0x0c", and 300 gives "0x12c".
QString TLocalization::FormatLanguageValue(int primaryLangID) { return QString::asprintf("0x%.2x", primaryLangID); }

// Accepts a "0x" prefix in any case, a "$" prefix, or decimal, after trimming blanks. For example,
// "$1A" and "26" both give 26, while "0x" alone fails and gives -1.
int TLocalization::ParseLanguageValue(const QString& value) {
  bool ok = false;
  const QString text = value.trimmed();
  int number = -1;
  if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
    number = text.mid(2).toInt(&ok, 16);
  else if (text.startsWith('$'))
    number = text.mid(1).toInt(&ok, 16);
  else
    number = text.toInt(&ok, 10);
  return ok ? number : -1;
}

int TLocalization::SystemPrimaryLangID() {
  // The language files carry the primary language identifiers of the platform they were made on.
  struct Entry {
    QLocale::Language language;
    int id;
  };
  static const Entry kIds[] = {
      {QLocale::Arabic, 0x01},    {QLocale::Bulgarian, 0x02},       {QLocale::Catalan, 0x03},
      {QLocale::Chinese, 0x04},   {QLocale::Czech, 0x05},           {QLocale::Danish, 0x06},
      {QLocale::German, 0x07},    {QLocale::Greek, 0x08},           {QLocale::English, 0x09},
      {QLocale::Spanish, 0x0a},   {QLocale::Finnish, 0x0b},         {QLocale::French, 0x0c},
      {QLocale::Hebrew, 0x0d},    {QLocale::Hungarian, 0x0e},       {QLocale::Icelandic, 0x0f},
      {QLocale::Italian, 0x10},   {QLocale::Japanese, 0x11},        {QLocale::Korean, 0x12},
      {QLocale::Dutch, 0x13},     {QLocale::NorwegianBokmal, 0x14}, {QLocale::NorwegianNynorsk, 0x14},
      {QLocale::Polish, 0x15},    {QLocale::Portuguese, 0x16},      {QLocale::Romanian, 0x18},
      {QLocale::Russian, 0x19},   {QLocale::Croatian, 0x1a},        {QLocale::Serbian, 0x1a},
      {QLocale::Slovak, 0x1b},    {QLocale::Albanian, 0x1c},        {QLocale::Swedish, 0x1d},
      {QLocale::Thai, 0x1e},      {QLocale::Turkish, 0x1f},         {QLocale::Indonesian, 0x21},
      {QLocale::Ukrainian, 0x22}, {QLocale::Belarusian, 0x23},      {QLocale::Slovenian, 0x24},
      {QLocale::Estonian, 0x25},  {QLocale::Latvian, 0x26},         {QLocale::Lithuanian, 0x27},
      {QLocale::Persian, 0x29},   {QLocale::Vietnamese, 0x2a},      {QLocale::Basque, 0x2d},
      {QLocale::Afrikaans, 0x36}, {QLocale::Hindi, 0x39},           {QLocale::Malay, 0x3e},
  };
  // Languages missing from the table give 0. Both Norwegian forms map to one ID, as do Croatian
  // and Serbian.
  const QLocale::Language language = QLocale().language();
  for (const Entry& entry : kIds)
    if (entry.language == language) return entry.id;
  return 0;
}

QString LocalizedText(const QString& key, const QString& fallback) {
  return TLocalization::Instance().Text(key, fallback);
}

// A missing key makes the format the default fallback "ERROR".
QString LocalizedFormat(const QString& key, const QVariantList& args) { return FormatText(LocalizedText(key), args); }

}  // namespace kestrum
