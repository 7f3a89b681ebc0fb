// What the notice tests share: a view that records what the behaviour asked of it, with text
// widths that are easy to reckon (7 pixels a character, 8 in bold), and an event object for
// entries to hold.
#pragma once

#include <QSize>
#include <QString>

#include "kapi/Object.h"
#include "notify/NotifyView.h"
#include "tlb/Events.h"

namespace kestrum::test {

class FakeNotifyView : public NotifyView {
 public:
  int TextWidth(const QString& text, bool bold) const override {
    return static_cast<int>(text.size()) * (bold ? 8 : 7);
  }
  void Place(const QSize& size) override { placed = size; }
  void ShowWindow(PopupAnimation animation) override {
    visible = true;
    ++shows;
    lastShowAnimation = animation;
  }
  void HideWindow(PopupAnimation) override { visible = false; }
  void Repaint() override { ++repaints; }

  QSize placed;
  bool visible = false;
  int shows = 0;
  int repaints = 0;
  PopupAnimation lastShowAnimation = PopupAnimation::None;
};

class FakeEvent final : public kapi::Object<IKAPIEvent> {
 public:
  HRESULT get_ID(BSTR* value) override {
    return kapi::Guard([&] { *value = nullptr; });
  }
  HRESULT get_TimeStamp(DATE* value) override {
    return kapi::Guard([&] { *value = 0; });
  }
  HRESULT get_FromJID(IJID** value) override {
    return kapi::Guard([&] { *value = nullptr; });
  }
  HRESULT OnOpen() override { return S_OK; }
  HRESULT OnQueue() override { return S_OK; }
};

}  // namespace kestrum::test
