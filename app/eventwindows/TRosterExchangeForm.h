// "Suggested Contacts": the contacts a roster-item exchange suggests, none ticked; only what the
// user ticks is added, and only when "Add" is pressed.
#pragma once

#include <memory>

#include "events/IncomingTraffic.h"
#include "widgets/TLocalForm.h"

namespace Ui {
class TRosterExchangeForm;
}

namespace kestrum {

class TRosterExchangeForm final : public TLocalForm {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "TRosterExchangeForm";

  explicit TRosterExchangeForm(WindowGeometryStore* geometryStore, QWidget* parent = nullptr);
  ~TRosterExchangeForm() override;

  void SetSuggestions(const QString& from, const std::vector<RosterSuggestion>& suggestions);
  std::vector<RosterSuggestion> Ticked() const;

 signals:
  void confirmed();

 private:
  std::unique_ptr<Ui::TRosterExchangeForm> ui_;
  std::vector<RosterSuggestion> suggestions_;
};

// Asks through one window per exchange, opened without blocking.
class RosterExchangeWindows final : public RosterExchangeConfirmation {
 public:
  explicit RosterExchangeWindows(WindowGeometryStore* geometry) : geometry_(geometry) {}
  void Confirm(const QString& from, const std::vector<RosterSuggestion>& suggestions,
               std::function<void(std::vector<RosterSuggestion> confirmed)> done) override;

 private:
  WindowGeometryStore* geometry_;
};

}  // namespace kestrum
