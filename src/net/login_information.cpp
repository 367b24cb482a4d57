/*
 * Holds the server, protocol, credentials and directory that a net install location uses, and
 * turns directory and host text into the forms a connection needs. Every setter except
 * SetDirectory calls Changed when the value really changes, and Changed closes the connection of
 * the linked location. Assign copies field by field through those setters. The free functions
 * build URL paths and object names from backslash directories, and split "host:port" text,
 * bracketed IPv6 included.
 */
#include "net/login_information.h"

#include "net/cmp_TNetInstallLocation.h"
#include "platform/rtl/sysutils.h"

namespace wenmoor {
namespace {

// 1..65535 from all-digit text; 0 otherwise.
uint16_t ParsePort(std::string_view s) {
  // Five digits fit a uint32_t without overflow; values 65536 to 99999 are refused by the range
  // check.
  if (s.empty() || s.size() > 5) return 0;
  uint32_t port = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  return port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
}

}  // namespace

void TCustomLoginInformation::Changed() {
  // With no location linked, nothing is closed.
  if (location_) location_->Disconnect();
}

void TCustomLoginInformation::SetAnonymous(bool v) {
  // An equal value returns early, so applying the same settings again, as Assign does, keeps the
  // open connection.
  if (v == anonymous_) return;
  anonymous_ = v;
  Changed();
}

// The directory is applied at every connect, so changing it needs no new
// connection.
void TCustomLoginInformation::SetDirectory(const std::string& v) { directory_ = v; }

void TCustomLoginInformation::SetHostname(const std::string& v) {
  if (v == hostname_) return;
  hostname_ = v;
  Changed();
}

void TCustomLoginInformation::SetPassword(const std::string& v) {
  if (v == password_) return;
  password_ = v;
  Changed();
}

void TCustomLoginInformation::SetProtocol(TInternetProtocol v) {
  if (v == protocol_) return;
  protocol_ = v;
  Changed();
}

void TCustomLoginInformation::SetUsername(const std::string& v) {
  if (v == username_) return;
  username_ = v;
  Changed();
}

bool TCustomLoginInformation::IsValid() const {
  const bool has_host = !IsBlank(hostname_);
  // Anonymous needs a non-blank host; otherwise a host, a username or a password is enough.
  if (anonymous_) return has_host;
  return has_host || !IsBlank(password_) || !IsBlank(username_);
}

void TCustomLoginInformation::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TCustomLoginInformation*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  SetAnonymous(other->anonymous_);
  SetDirectory(other->directory_);
  SetHostname(other->hostname_);
  SetPassword(other->password_);
  SetProtocol(other->protocol_);
  SetUsername(other->username_);
}

std::string ToURLPath(std::string_view directory) {
  // Example: blank gives "/", and "pub\setup" gives "pub/setup"; no leading slash is added to a
  // non-blank directory.
  if (IsBlank(directory)) return "/";
  std::string path(directory);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::string HttpObjectName(std::string_view directory, std::string_view remote_name) {
  if (IsBlank(directory)) return "/" + std::string(remote_name);
  std::string dir(directory);
  // Example: "pub\setup" with "Files.1" gives "pub/setup/Files.1"; a trailing "/" or "\" is kept
  // and then converted.
  if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return ToURLPath(dir) + std::string(remote_name);
}

NetServerAddress SplitHostPort(std::string_view hostname) {
  const std::string text = Trim(hostname);
  const std::string_view s(text);
  // "[::1]:8080" gives "::1" with port 8080, and "[::1]" gives "::1" with 0; other text after "]",
  // or a bad port, keeps the whole trimmed text with 0.
  if (!s.empty() && s.front() == '[') {
    const size_t close = s.find(']');
    if (close != std::string_view::npos) {
      const std::string_view rest = s.substr(close + 1);
      if (rest.empty()) return {std::string(s.substr(1, close - 1)), 0};
      if (rest.front() == ':') {
        if (uint16_t port = ParsePort(rest.substr(1))) return {std::string(s.substr(1, close - 1)), port};
      }
    }
    return {text, 0};
  }
  const size_t colon = s.rfind(':');
  // More than one colon without brackets: an IPv6 address without a port.
  if (colon == std::string_view::npos || s.find(':') != colon) return {text, 0};
  // Example: "host:21" gives "host" and 21; "host:0" and "host:x" stay whole with port 0.
  if (uint16_t port = ParsePort(s.substr(colon + 1))) return {std::string(s.substr(0, colon)), port};
  return {text, 0};
}

WENMOOR_REGISTER_CLASS(TCustomLoginInformation) {}

WENMOOR_REGISTER_CLASS(TLoginInformation) {
  c.Prop("Anonymous", &T::Anonymous, &T::SetAnonymous).Default(true);
  c.Prop("Directory", &T::Directory, &T::SetDirectory);
  c.Prop("Hostname", &T::Hostname, &T::SetHostname);
  c.Prop("Password", &T::Password, &T::SetPassword);
  c.Prop("Protocol", &T::Protocol, &T::SetProtocol).Default(ipHTTP);
  c.Prop("Username", &T::Username, &T::SetUsername);
}

}  // namespace wenmoor
