// The line a pane shows at its foot for an address it does not show.
#include <gtest/gtest.h>

#include <string>

#include "browser/navigation/outside_addresses.h"

namespace browser {
namespace {

// Compares the whole line OutsideAddressLine builds with the expected text, row by row. A row
// gives the address, whether it was clicked, whether a program was launched and an error text. For
// mail and telephone addresses these choose between handed over, blocked and no program, while
// other schemes get one refusal.
std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(OutsideAddressLine, SaysWhatBecameOfTheAddress) {
  const std::string long_mail = "mailto:" + std::string(100, 'a') + "@example.com";
  // 104 characters but 304 bytes: the cut counts characters, keeping "tel:" and 76 of the 100.
  const std::string long_tel = "tel:" + Repeated("号", 100);
  // The byte 0xff occurs in no valid UTF-8, so characters cannot be counted; the expected line
  // holds the first 80 bytes and no ellipsis.
  const std::string not_utf8 = "foo:\xff" + std::string(100, 'a');
  struct Case {
    std::string uri;
    bool clicked, launched;
    const char* error;
    std::string line;
  };
  const Case cases[] = {
      {"mailto:a@b.cn", true, true, "", "已交给系统的邮件程序：mailto:a@b.cn"},
      {"tel:10086", true, true, "", "已交给系统的拨号程序：tel:10086"},
      {"MAILTO:a@b.cn", true, true, "", "已交给系统的邮件程序：MAILTO:a@b.cn"},
      {"mailto:a@b.cn", false, false, "", "已阻止网页自行打开：mailto:a@b.cn"},
      {"tel:10086", false, false, "", "已阻止网页自行打开：tel:10086"},
      {"mailto:a@b.cn", true, false, "", "系统中没有可以写邮件的程序，无法打开：mailto:a@b.cn"},
      {"tel:10086", true, false, "找不到程序",
       "系统中没有可以拨号的程序，无法打开：tel:10086（找不到程序）"},
      {"ftp://h/f", true, false, "", "本程序不能打开“ftp:”开头的地址：ftp://h/f"},
      {"Magnet:?xt=1", false, false, "", "本程序不能打开“magnet:”开头的地址：Magnet:?xt=1"},
      // A long address shows its first 80 characters, cut between them.
      {long_mail, false, false, "", "已阻止网页自行打开：" + long_mail.substr(0, 80) + "…"},
      {long_tel, false, false, "", "已阻止网页自行打开：tel:" + Repeated("号", 76) + "…"},
      {not_utf8, false, false, "", "本程序不能打开“foo:”开头的地址：" + not_utf8.substr(0, 80)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OutsideAddressLine(c.uri, c.clicked, c.launched, c.error), c.line) << c.uri;
}

}  // namespace
}  // namespace browser
