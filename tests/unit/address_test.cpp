/*
 * Tables of addresses pin down two checks: a prefix match against a given scheme that ignores
 * case, and a narrower one that accepts just http and https addresses with a host.
 */
#include <gtest/gtest.h>

#include "browser/address.h"

using browser::HasScheme;
using browser::IsWebAddress;

TEST(HasScheme, WholeSchemeInAnyCase) {
  struct Case {
    const char* address;
    const char* scheme;
    bool has;
  } cases[] = {
      {"https://example.org/", "https://", true},
      {"HTTPS://example.org/", "https://", true},
      {"HtTp://127.0.0.1:8300/", "http://", true},
      {"http:example", "http://", false},  // no host follows
      {"http:example", "http:", true},
      {"https://example.org/", "http:", false},
      {"httpx://example.org/", "http:", false},
      {"FILE:///etc/hostname", "file:", true},
      {"file", "file:", false},  // shorter than the scheme
      {"", "file:", false},
      {"blob:http://127.0.0.1/1", "http:", false},
      {" http://example.org/", "http:", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HasScheme(c.address, c.scheme), c.has) << c.address << " " << c.scheme;
}

// A blob address is refused although it contains a web address, because the scheme it starts with
// is what counts.
TEST(IsWebAddress, OnlyHttpAndHttpsWithAHost) {
  for (const char* yes : {"http://127.0.0.1:8300/", "HTTPS://example.org/a?b#c"})
    EXPECT_TRUE(IsWebAddress(yes)) << yes;
  for (const char* no :
       {"http:example", "ftp://example.org/", "blob:http://127.0.0.1/1", "data:text/html,x",
        "file:///etc/hostname", "about:blank", "", "javascript:1"})
    EXPECT_FALSE(IsWebAddress(no)) << no;
}
