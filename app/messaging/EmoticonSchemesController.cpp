/*
 * Shows the scheme list once, at construction, then answers the form's two row signals. Each row
 * is looked up in the list, and a row with no scheme does nothing.
 */
#include "messaging/EmoticonSchemesController.h"

#include "looks/EmoticonSchemeList.h"
#include "messaging/TEmoticonSchemesForm.h"

namespace kestrum {

EmoticonSchemesController::EmoticonSchemesController(TEmoticonSchemeList& schemes, TEmoticonSchemesForm& form)
    : schemes_(schemes), form_(form) {
  form_.ShowSchemes(schemes_);
  connect(&form_, &TEmoticonSchemesForm::schemeChosen, this, [this](int row) {
    // Only the list's current scheme changes here; nothing is saved or redrawn by this code.
    if (TEmoticonScheme* scheme = schemes_.Scheme(row)) schemes_.SetCurrent(scheme);
  });
  connect(&form_, &TEmoticonSchemesForm::detailsRequested, this, [this](int row) {
    if (const TEmoticonScheme* scheme = schemes_.Scheme(row)) form_.ShowDetails(Details(*scheme));
  });
}

QString EmoticonSchemesController::Details(const TEmoticonScheme& scheme) {
  // Name, description and version go in unlabelled. The other three lines carry a label, with the
  // authors joined by commas.
  return QStringList{scheme.name,
                     scheme.description,
                     scheme.version,
                     QStringLiteral("Created: ") + scheme.creation,
                     QStringLiteral("Emoticons: ") + QString::number(scheme.Count()),
                     QStringLiteral("Author(s): ") + scheme.authors.join(QStringLiteral(", "))}
      .join(u'\n');
}

}  // namespace kestrum
