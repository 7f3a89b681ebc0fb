// The pop-up notice window as the main controller and the components reach it. The
// controller's notices stay up until dismissed and show every entry; a component's notice
// comes up like any other plain notice and closes by itself.
#pragma once

#include <cstdint>

#include "main/MainPorts.h"
#include "plugins/ProgramSinks.h"

namespace kestrum {

class TNotifyWindow;

class NotifyWindowNotices final : public NoticeSink {
 public:
  explicit NotifyWindowNotices(TNotifyWindow& window) : window_(window) {}

  void AddNotice(const QString& text, NoticeColour colour, const QString& iconId,
                 std::function<void()> clickAction) override;
  void PopUp() override;
  void Clear() override;
  void Hide() override;
  void SetCloseDelay(std::chrono::milliseconds delay) override;

 private:
  TNotifyWindow& window_;
};

class NotifyWindowPopups final : public PopupNoticeSink {
 public:
  explicit NotifyWindowPopups(TNotifyWindow& window) : window_(window) {}

  void AddNotice(const QString& text, std::uint32_t rgb, const QString& iconId) override;
  void PopUp() override;

 private:
  TNotifyWindow& window_;
};

}  // namespace kestrum
