// A numbered message table against its names: each row gives a name, the number it must stand
// for and the text the user reads, typed from the table, so that a renumbered or renamed
// message fails.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

struct MessageRow {
  int name, number;
  std::string text;
};

// textOf(code) gives the text the program shows for a code.
template <class TextOf>
void ExpectMessageTable(std::initializer_list<MessageRow> rows, TextOf&& textOf) {
  for (const MessageRow& r : rows) {
    EXPECT_EQ(r.name, r.number) << r.text;
    EXPECT_EQ(textOf(r.name), r.text) << r.number;
  }
}
