/*
 * Declares the tables of Config.xml plain values per group and the two generic loops that read and
 * write them. SettingKeys maps a group to its table. ReadSettingKeys and WriteSettingKeys walk
 * that table in order, and std::visit on each entry's member pointer picks the read or write call
 * that fits the member's type. Table order is the element order written, so moving an entry moves
 * its element in the file.
 */
#include "core/SettingKeys.h"

namespace kestrum {

namespace {

// Every entry here keeps defaultNumber 0 and omitWhenEmpty false.
const TSettingKey kRemote[] = {
    {"autoUpdateSetting", &TSettings::autoUpdateSetting},
    {"autoUpdateLocation", &TSettings::autoUpdateLocation},
    {"contactTooltip", &TSettings::contactTooltip},
    {"showDebugWin", &TSettings::showDebugWin},
    {"closeMinimizes", &TSettings::closeMinimizes},
    {"autoConnect", &TSettings::autoConnect},
    {"alwaysOnTop", &TSettings::alwaysOnTop},
    {"enterSendsMsg", &TSettings::enterSendsMsg},
    {"enterSendsChat", &TSettings::enterSendsChat},
    {"popupMsg", &TSettings::popupMsg},
    {"popupChat", &TSettings::popupChat},
    {"msgToFront", &TSettings::msgToFront},
    {"chatToFront", &TSettings::chatToFront},
    {"incomingFilePath", &TSettings::incomingFilePath},
    {"fileTransPort", &TSettings::fileTransPort},
    {"appendUserName", &TSettings::appendUserName},
    {"forceMsgStyle", &TSettings::forceMsgStyle},
    {"forceChat", &TSettings::forceChat},
    {"forceDiscreet", &TSettings::forceDiscreet},
    {"showBubbleHints", &TSettings::showBubbleHints},
    {"trayAlertTime", &TSettings::trayAlertTime},
    {"autoHide", &TSettings::autoHide},
    {"enableHints", &TSettings::enableHints},
    {"autoAcceptSub", &TSettings::autoAcceptSub},
    {"autoAway", &TSettings::autoAway},
    {"autoXA", &TSettings::autoXA},
    {"XAScreenSaver", &TSettings::XAScreenSaver},
    {"autoAwayTime", &TSettings::autoAwayTime},
    {"autoXATime", &TSettings::autoXATime},
    {"startMinimized", &TSettings::startMinimized},
    {"autoReconnect", &TSettings::autoReconnect},
    {"enableDocking", &TSettings::enableDocking},
    {"logMessages", &TSettings::logMessages},
    {"defaultEvent", &TSettings::defaultEvent},
    {"priority", &TSettings::priority},
    {"autoClosePopup", &TSettings::autoClosePopup},
    {"popupTrans", &TSettings::popupTrans},
    {"enablePopupWindowAnimation", &TSettings::enablePopupWindowAnimation},
    {"contactListTrans", &TSettings::contactListTrans},
    {"displayEmoticons", &TSettings::displayEmoticons},
    {"popupWindowAnimation", &TSettings::popupWindowAnimation},
    {"popupAllEvents", &TSettings::popupAllEvents},
    {"defaultEncryption", &TSettings::defaultEncryption},
    {"hideOfflineContacts", &TSettings::hideOfflineContacts},
    {"sendPlainTextOnly", &TSettings::sendPlainTextOnly},
    {"receivePlainTextOnly", &TSettings::receivePlainTextOnly},
};

// sysListHeight reads as 130 when absent or zero. emoticonScheme gets no element when empty.
const TSettingKey kLocalHead[] = {
    {"sysListHeight", &TSettings::sysListHeight, 130},
    {"emoticonScheme", &TSettings::emoticonScheme, 0, true},
};

const TSettingKey kLocalIconSet[] = {
    {"defaultIconSet", &TSettings::defaultIconSet},
};

const TSettingKey kLocalConnection[] = {
    {"IPDetectMode", &TSettings::IPDetectMode}, {"IPAddress", &TSettings::IPAddress},
    {"useProxy", &TSettings::useProxy},         {"proxyType", &TSettings::proxyType},
    {"proxyServer", &TSettings::proxyServer},   {"proxyPort", &TSettings::proxyPort},
    {"proxyUser", &TSettings::proxyUser},
};

const TSettingKey kLocalTail[] = {
    {"permConnection", &TSettings::permConnection},
    {"SSL", &TSettings::SSL},
};

// Merges the lambdas into one visitor. Each lambda takes exactly one alternative of
// TSettingKey::Member, so std::visit dispatches by the member's type.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace

std::span<const TSettingKey> SettingKeys(TSettingGroup group) {
  switch (group) {
    case TSettingGroup::Remote:
      return kRemote;
    case TSettingGroup::LocalHead:
      return kLocalHead;
    case TSettingGroup::LocalIconSet:
      return kLocalIconSet;
    case TSettingGroup::LocalConnection:
      return kLocalConnection;
    case TSettingGroup::LocalTail:
      return kLocalTail;
  }
  // Reached only for a value outside the enum. The empty span makes both loops do nothing.
  return {};
}

void ReadSettingKeys(TSettings& settings, const TXMLSettings& xml, bool sectionPresent, TSettingGroup group) {
  for (const TSettingKey& key : SettingKeys(group)) {
    const QString name = QLatin1String(key.name);
    // An absent section and a stored zero both yield the default. For example, sysListHeight
    // stored as 0 reads as 130, and stored as 200 reads as 200, so a key with a nonzero default
    // cannot be read back as 0.
    const auto number = [&] {
      const int value = sectionPresent ? xml.ReadInteger(name) : 0;
      return value != 0 ? value : key.defaultNumber;
    };
    // Bools read false and strings read empty when the section is absent.
    std::visit(
        Overloaded{
            [&](bool TSettings::*member) { settings.*member = sectionPresent && xml.ReadBool(name); },
            [&](int TSettings::*member) { settings.*member = number(); },
            [&](std::uint8_t TSettings::*member) { settings.*member = static_cast<std::uint8_t>(number()); },
            [&](QString TSettings::*member) { settings.*member = sectionPresent ? xml.ReadString(name) : QString(); }},
        key.member);
  }
}

void WriteSettingKeys(const TSettings& settings, TXMLSettings& xml, TSettingGroup group) {
  for (const TSettingKey& key : SettingKeys(group)) {
    const QString name = QLatin1String(key.name);
    // Bools and numbers are always written, with std::uint8_t members widened to int.
    std::visit(Overloaded{[&](bool TSettings::*member) { xml.WriteBool(name, settings.*member); },
                          [&](int TSettings::*member) { xml.WriteInteger(name, settings.*member); },
                          [&](std::uint8_t TSettings::*member) { xml.WriteInteger(name, settings.*member); },
                          [&](QString TSettings::*member) {
                            // A string is skipped only when its entry is flagged and the value is
                            // empty.
                            if (!key.omitWhenEmpty || !(settings.*member).isEmpty())
                              xml.WriteString(name, settings.*member);
                          }},
               key.member);
  }
}

}  // namespace kestrum
