#pragma once
// libcurl and libpsl are loaded when first needed, not when the program starts: libcurl brings
// about twenty-five libraries of its own (TLS, Kerberos, LDAP, SSH, IDN, ...), whose loading and
// relocation a process that never makes a request (most test processes, a first frame drawn from
// what is on disk) should not pay for. The net layer reaches them only through the tables below:
// `curlLibrary().curl_easy_init()`. The application starts the HTTP client's loop at launch,
// whose thread loads both before its first wait (HTTPTransferLoop.cpp), so its first request
// finds them ready.
#include <curl/curl.h>
#include <libpsl.h>

namespace yv {

// Every libcurl function the net layer calls.
#define YV_CURL_FUNCTIONS(X)    \
    X(curl_global_init)         \
    X(curl_easy_init)           \
    X(curl_easy_cleanup)        \
    X(curl_easy_reset)          \
    X(curl_easy_setopt)         \
    X(curl_easy_getinfo)        \
    X(curl_easy_strerror)       \
    X(curl_free)                \
    X(curl_slist_append)        \
    X(curl_slist_free_all)      \
    X(curl_mime_init)           \
    X(curl_mime_addpart)        \
    X(curl_mime_name)           \
    X(curl_mime_filename)       \
    X(curl_mime_type)           \
    X(curl_mime_data)           \
    X(curl_mime_filedata)       \
    X(curl_mime_free)           \
    X(curl_multi_init)          \
    X(curl_multi_setopt)        \
    X(curl_multi_add_handle)    \
    X(curl_multi_remove_handle) \
    X(curl_multi_socket_action) \
    X(curl_multi_info_read)     \
    X(curl_multi_timeout)       \
    X(curl_share_init)          \
    X(curl_share_setopt)        \
    X(curl_url)                 \
    X(curl_url_cleanup)         \
    X(curl_url_set)             \
    X(curl_url_get)

// Every libpsl function the net layer calls.
#define YV_PSL_FUNCTIONS(X) \
    X(psl_builtin)          \
    X(psl_latest)           \
    X(psl_is_public_suffix) \
    X(psl_registrable_domain)

struct CurlFunctions {
#define YV_NET_FUNCTION_MEMBER(name) decltype(&::name) name = nullptr;
    YV_CURL_FUNCTIONS(YV_NET_FUNCTION_MEMBER)
};

struct PslFunctions {
    YV_PSL_FUNCTIONS(YV_NET_FUNCTION_MEMBER)
#undef YV_NET_FUNCTION_MEMBER
};

// libcurl's functions, the library loaded (and curl_global_init run) on the first call; any
// thread, a call made while another thread loads it waits for that. When the library cannot be
// loaded the reason goes to stderr once and every entry still answers as a failing libcurl
// would: handles are null, codes are errors (CURLE_FAILED_INIT, ...), curl_easy_strerror says
// that libcurl could not be loaded. Requests then fail instead of the program stopping.
const CurlFunctions& curlLibrary();

// libpsl's functions, loaded on the first call. When it cannot be loaded there is no list:
// psl_builtin, psl_latest and psl_registrable_domain answer null, psl_is_public_suffix answers 0.
const PslFunctions& pslLibrary();

}  // namespace yv
