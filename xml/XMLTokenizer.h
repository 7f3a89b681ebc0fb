// A small XML tokenizer for the parser: it cuts text into parts and never judges
// well-formedness. Names come as written; content and attribute values come with the five
// predefined entities and character references replaced; in attribute values tab, CR and LF
// become spaces; whitespace is otherwise kept. Attributes come in ascending order of their
// names, compared by code point (the byte order of their UTF-8 form).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kxml {

enum class XMLPartKind {
  XMLDeclaration,
  Comment,
  ProcessingInstruction,
  DocType,
  StartTag,
  EmptyElementTag,
  EndTag,
  Content,
  CData,
};

struct XMLTokenAttribute {
  std::u16string_view name;
  std::u16string_view value;
};

class XMLTokenizer {
 public:
  // Scanning stops at the first NUL character. The text must outlive the tokenizer.
  // A surrogate without its partner reads as U+FFFD.
  explicit XMLTokenizer(std::u16string_view text);

  // Moves to the next part; false at the end of the text.
  bool Next();

  XMLPartKind Kind() const { return kind_; }
  // Tag name of a start, empty-element or end tag; target of a processing instruction.
  std::u16string_view Name() const { return name_; }
  // Decoded character content, or the raw text of a CDATA section, comment or instruction.
  std::u16string_view Content() const { return content_; }
  const std::vector<XMLTokenAttribute>& Attributes() const { return attributes_; }

 private:
  struct PendingAttribute {
    std::u16string_view name;
    std::u16string_view raw;
    std::size_t decodedBegin = 0;
    std::size_t decodedLength = 0;
    bool decoded = false;
  };

  void ScanContent(std::size_t end);
  void ScanStartTag();
  void ScanEndTag();
  void ScanInstruction();
  void ScanComment();
  void ScanCData();
  void ScanDelimited(XMLPartKind kind, std::size_t openLength, std::u16string_view closer);
  void ScanDocType();
  void SkipBlanks(std::size_t& p) const;
  std::size_t FindFrom(std::size_t from, std::u16string_view what) const;

  std::u16string repaired_;  // the text with lone surrogates replaced, when it had any
  std::u16string_view text_;
  std::size_t pos_ = 0;
  XMLPartKind kind_ = XMLPartKind::Content;
  std::u16string_view name_;
  std::u16string_view content_;
  std::vector<XMLTokenAttribute> attributes_;
  std::vector<PendingAttribute> pending_;
  std::u16string contentBuffer_;
  std::u16string valueBuffer_;
};

// Appends raw with references replaced (and, for attribute values, tab/CR/LF made spaces).
// Returns false, appending nothing, when raw needs no change.
bool DecodeXMLText(std::u16string_view raw, bool attributeValue, std::u16string& out);

// Code point order of two UTF-16 strings, which is the byte order of their UTF-8 forms.
bool CodePointLess(std::u16string_view a, std::u16string_view b);

}  // namespace kxml
