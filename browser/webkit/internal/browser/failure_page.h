// The page a pane shows when its top page could not be loaded: what failed
// in plain words, the address, and a link that loads it again.
#pragma once

#include <string>

typedef struct _GError GError;

namespace browser {

enum class LoadFailure {
  NoConnection,           // the network or the host cannot be reached
  ServerNotFound,         // the host's name is unknown
  TimedOut,
  Refused,                // nothing listens at the address
  CertificateNotTrusted,
  EngineEnded,            // the engine's web process ended during the load
                          // (a server's redirect to a file: address does that)
  Other,
};

// What kind of failure the engine's error is.
LoadFailure ClassifyLoadError(const GError* error);

// The heading and explanation of a failure kind, in Chinese.
const char* FailureHeading(LoadFailure kind);

// `detail` is the engine's own (English) message, shown last and small.
std::string FailurePageHtml(LoadFailure kind, const std::string& address, const std::string& detail);

}  // namespace browser
