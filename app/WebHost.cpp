#include "app/WebHost.h"

#include <arpa/inet.h>

#include <algorithm>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

bool IsLabelChar(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool IsPort(std::string_view s) {
    if (!IsAllDigits(s) || s.size() > 5) return false;
    const int port = std::stoi(std::string(s));
    return port >= 1 && port <= 65535;
}

bool IsIPv4(std::string_view s) {
    in_addr address;
    return inet_pton(AF_INET, std::string(s).c_str(), &address) == 1;
}

// Host names as DNS knows them (a fully qualified name may end in '.'); a name whose last label
// is all digits can only be an address.
bool IsHostName(std::string_view s) {
    if (s.size() > 1 && s.back() == '.') s.remove_suffix(1);
    if (s.empty() || s.size() > 253) return false;
    std::string_view last;
    for (std::string_view rest = s;;) {
        const auto dot = rest.find('.');
        const std::string_view label = rest.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            !std::all_of(label.begin(), label.end(), IsLabelChar))
            return false;
        last = label;
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    return !IsAllDigits(last) || IsIPv4(s);
}

bool IsBracketedIPv6(std::string_view s) {
    if (s.size() < 3 || s.front() != '[' || s.back() != ']') return false;
    in6_addr address;
    return inet_pton(AF_INET6, std::string(s.substr(1, s.size() - 2)).c_str(), &address) == 1;
}

}  // namespace

bool IsWebHost(std::string_view text) {
    // Only visible ASCII: a NUL would cut the text where the C library reads it.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7f; }))
        return false;
    // The port is what follows the last ':' after the host; an IPv6 address keeps its own
    // colons inside the brackets.
    std::string_view host = text;
    const auto close = text.rfind(']');
    const auto colon = text.rfind(':');
    if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
        if (!IsPort(text.substr(colon + 1))) return false;
        host = text.substr(0, colon);
    }
    if (!host.empty() && host.front() == '[') return IsBracketedIPv6(host);
    return IsHostName(host);
}

std::string BadWebHostMessage(std::string_view text, std::string_view defaultHost) {
    // Control bytes would cut or garble the message; they are shown as '?'.
    std::string shown(text);
    std::replace_if(
        shown.begin(), shown.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, '?');
    return "设置文件中[Web] Host的值“" + shown +
           "”不是有效的服务器地址：只能填写主机名或IP地址，可带“:端口”。程序改用默认服务器" +
           std::string(defaultHost) + "。";
}
