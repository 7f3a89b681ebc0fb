// The small element tree of an "icondef.xml" file (icon sets and emoticon schemes alike).
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace kestrum {

struct TIconDefElement {
  QString name;
  std::vector<std::pair<QString, QString>> attributes;
  QString text;  // the element's own character data, untrimmed
  std::vector<TIconDefElement> children;

  QString Attribute(const QString& attributeName) const;
  // The first child of that name, or none.
  const TIconDefElement* Child(const QString& childName) const;
  // The trimmed text of the first child of that name; empty when there is none.
  QString ChildText(const QString& childName) const;
};

// Parses the bytes as UTF-8 XML; none when the document is not well formed.
std::optional<TIconDefElement> ParseIconDefXml(const QByteArray& utf8);

}  // namespace kestrum
