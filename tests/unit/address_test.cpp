#include <gtest/gtest.h>

#include "browser/address.h"

using browser::HasScheme;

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
