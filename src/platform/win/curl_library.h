// libcurl, loaded when the first Internet session opens rather than when
// the program starts. Most runs of a setup program download nothing, and
// the library with the thirty-odd libraries it needs in turn costs every
// start of a program about 5 ms to map and link.
//
// The platform layer calls libcurl only through Curl(), and only after
// CurlLoaded() said yes (InternetSession::Open asks). A machine without the
// library fails to open a session (ERROR_INTERNET_INTERNAL_ERROR) instead of
// failing to start every program.
#pragma once

#include <curl/curl.h>

namespace wenmoor::platform {

struct CurlLibrary {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_pause) easy_pause;
  decltype(&::curl_easy_header) easy_header;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

// Loads the library once (thread-safe); false when it or one of its
// functions is missing.
bool CurlLoaded();
// The loaded library's functions; only after CurlLoaded() returned true.
const CurlLibrary& Curl();

}  // namespace wenmoor::platform
