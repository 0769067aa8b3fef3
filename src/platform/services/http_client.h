// Plain HTTP(S) requests over libcurl for the service clients: a GET of a configuration document and a
// POST of an analytics batch. Only http, https and file URLs are accepted (redirects only to http and
// https), bodies are limited in size, every request has a timeout. Blocking: call it on a worker thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace db {

struct HttpResponse {
  bool transportOk = false;  // a response was received (any status)
  long status = 0;           // the HTTP status; 0 for file: URLs and transport failures
  std::string body;
  std::optional<long> retryAfterSeconds;  // from a Retry-After header (seconds or an HTTP date)
  std::string error;                      // why the transport failed
  // A usable answer: transport fine and a 2xx status (or a file: URL that was read).
  bool Ok() const { return transportOk && (status == 0 || (status >= 200 && status < 300)); }
};

class HttpClient {
 public:
  static constexpr std::size_t kMaxBody = 1024 * 1024;

  static HttpResponse Get(const std::string& url, double timeoutSeconds);
  static HttpResponse Post(const std::string& url, const std::string& body, const std::string& contentType,
                           double timeoutSeconds);
};

}  // namespace db
