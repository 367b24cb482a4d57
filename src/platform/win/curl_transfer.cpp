/*
 * Drives one libcurl easy handle inside a shared multi handle and collects its output in a byte
 * buffer that callers drain with Take. The constructor sets the shared options, and Start adds the
 * handle to the multi. PumpUntil then runs multi_perform and multi_poll on the caller's thread
 * until a condition holds, the transfer finishes, or the server has been silent longer than the
 * timeouts. OnWrite and OnHeader are libcurl callbacks that reach the object through the pointer
 * set as their data. They refresh the silence clock, fill the buffer or pause the transfer at
 * kHighWater, and set Started from the HTTP status or the FTP reply. The server's last response
 * text is kept per thread.
 */
#include "platform/win/curl_transfer.h"

#include <algorithm>
#include <cstring>
#include <utility>


namespace wenmoor::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Kept per thread because transfers are pumped on their callers' threads; Start clears it and the
// header callbacks replace it.
thread_local std::string last_response;

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = s[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// The redirect codes treated here as followed by libcurl; with one of them and a Location header,
// the response is not the final one.
bool IsFollowedRedirect(long code) {
  return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

}  // namespace

const std::string& LastInternetResponse() { return last_response; }
void SetLastInternetResponse(std::string text) { last_response = std::move(text); }

CurlTransfer::CurlTransfer(CURLM* multi, InternetService service, const InternetTimeouts& timeouts,
                           const InternetLogin& login, const std::string& agent)
    : multi_(multi), easy_(Curl().easy_init()), service_(service), timeouts_(timeouts) {
  // A failed easy_init gives a transfer that is already finished with CURLE_OUT_OF_MEMORY; Start
  // then refuses it, and the destructor skips cleanup.
  if (!easy_) {
    finished_ = true;
    result_ = CURLE_OUT_OF_MEMORY;
    return;
  }
  // CURLOPT_PRIVATE and the two data pointers carry this object's address to the static callbacks,
  // so the object must stay where it is; copying is deleted.
  Curl().easy_setopt(easy_, CURLOPT_PRIVATE, this);
  Curl().easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnWrite);
  Curl().easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  Curl().easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
  Curl().easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  Curl().easy_setopt(easy_, CURLOPT_BUFFERSIZE, kCurlBufferSize);
  Curl().easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  // Both timeouts are raised to at least 1 (ms here, seconds below), because zero selects
  // libcurl's default; a 500 ms receive timeout divides to 0 s and so becomes 1 s.
  Curl().easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<uint32_t>(timeouts.connect_ms, 1)));
  // The FTP server's replies are bounded by the receive timeout too.
  Curl().easy_setopt(easy_, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                   static_cast<long>(std::max<uint32_t>(timeouts.receive_ms / 1000, 1)));
  // Only the one scheme is allowed, and HTTP redirects may lead only to http, so neither a URL nor
  // a Location can switch the transfer to another protocol.
  Curl().easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, service == InternetService::Ftp ? "ftp" : "http");
  if (service == InternetService::Http) {
    Curl().easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(easy_, CURLOPT_MAXREDIRS, 10L);
    Curl().easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http");
    if (!agent.empty()) Curl().easy_setopt(easy_, CURLOPT_USERAGENT, agent.c_str());
  } else {
    // One CWD with the whole directory, as the library sends it.
    Curl().easy_setopt(easy_, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
  }
  if (!login.user.empty()) {
    Curl().easy_setopt(easy_, CURLOPT_USERNAME, login.user.c_str());
    Curl().easy_setopt(easy_, CURLOPT_PASSWORD, login.password.c_str());
  }
}

CurlTransfer::~CurlTransfer() {
  if (!easy_) return;
  // Removing the handle before cleanup detaches a running transfer from the shared multi handle,
  // which outlives it.
  if (in_multi_) Curl().multi_remove_handle(multi_, easy_);
  Curl().easy_cleanup(easy_);
}

bool CurlTransfer::Start() {
  if (!easy_ || in_multi_) return false;
  // A refused add is recorded through Finish, so Finished and Result still describe the failure to
  // the caller.
  if (Curl().multi_add_handle(multi_, easy_) != CURLM_OK) {
    Finish(CURLE_OUT_OF_MEMORY);
    return false;
  }
  in_multi_ = true;
  last_activity_ = Clock::now();
  // What another server said before must not be taken for this one's answer.
  SetLastInternetResponse({});
  return true;
}

void CurlTransfer::Finish(CURLcode code) {
  // Only the first outcome counts, so a later timeout or completion message cannot overwrite it.
  if (finished_) return;
  finished_ = true;
  result_ = code;
}

void CurlTransfer::PumpUntil(const std::function<bool()>& ready) {
  if (!in_multi_) return;
  // Only time spent waiting here counts as the server's silence; time the
  // caller spends between calls does not.
  last_activity_ = Clock::now();
  while (!finished_ && !ready()) {
    int running = 0;
    if (Curl().multi_perform(multi_, &running) != CURLM_OK) {
      Finish(CURLE_OUT_OF_MEMORY);
      break;
    }
    CollectMessages();
    // Checked again after messages are collected, so a transfer that has completed or satisfied
    // the caller does not go on to wait in multi_poll.
    if (finished_ || ready()) break;

    if (!heard_server_) {
      curl_off_t connect_us = 0;
      // A connect time above zero means a connection was made. Once this is true it is not asked
      // again, and the callbacks also set it.
      heard_server_ = Curl().easy_getinfo(easy_, CURLINFO_CONNECT_TIME_T, &connect_us) == CURLE_OK && connect_us > 0;
    }
    auto limit = std::chrono::milliseconds(timeouts_.receive_ms);
    // Example: with receive 30000 ms and connect 10000 ms, 40 s of silence are allowed before the
    // server is reached, and 30 s after.
    if (!heard_server_) limit += std::chrono::milliseconds(timeouts_.connect_ms);
    const auto waited = Clock::now() - last_activity_;
    if (waited >= limit) {
      Finish(CURLE_OPERATION_TIMEDOUT);
      break;
    }
    // The wait is the time left, at most one second and at least 1 ms. For example, 2500 ms left
    // waits 1000 ms, and 0.4 ms left truncates to 0 and waits 1 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - waited).count();
    Curl().multi_poll(multi_, nullptr, 0, static_cast<int>(std::clamp<long long>(left, 1, 1000)), nullptr);
  }
}

void CurlTransfer::CollectMessages() {
  int left = 0;
  // Reads every queued message; messages for other easy handles in the same multi are read here
  // too but are not acted on.
  while (CURLMsg* msg = Curl().multi_info_read(multi_, &left)) {
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy_) Finish(msg->data.result);
  }
}

size_t CurlTransfer::Take(void* out, size_t size) {
  const size_t n = std::min(size, Buffered());
  if (n == 0) return 0;
  std::memcpy(out, buffer_.data() + head_, n);
  head_ += n;
  // Once everything has been taken, the read offset returns to zero; otherwise OnWrite moves the
  // unread rest to the front before appending.
  if (head_ == buffer_.size()) {
    buffer_.clear();  // keeps its capacity: no allocation per block
    head_ = 0;
  }
  return n;
}

void CurlTransfer::Resume() {
  if (!paused_ || finished_) return;
  paused_ = false;
  // May call OnWrite at once with the data held back while paused.
  if (Curl().easy_pause(easy_, CURLPAUSE_CONT) != CURLE_OK) Finish(CURLE_RECV_ERROR);
}

size_t CurlTransfer::OnWrite(char* data, size_t size, size_t count, void* self_ptr) {
  auto* self = static_cast<CurlTransfer*>(self_ptr);
  const size_t n = size * count;
  self->last_activity_ = Clock::now();
  self->heard_server_ = true;
  self->started_ = true;  // data before headers cannot happen; data means begun
  // At kHighWater the delivery is refused with a pause, and Resume asks libcurl to hand it over
  // again. A delivery that arrives below the mark is appended whole, so the buffer can exceed the
  // mark by up to one delivery.
  if (self->Buffered() >= kHighWater) {
    self->paused_ = true;
    return CURL_WRITEFUNC_PAUSE;  // libcurl keeps this delivery for later
  }
  if (self->head_ > 0) {  // move the unread rest to the front before growing
    self->buffer_.erase(self->buffer_.begin(), self->buffer_.begin() + static_cast<std::ptrdiff_t>(self->head_));
    self->head_ = 0;
  }
  self->buffer_.insert(self->buffer_.end(), data, data + n);
  return n;
}

size_t CurlTransfer::OnHeader(char* data, size_t size, size_t count, void* self_ptr) {
  auto* self = static_cast<CurlTransfer*>(self_ptr);
  const size_t n = size * count;
  self->last_activity_ = Clock::now();
  self->heard_server_ = true;
  const std::string_view line(data, n);
  if (self->service_ == InternetService::Http) self->OnHttpHeaderLine(line);
  else self->OnFtpLine(line);
  return n;
}

void CurlTransfer::OnHttpHeaderLine(std::string_view raw) {
  const std::string_view line = WithoutLineEnd(raw);
  // Each status line begins a new response (interim, redirect or final), so the Location flag from
  // the previous response is cleared.
  if (StartsWithNoCase(line, "HTTP/")) {
    SetLastInternetResponse(std::string(line));
    saw_location_ = false;
    return;
  }
  if (StartsWithNoCase(line, "Location:")) {
    saw_location_ = true;
    return;
  }
  // Other header lines are ignored; only the blank line that ends a header block decides.
  if (!line.empty()) return;
  // The end of one response's headers: the last response unless it is an
  // interim one (1xx) or a redirect that libcurl is about to follow.
  long code = 0;
  Curl().easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
  // Example: 100 Continue leaves the transfer not started, and a 302 with Location is skipped
  // because libcurl follows it; a 200, or a 302 without Location, marks the final response.
  if (code >= 200 && !(saw_location_ && IsFollowedRedirect(code))) started_ = true;
}

void CurlTransfer::OnFtpLine(std::string_view line) {
  // Feed returns a reply only once it is complete, which may take several lines; replies 125 and
  // 150 are taken as the start of the file's data.
  std::optional<FtpReply> reply = ftp_replies_.Feed(line);
  if (!reply) return;
  if (reply->code == 125 || reply->code == 150) started_ = true;
  SetLastInternetResponse(std::move(reply->text));
}

}  // namespace wenmoor::platform
