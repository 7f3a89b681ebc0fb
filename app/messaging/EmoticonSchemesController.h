// What the "Emoticon Schemes" dialog does: "&Ok" makes the chosen scheme current; a double
// click shows the scheme's details.
#pragma once

#include <QObject>
#include <QString>

namespace kestrum {

class TEmoticonScheme;
class TEmoticonSchemeList;
class TEmoticonSchemesForm;

class EmoticonSchemesController : public QObject {
 public:
  // Both outlive the controller.
  EmoticonSchemesController(TEmoticonSchemeList& schemes, TEmoticonSchemesForm& form);

  // Name, description, version, creation, count and authors, one a line.
  static QString Details(const TEmoticonScheme& scheme);

 private:
  TEmoticonSchemeList& schemes_;
  TEmoticonSchemesForm& form_;
};

}  // namespace kestrum
