/*
 * Builds an element tree from icondef XML and offers first-match lookups over it. ParseIconDefXml
 * keeps a stack of pointers to the elements still open. Each start tag becomes a child of the
 * stack's top, and character data is appended to the top's text. Attribute, Child and ChildText
 * each do a linear search by name.
 */
#include "looks/IconSetXml.h"

#include <QXmlStreamReader>

namespace kestrum {

QString TIconDefElement::Attribute(const QString& attributeName) const {
  for (const auto& [key, value] : attributes)
    if (key == attributeName) return value;
  return {};
}

const TIconDefElement* TIconDefElement::Child(const QString& childName) const {
  for (const auto& child : children)
    if (child.name == childName) return &child;
  return nullptr;
}

QString TIconDefElement::ChildText(const QString& childName) const {
  const TIconDefElement* child = Child(childName);
  return child ? child->text.trimmed() : QString();
}

std::optional<TIconDefElement> ParseIconDefXml(const QByteArray& utf8) {
  // Decoded here so that the file is read as UTF-8 whatever its declaration says.
  QXmlStreamReader reader(QString::fromUtf8(utf8));
  std::optional<TIconDefElement> root;
  std::vector<TIconDefElement*> open;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement: {
        TIconDefElement element;
        element.name = reader.name().toString();
        for (const auto& attribute : reader.attributes())
          element.attributes.emplace_back(attribute.qualifiedName().toString(), attribute.value().toString());
        if (open.empty()) {
          root = std::move(element);
          open.push_back(&*root);
        } else {
          // Only the chain of open elements is on the stack. Pushing into the parent's vector may
          // move its earlier children, but those are already closed and no longer referenced.
          open.back()->children.push_back(std::move(element));
          open.push_back(&open.back()->children.back());
        }
        break;
      }
      case QXmlStreamReader::EndElement:
        open.pop_back();
        break;
      case QXmlStreamReader::Characters:
        if (!open.empty()) open.back()->text += reader.text();
        break;
      default:
        break;
    }
  }
  // A reader error throws away any partly built tree, and so does input with no element at all.
  if (reader.hasError() || !root) return std::nullopt;
  return root;
}

}  // namespace kestrum
