// What the services object hands on to windows of the program it cannot see from here: the
// pop-up notice window and the contact lists. The program sets them once those windows exist;
// until then the operations that need them fail or answer nil.
#pragma once

#include <QString>

#include <cstdint>

namespace kestrum {

// The pop-up notice window as plugins reach it.
class PopupNoticeSink {
 public:
  virtual ~PopupNoticeSink() = default;
  // rgb is 0xRRGGBB; iconId names an icon of the icon set, empty for none.
  virtual void AddNotice(const QString& text, std::uint32_t rgb, const QString& iconId) = 0;
  // Shows the window with its entries.
  virtual void PopUp() = 0;
};

// The contact lists as the selected-item lookup needs them.
class SelectedContactSource {
 public:
  virtual ~SelectedContactSource() = default;
  // The JID of the selected entry of whichever contact list (contacts or services) has the
  // input focus; empty when neither has it or nothing is selected there.
  virtual QString SelectedJID() const = 0;
};

}  // namespace kestrum
