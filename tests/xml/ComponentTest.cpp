/*
 * Checks the XML library in its role as a component. Loaded once through XMLLibrary, it exposes
 * its ProgID, and OnLoad with the test services succeeds and registers exactly one class factory.
 * That factory answers its three object IDs only on an exact, case-sensitive match. The tests also
 * check that every create yields a new object and that objects stay alive through their own
 * references after the objects that handed them out are gone.
 */
#include <gtest/gtest.h>

#include "XMLLibrary.h"

namespace xmltest {
namespace {

TEST(XMLComponent, LoadsThroughItsEntryPointAndRegistersOneFactory) {
  const XMLLibrary& library = XMLLibrary::Get();
  EXPECT_EQ(library.progID, u"KestrumXML.KAPIComponent");
  EXPECT_EQ(library.onLoadStatus, S_OK);
  ASSERT_EQ(library.factories.size(), 1u);
  std::int32_t version = -1;
  EXPECT_EQ(library.component->get_RequiredAPIVersion(&version), S_OK);
  EXPECT_EQ(version, 0);
  EXPECT_EQ(library.component->OnInit(), S_OK);
  EXPECT_EQ(library.component->OnUnload(), S_OK);
}

TEST(XMLComponent, OnLoadWithoutServicesFails) {
  // OnLoad fails when given no services. The error text it stores is cleared so later checks do
  // not see it.
  EXPECT_TRUE(FAILED(XMLLibrary::Get().component->OnLoad(nullptr)));
  kapi::ClearErrorText();
}

TEST(XMLComponent, FactoryAnswersItsThreeIDsExactly) {
  struct Case {
    std::u16string id;
    IID expected;  // the interface the object must offer; IID_IUnknown for "no object"
  } cases[] = {
      {u"Kestrum.XML.XMLElement", IID_IXMLElement},   {u"Kestrum.XML.XMLElementList", IID_IXMLElementList},
      {u"Kestrum.XML.XMLParser", IID_IXMLParser},     {u"kestrum.xml.xmlelement", IID_IUnknown},
      {u"Kestrum.XML.XMLELEMENT", IID_IUnknown},      {u"Kestrum.XML.XMLElement ", IID_IUnknown},
      {u"Kestrum.XML.XMLElementListX", IID_IUnknown}, {u"Kestrum.XML", IID_IUnknown},
      {u"Kestrum.Jabber.JID", IID_IUnknown},          {u"", IID_IUnknown},
  };
  for (const Case& c : cases) {
    kapi::ComPtr<IUnknown> object;
    // An unknown ID is not a failure: the status is S_OK and no object is returned.
    EXPECT_EQ(XMLLibrary::Get().CreateInstance(c.id, object), S_OK);
    if (c.expected == IID_IUnknown) {
      EXPECT_FALSE(object) << kapi::Utf16ToUtf8(c.id);
      continue;
    }
    ASSERT_TRUE(object) << kapi::Utf16ToUtf8(c.id);
    void* typed = nullptr;
    EXPECT_EQ(object->QueryInterface(c.expected, &typed), S_OK) << kapi::Utf16ToUtf8(c.id);
    // QueryInterface added a reference, which is released here to keep the count balanced.
    if (typed) static_cast<IUnknown*>(typed)->Release();
  }
}

TEST(XMLComponent, EveryCreateMakesANewObject) {
  auto a = NewElement(u"x");
  auto b = NewElement();
  EXPECT_NE(a.Get(), b.Get());
  EXPECT_EQ(NameOf(b.Get()), u"");  // a new element starts empty
  auto first = NewList();
  auto second = NewList();
  EXPECT_NE(first.Get(), second.Get());
}

TEST(XMLComponent, ObjectsOutliveTheReferencesTheLibraryHeld) {
  // A child list obtained from an element stays usable after the element is gone, and
  // strings allocated by the library are freed here.
  kapi::ComPtr<IXMLElementList> children;
  {
    auto parent = NewElement(u"p");
    AddChild(parent.Get(), u"c");
    // children holds its own reference to the list, which therefore outlives parent when the inner
    // scope ends.
    children = ChildrenOf(parent.Get());
  }
  ASSERT_EQ(CountOf(children.Get()), 1);
  // The child serialises as "<c/>", showing it is still intact after its parent was released.
  EXPECT_EQ(XMLOf(ItemOf(children.Get(), 0).Get()), u"<c/>");
}

}  // namespace
}  // namespace xmltest
