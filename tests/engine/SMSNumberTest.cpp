/*
 * Tests the SMS number object: a new one is empty, and parsing the country, area and number parts
 * sets it once. `ToString` gives "+country area-number", and `Value` joins the digits. Compare
 * checks each part separately.
 */
#include "EngineEnvironment.h"

namespace enginetest {
namespace {

// Creates a number and parses it from the three parts, failing the test if the parse fails.
ComPtr<ISMSNumber> Number(const char16_t* country, const char16_t* area, const char16_t* number) {
  auto sms = Create<ISMSNumber>(u"Kestrum.Jabber.SMSNumber");
  BStr c(country), a(area), n(number);
  kapi::Check(sms->Parse(c.Get(), a.Get(), n.Get()));
  return sms;
}

TEST(SMSNumber, NewNumberIsEmpty) {
  auto sms = Create<ISMSNumber>(u"Kestrum.Jabber.SMSNumber");
  VARIANT_BOOL empty = VARIANT_FALSE;
  kapi::Check(sms->Empty(&empty));
  EXPECT_TRUE(FromVariantBool(empty));
  EXPECT_EQ(kapi::ReadUtf8(sms.Get(), &ISMSNumber::ToString), "");
  EXPECT_EQ(kapi::ReadUtf8(sms.Get(), &ISMSNumber::Value), "");
}

// Parsing "1", "23", "45" gives "+1 23-45" and "12345". A second parse with other parts is
// accepted but leaves the first value in place.
TEST(SMSNumber, ParseOnceThenKeeps) {
  auto sms = Number(u"1", u"23", u"45");
  EXPECT_EQ(kapi::ReadUtf8(sms.Get(), &ISMSNumber::ToString), "+1 23-45");
  EXPECT_EQ(kapi::ReadUtf8(sms.Get(), &ISMSNumber::Value), "12345");
  BStr c(u"1"), a(u"2"), n(u"3");
  kapi::Check(sms->Parse(c.Get(), a.Get(), n.Get()));
  EXPECT_EQ(kapi::ReadUtf8(sms.Get(), &ISMSNumber::ToString), "+1 23-45");
  EXPECT_EQ(kapi::ReadUtf8(sms.Get(), &ISMSNumber::Area), "23");
}

// "1/23/45" against "12/3/45" has the same digits but differs part by part. A null number to
// compare makes the call fail.
TEST(SMSNumber, CompareMatchesEachPart) {
  auto a = Number(u"1", u"23", u"45");
  VARIANT_BOOL same = VARIANT_FALSE;
  kapi::Check(a->Compare(Number(u"1", u"23", u"45").Get(), &same));
  EXPECT_TRUE(FromVariantBool(same));
  // Same digits, split differently: not the same number.
  kapi::Check(a->Compare(Number(u"12", u"3", u"45").Get(), &same));
  EXPECT_FALSE(FromVariantBool(same));
  EXPECT_TRUE(FAILED(a->Compare(nullptr, &same)));
}

}  // namespace
}  // namespace enginetest
