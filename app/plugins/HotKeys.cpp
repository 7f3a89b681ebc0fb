/*
 * Converts between hot-key codes and their text form using two tables: named keys in kKeyNames and
 * modifiers in kModifiers. VirtualKeyOf and NameOf map a single key each way; letters, digits,
 * F-keys and number-pad digits are computed rather than listed. TextToHotKey and HotKeyToText add
 * the modifier prefixes around them.
 */
#include "plugins/HotKeys.h"

#include <array>

namespace kestrum {

namespace {

struct KeyName {
  const char* name;
  std::uint32_t virtualKey;
};

// The first name of a key is the one HotKeyToText writes; later ones are accepted spellings.
constexpr std::array kKeyNames{
    KeyName{"BackSpace", 0x08}, KeyName{"BkSp", 0x08},   KeyName{"Tab", 0x09},    KeyName{"Enter", 0x0D},
    KeyName{"Return", 0x0D},    KeyName{"Pause", 0x13},  KeyName{"Esc", 0x1B},    KeyName{"Escape", 0x1B},
    KeyName{"Space", 0x20},     KeyName{"PgUp", 0x21},   KeyName{"PageUp", 0x21}, KeyName{"PgDn", 0x22},
    KeyName{"PageDown", 0x22},  KeyName{"End", 0x23},    KeyName{"Home", 0x24},   KeyName{"Left", 0x25},
    KeyName{"Up", 0x26},        KeyName{"Right", 0x27},  KeyName{"Down", 0x28},   KeyName{"Print", 0x2C},
    KeyName{"Ins", 0x2D},       KeyName{"Insert", 0x2D}, KeyName{"Del", 0x2E},    KeyName{"Delete", 0x2E},
    KeyName{"Num *", 0x6A},     KeyName{"Num +", 0x6B},  KeyName{"Num -", 0x6D},  KeyName{"Num /", 0x6F},
    KeyName{";", 0xBA},         KeyName{"=", 0xBB},      KeyName{",", 0xBC},      KeyName{"-", 0xBD},
    KeyName{".", 0xBE},         KeyName{"/", 0xBF},      KeyName{"`", 0xC0},      KeyName{"[", 0xDB},
    KeyName{"\\", 0xDC},        KeyName{"]", 0xDD},      KeyName{"'", 0xDE},
};

struct ModifierName {
  const char* name;
  std::uint32_t flag;
};
constexpr std::array kModifiers{ModifierName{"Ctrl", hkmCtrl}, ModifierName{"Shift", hkmShift},
                                ModifierName{"Alt", hkmAlt}, ModifierName{"Win", hkmWin}};

// The virtual key of a key name, 0 when unknown.
std::uint32_t VirtualKeyOf(const QString& name) {
  if (name.size() == 1) {
    const QChar c = name.at(0).toUpper();
    // Letters are uppercased, so "a" and "A" both give 0x41.
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return c.unicode();
  }
  if (name.size() >= 2 && name.size() <= 3 && name.at(0).toUpper() == u'F') {
    bool ok = false;
    const int n = name.mid(1).toInt(&ok);
    // F1..F24 map to 0x70..0x87, so "F5" gives 0x74. "F0", "F25" and the leading-zero "F05" give
    // nothing here.
    if (ok && n >= 1 && n <= 24 && name.at(1) != u'0') return 0x70 + static_cast<std::uint32_t>(n - 1);
  }
  // "Num 5" gives 0x65. "Num *" has no digit in the last place and is found in the table instead.
  if (name.size() == 5 && name.startsWith(QLatin1String("Num "), Qt::CaseInsensitive) && name.at(4).isDigit())
    return 0x60 + static_cast<std::uint32_t>(name.at(4).digitValue());
  for (const auto& key : kKeyNames)
    if (name.compare(QLatin1String(key.name), Qt::CaseInsensitive) == 0) return key.virtualKey;
  return 0;
}

QString NameOf(std::uint32_t virtualKey) {
  if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
    return QString(QChar(static_cast<char16_t>(virtualKey)));
  if (virtualKey >= 0x70 && virtualKey <= 0x87) return QStringLiteral("F%1").arg(virtualKey - 0x70 + 1);
  if (virtualKey >= 0x60 && virtualKey <= 0x69) return QStringLiteral("Num %1").arg(virtualKey - 0x60);
  // The first table entry with this key wins, so 0x2E is written "Del", not "Delete".
  for (const auto& key : kKeyNames)
    if (key.virtualKey == virtualKey) return QLatin1String(key.name);
  return {};
}

}  // namespace

THotKeyCode TextToHotKey(const QString& text) {
  QString rest = text.trimmed();
  std::uint32_t modifiers = 0;
  // Peel "Name+" prefixes; what remains is the key, which may itself be "+"-free only.
  for (bool found = true; found;) {
    found = false;
    // Each pass tries the modifiers in table order, and the outer loop repeats until a pass peels
    // none, so any order works. For "Alt+Ctrl+X", Alt is peeled first and Ctrl on the next pass.
    for (const auto& modifier : kModifiers) {
      const QString prefix = QLatin1String(modifier.name) + QLatin1Char('+');
      // The size test keeps a bare "Ctrl+" whole, so it then fails as a key name. Example:
      // "Ctrl+Shift+F5" peels to modifiers 0x6 and key 0x74, giving code 0x60074.
      if (rest.startsWith(prefix, Qt::CaseInsensitive) && rest.size() > prefix.size()) {
        modifiers |= modifier.flag;
        rest = rest.mid(prefix.size()).trimmed();
        found = true;
      }
    }
  }
  const std::uint32_t virtualKey = VirtualKeyOf(rest);
  // Unknown key text gives 0 even when modifiers were found.
  return virtualKey ? MakeHotKey(modifiers, virtualKey) : 0;
}

QString HotKeyToText(THotKeyCode code) {
  const QString key = NameOf(HotKeyVirtualKey(code));
  // Code 0 or an unnamed virtual key gives empty text, so modifiers are never written on their
  // own.
  if (key.isEmpty()) return {};
  QString text;
  for (const auto& modifier : kModifiers)
    if (HotKeyModifiers(code) & modifier.flag) text += QLatin1String(modifier.name) + QLatin1Char('+');
  return text + key;
}

}  // namespace kestrum
