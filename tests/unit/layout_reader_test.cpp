#include <gtest/gtest.h>

#include "platform/layout_reader.h"

using platform::LayoutError;
using platform::ReadLayout;

TEST(LayoutReader, ReadsEntriesWithQuotedAndBareValues) {
  auto entries = ReadLayout(
      "# comment\n"
      "\n"
      "Form1 TForm1 ClientWidth=929 Caption=\"Form1\"\r\n"
      "  b1 TImage Parent=Form1 Hint=\"点此 登陆\" Escaped=\"a\\\"b\\\\c\"\n",
      "test.layout");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].line, 3);
  EXPECT_EQ(entries[0].name, "Form1");
  EXPECT_EQ(*entries[0].Find("ClientWidth"), "929");
  EXPECT_EQ(entries[1].line, 4);
  EXPECT_EQ(*entries[1].Find("Hint"), "点此 登陆");
  // The layout itself holds a\"b\\c here; inside quotes a backslash makes the next quote or
  // backslash literal.
  EXPECT_EQ(*entries[1].Find("Escaped"), "a\"b\\c");
  EXPECT_EQ(entries[1].Find("Missing"), nullptr);
}

TEST(LayoutReader, MalformedLinesNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"Form1 TForm1\nb1\n", "test.layout line 2: component 'b1' has no kind"},
      {"Form1 TForm1\nb1 TImage Left\n", "test.layout line 2: '=' expected after 'Left'"},
      {"Form1 TForm1\nb1 TImage Left=\n", "test.layout line 2: property 'Left' has no value"},
      {"Form1 TForm1\n\nb1 TImage Hint=\"open\n",
       "test.layout line 3: the value of 'Hint' lacks its closing quote"},
      {"Form1 TForm1\nb1 TImage Left=1 Left=2\n",
       "test.layout line 2: property 'Left' is set twice"},
      {"Form1 TForm1\nb1 TImage\nb1 TLabel\n",
       "test.layout line 3: component 'b1' is declared twice"},
  };
  for (const auto& c : cases) {
    try {
      ReadLayout(c.text, "test.layout");
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const LayoutError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}
