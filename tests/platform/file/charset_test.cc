// Code pages: Windows-1252 <-> UTF-8 exactly and both ways, "?" for what has
// no ANSI form, code page 437 <-> Windows-1252, and Windows-1252 letter case.
#include "platform/api/charset.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using namespace std::string_view_literals;

struct Utf8Case {
  std::string_view ansi;
  std::string_view utf8;
};

const Utf8Case kUtf8Cases[] = {
    {"plain text", "plain text"},
    {"Caf\xe9", "Caf\xc3\xa9"},
    {"\x80", "\xe2\x82\xac"},                                              // Euro sign.
    {"\x99", "\xe2\x84\xa2"},                                              // Trade mark sign.
    {"\x9f", "\xc5\xb8"},                                                  // Y with diaeresis.
    {"\xa0\xff", "\xc2\xa0\xc3\xbf"},                                      // The Latin-1 half.
    {"\x81\x8d\x8f\x90\x9d", "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d"},  // Unassigned.
    {"a\0b"sv, "a\0b"sv},  // Zero bytes are text too.
};

TEST(AnsiUtf8, EachCharacterHasItsUtf8Form) {
  for (const Utf8Case& c : kUtf8Cases) {
    SCOPED_TRACE(std::string(c.ansi));
    EXPECT_EQ(Utf8FromAnsi(c.ansi), c.utf8);
    std::string back;
    EXPECT_TRUE(AnsiFromUtf8Exact(c.utf8, &back));
    EXPECT_EQ(back, c.ansi);
  }
}

// The fault: a file name or stored text that comes back different from
// what was written, because some byte had no UTF-8 form.
TEST(AnsiUtf8, EveryAnsiStringSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b)
    all += static_cast<char>(b);
  std::string back;
  EXPECT_TRUE(AnsiFromUtf8Exact(Utf8FromAnsi(all), &back));
  EXPECT_EQ(back, all);
}

struct LossyCase {
  const char* what;
  std::string_view utf8;
  std::string_view ansi;
};

const LossyCase kLossy[] = {
    {"character outside Windows-1252", "\xe6\x97\xa5", "?"},
    {"C1 control that stands for no ANSI byte", "\xc2\x80", "?"},
    {"mixed with convertible text", "x\xe2\x82\xacy\xe6\x97\xa5z", "x\x80y?z"},
    {"stray continuation byte", "a\x80z", "a?z"},
    {"byte never used in UTF-8", "\xff", "?"},
    {"sequence cut short at the end", "a\xe2\x82", "a??"},
    {"overlong slash", "\xc0\xaf", "??"},
    {"surrogate", "\xed\xa0\x80", "???"},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80", "????"},
};

TEST(AnsiUtf8, WhatHasNoAnsiFormBecomesAQuestionMark) {
  for (const LossyCase& c : kLossy) {
    SCOPED_TRACE(c.what);
    std::string ansi = "unchanged";
    EXPECT_FALSE(AnsiFromUtf8Exact(c.utf8, &ansi));
    EXPECT_EQ(ansi, c.ansi);
    EXPECT_EQ(AnsiFromUtf8(c.utf8), c.ansi);
  }
}

struct OemCase {
  const char* what;
  std::string_view from;
  std::string_view to;
};

const OemCase kAnsiToOem[] = {
    {"ASCII and control bytes", "\t\r\nAz~\x7f", "\t\r\nAz~\x7f"},
    {"e acute", "\xe9", "\x82"},
    {"A diaeresis", "\xc4", "\x8e"},
    {"n tilde", "\xf1", "\xa4"},
    {"pound sign", "\xa3", "\x9c"},
    {"sharp s", "\xdf", "\xe1"},
    {"accented letters 437 lacks", "\xc0\xc3\xd5\xe3\x8a\x9e\xfd", "AAOaSzy"},
    {"euro sign", "\x80", "?"},
    {"unassigned byte", "\x81", "?"},
    {"thorn", "\xde", "?"},
};

const OemCase kOemToAnsi[] = {
    {"ASCII and control bytes", "\t\r\nAz~\x7f", "\t\r\nAz~\x7f"},
    {"e acute", "\x82", "\xe9"},
    {"micro sign", "\xe6", "\xb5"},
    {"box drawing", "\xc9\xcd\xbb", "???"},
    {"Greek alpha", "\xe0", "?"},
    {"infinity", "\xec", "?"},
};

std::string ToOem(std::string_view ansi) {
  std::string oem(ansi.size(), '#');
  AnsiToOemBuff(ansi.data(), oem.data(), static_cast<UINT>(ansi.size()));
  return oem;
}

std::string ToAnsi(std::string_view oem) {
  std::string ansi(oem.size(), '#');
  OemToAnsiBuff(oem.data(), ansi.data(), static_cast<UINT>(oem.size()));
  return ansi;
}

TEST(OemConversion, EachDirectionFollowsItsTable) {
  for (const OemCase& c : kAnsiToOem) {
    SCOPED_TRACE(testing::Message() << "ANSI to OEM: " << c.what);
    EXPECT_EQ(ToOem(c.from), c.to);
  }
  for (const OemCase& c : kOemToAnsi) {
    SCOPED_TRACE(testing::Message() << "OEM to ANSI: " << c.what);
    EXPECT_EQ(ToAnsi(c.from), c.to);
  }
}

// An OEM character that has an ANSI form comes back from it unchanged: no
// two OEM characters share an ANSI one.
TEST(OemConversion, EveryOemCharacterWithAnAnsiFormRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string oem(1, static_cast<char>(b));
    const std::string ansi = ToAnsi(oem);
    if (ansi == "?" && b != '?') continue;
    EXPECT_EQ(ToOem(ansi), oem);
  }
}

TEST(OemConversion, TerminatedFormsStopAtTheZeroAndWorkInPlace) {
  char text[] = "\xe9t\xe9\0\xe9";
  AnsiToOem(text, text);
  EXPECT_EQ(std::string(text, sizeof text), "\x82t\x82\0\xe9\0"sv);
  OemToAnsi(text, text);
  EXPECT_EQ(std::string(text, sizeof text), "\xe9t\xe9\0\xe9\0"sv);

  char counted[] = "\xe9\0\xe9\xe9";
  AnsiToOemBuff(counted, counted, 3);  // Through the zero, and no further.
  EXPECT_EQ(std::string(counted, 4), "\x82\0\x82\xe9"sv);
}

struct CaseCase {
  const char* what;
  std::string_view lower;
  std::string_view upper;
};

const CaseCase kCases[] = {
    {"ASCII letters", "abc xyz 09", "ABC XYZ 09"},
    {"accented letters", "\xe0\xe9\xee\xf5\xfc\xfe", "\xc0\xc9\xce\xd5\xdc\xde"},
    {"pairs outside the Latin-1 block", "\x9a\x9c\x9e\xff", "\x8a\x8c\x8e\x9f"},
};

TEST(AnsiCase, UpperAndLowerAreInverseOnLetters) {
  for (const CaseCase& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string text(c.lower);
    EXPECT_EQ(AnsiUpper(text.data()), text.data());
    EXPECT_EQ(text, c.upper);
    EXPECT_EQ(AnsiLowerBuff(text.data(), static_cast<UINT>(text.size())), text.size());
    EXPECT_EQ(text, c.lower);
  }
}

TEST(AnsiCase, NonLettersAndLettersWithoutAPairStay) {
  // Division and multiplication signs sit among the accented letters;
  // sharp s and micro sign have no capital in Windows-1252.
  const std::string kStay = "\xf7\xd7\xdf\xb5@[`{";
  std::string upper = kStay;
  AnsiUpperBuff(upper.data(), static_cast<UINT>(upper.size()));
  EXPECT_EQ(upper, kStay);
  std::string lower = kStay;
  AnsiLower(lower.data());
  EXPECT_EQ(lower, kStay);
}

}  // namespace
