// The emoticon schemes of the program's "Emoticons" folder and the one that is current.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "looks/Emoticon.h"

namespace kestrum {

class TEmoticonSchemeList {
 public:
  // Receives the text of an error the user should see (the program shows it in a message box).
  using ErrorSink = std::function<void(const QString&)>;

  explicit TEmoticonSchemeList(ErrorSink errors = {}) : errors_(std::move(errors)) {}

  // Appends a scheme for "<programDir>/Emoticons" itself (when it holds an "icondef.xml") and
  // one for each subfolder that does, subfolders in name order ignoring case. No folder, no
  // schemes.
  void Load(const QString& programDir);
  // Appends the scheme described by "<folder>/icondef.xml"; false, and nothing added, when
  // the folder has none or it does not parse.
  bool LoadScheme(const QString& folder);

  int Count() const { return static_cast<int>(schemes_.size()); }
  TEmoticonScheme* Scheme(int index) const;  // none outside 0..Count()-1
  TEmoticonScheme* Current() const { return current_; }
  void SetCurrent(TEmoticonScheme* scheme) { current_ = scheme; }
  // The scheme named exactly so, else the first; none without schemes.
  void SelectCurrent(const QString& name);
  // What the settings write back as the current scheme's name.
  QString CurrentName() const { return current_ ? current_->name : QString(); }

 private:
  void Report(const QString& text) const {
    if (errors_) errors_(text);
  }

  ErrorSink errors_;
  std::vector<std::unique_ptr<TEmoticonScheme>> schemes_;
  TEmoticonScheme* current_ = nullptr;
};

}  // namespace kestrum
