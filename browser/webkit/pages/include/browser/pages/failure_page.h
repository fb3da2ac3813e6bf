// The page a pane shows when its top page could not be loaded: what failed
// in plain words, the address, and a link that loads it again.
#pragma once

#include <string>

typedef struct _GError GError;

namespace browser {

enum class LoadFailure {
  NoConnection,    // the network or the host cannot be reached
  ServerNotFound,  // the host's name is unknown
  TimedOut,
  Refused,  // nothing listens at the address
  CertificateNotTrusted,
  ConnectionLost,    // the connection broke before the answer was whole
  BadResponse,       // the server's answer cannot be read (a header too big, ...)
  TooManyRedirects,  // the server sends the page round in a circle
  HttpError,         // the server answered with an error status and no page
  EngineEnded,       // the engine's web process ended during the load
                     // (a server's redirect to a file: address does that)
  BlockedPort,       // the address's port is one the engine never connects to (25, ...)
  BlockedRedirect,   // the server sent the page to an address no pane opens (data:, blob:)
  Other,
};

// What kind of failure the engine's error is.
LoadFailure ClassifyLoadError(const GError* error);

// The heading of a failure kind, in Chinese; `http_status` is the server's
// error code for HttpError.
std::string FailureHeading(LoadFailure kind, unsigned http_status = 0);

// `detail` is the engine's own (English) message, shown last and small.
std::string FailurePageHtml(LoadFailure kind, const std::string& address, const std::string& detail,
                            unsigned http_status = 0);

}  // namespace browser
