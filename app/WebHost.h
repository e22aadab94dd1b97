#pragma once

#include <string>
#include <string_view>

// Whether text names a web server and nothing else: a host name (letters, digits and '-' in
// dot-separated labels), an IPv4 address or a bracketed IPv6 address, with an optional ":port"
// (1 to 65535). Blanks, user parts ('@'), paths, queries, control bytes and anything else that
// would change where a request goes or what it asks for make it false.
bool IsWebHost(std::string_view text);

// The message shown at start-up when settings.Ini names a web host that is no web host; the
// program then uses defaultHost.
std::string BadWebHostMessage(std::string_view text, std::string_view defaultHost);
