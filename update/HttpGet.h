#pragma once

#include <chrono>
#include <cstddef>
#include <string>

// Time-outs of the program's web requests: reaching the server, and the whole exchange.
inline constexpr std::chrono::seconds kHttpConnectTimeout{10};
inline constexpr std::chrono::seconds kHttpRequestTimeout{60};

struct HttpAnswer {
    long status = 0;
    std::string body;  // the bytes as received
};

// One plain HTTP GET of an "http://" address, through the user's proxy settings as curl reads
// them from the environment. Redirects are not followed: a 3xx is an answer like any other.
// A transport failure (no network, unknown host, refused or broken connection, time-out) is an
// AppError naming the address and what went wrong; so is a body longer than maxBodyBytes, of
// which no more than that is read.
HttpAnswer HttpGet(const std::string& url, std::size_t maxBodyBytes);
