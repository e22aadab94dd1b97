#pragma once

#include <chrono>
#include <cstddef>
#include <string>

class TransferProgress;

// Time-outs of the program's web requests: reaching the server, and a pause in the answer. A
// long answer that keeps coming may take as long as it needs: the user sees it come and may
// cancel it.
inline constexpr std::chrono::seconds kHttpConnectTimeout{10};
inline constexpr std::chrono::seconds kHttpStallTimeout{30};

struct HttpAnswer {
    long status = 0;
    std::string body;  // the bytes as received
};

// One plain HTTP GET of an "http://" address, through the user's proxy settings as curl reads
// them from the environment. Redirects are not followed: a 3xx is an answer like any other.
// A transport failure (no network, unknown host, refused or broken connection, time-out, an
// answer that is no HTTP) is an AppError naming the address and what went wrong in Chinese;
// so is a body longer than maxBodyBytes, of which no more than that is read. With a progress,
// the bytes received are reported as they come, and a cancel there ends the transfer with
// OperationCancelled.
HttpAnswer HttpGet(const std::string& url, std::size_t maxBodyBytes,
                   TransferProgress* progress = nullptr);

// Tests shorten the pause that counts as a time-out; zero restores kHttpStallTimeout.
void SetHttpStallTimeoutForTesting(std::chrono::seconds stall);
