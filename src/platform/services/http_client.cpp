/*
 * Runs one blocking libcurl transfer per call and turns its outcome into an HttpResponse. Get and
 * Post both go through Perform, which creates a fresh curl handle and a Sink on its stack; OnBody
 * and OnHeader fill that Sink while curl_easy_perform runs, and its contents reach the response
 * only when the transfer succeeds. Requests share no state except the one-time libcurl
 * initialisation.
 */
#include "platform/services/http_client.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace db {

namespace {

// call_once makes concurrent first requests wait until the global setup has finished.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  std::string body;
  bool overflow = false;
  std::optional<long> retryAfter;
};

// libcurl ends the transfer when the return value differs from the byte count; the overflow flag
// lets Perform tell this case from other failures. A body of exactly kMaxBody bytes still passes.
size_t OnBody(char* data, size_t size, size_t n, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t bytes = size * n;
  if (sink->body.size() + bytes > HttpClient::kMaxBody) {
    sink->overflow = true;
    return 0;  // stops the transfer
  }
  sink->body.append(data, bytes);
  return bytes;
}

// libcurl hands over one header line at a time, line end included. "Retry-After: 120" matches
// after lowercasing, is trimmed to "120" and stores 120.
size_t OnHeader(char* data, size_t size, size_t n, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t bytes = size * n;
  std::string line(data, bytes);
  static const std::string kName = "retry-after:";
  if (line.size() > kName.size()) {
    std::string head = line.substr(0, kName.size());
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (head == kName) {
      std::string value = line.substr(kName.size());
      while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.erase(0, 1);
      while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
      char* end = nullptr;
      long seconds = std::strtol(value.c_str(), &end, 10);
      if (!value.empty() && end && *end == '\0' && seconds >= 0) {
        sink->retryAfter = seconds;
      } else {
        // Text that is not a whole number is tried as a date: one 90 seconds ahead gives 90, one
        // in the past gives 0, and an unreadable one leaves retryAfter unset.
        std::time_t when = curl_getdate(value.c_str(), nullptr);
        if (when > 0) sink->retryAfter = std::max<long>(0, static_cast<long>(when - std::time(nullptr)));
      }
    }
  }
  return bytes;
}

HttpResponse Perform(const std::string& url, const std::string* postBody, const std::string& contentType,
                     double timeoutSeconds) {
  GlobalInit();
  HttpResponse r;
  CURL* curl = curl_easy_init();
  if (!curl) {
    r.error = "cannot start an HTTP request";
    return r;
  }
  Sink sink;
  curl_slist* headers = nullptr;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
  // Without this, libcurl may use signals for timeouts, which does not work reliably with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000.0));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000.0));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "doodlebloom");
  if (postBody) {
    headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps only this pointer, so the body must stay alive until curl_easy_perform
    // returns; the explicit size lets it contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
  }
  CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    r.transportOk = true;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    r.body = std::move(sink.body);
    r.retryAfterSeconds = sink.retryAfter;
  } else if (sink.overflow) {
    r.error = "the answer is larger than " + std::to_string(HttpClient::kMaxBody) + " bytes";
  } else {
    r.error = curl_easy_strerror(code);
  }
  if (headers) curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return r;
}

}  // namespace

HttpResponse HttpClient::Get(const std::string& url, double timeoutSeconds) {
  return Perform(url, nullptr, "", timeoutSeconds);
}

HttpResponse HttpClient::Post(const std::string& url, const std::string& body, const std::string& contentType,
                              double timeoutSeconds) {
  return Perform(url, &body, contentType, timeoutSeconds);
}

}  // namespace db
