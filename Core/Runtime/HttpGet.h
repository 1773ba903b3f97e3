#pragma once
// HttpGet: fetches one http page and appends its body to out, with its own handling of
// redirects (301, 302, 303: one hop) and error texts; every step is logged in category "HTTP".
// Needs an installed HTTP client (Core/Runtime/HttpFetch.h).
//
// Results: 0 the page was read; 1 not an http URL, or access denied (401: no credentials are
// ever sent over plain http); 2 a redirect without a usable location, an error status
// (out = "*ERR:HTTPSTATUS:<status>\r\n") or a network error (out = "*ERR:<code>:<text>\r\n").

#include "Core/Text/Compat.h"

// verbose logs the progress lines; strip drops the text between '<' and '>' (tags may span
// the pieces the body arrives in).
int HttpGet(const char* url, CString& out, int verbose, int strip = 0);
