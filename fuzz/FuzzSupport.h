#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/MessageBox.h"

// The input as text fields separated by line feeds, so that a seed reads like what it feeds:
// "30\n8\n5\n..." for the sizing entries. Missing fields are empty.
class FuzzFields {
public:
    FuzzFields(const std::uint8_t* data, std::size_t size) {
        std::string_view rest(reinterpret_cast<const char*>(data), size);
        for (;;) {
            const auto end = rest.find('\n');
            m_fields.emplace_back(rest.substr(0, end));
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
    }

    const std::string& operator[](std::size_t index) const {
        static const std::string empty;
        return index < m_fields.size() ? m_fields[index] : empty;
    }

private:
    std::vector<std::string> m_fields;
};

// Answers every message with its default button and keeps what was asked, as the user would see.
class RecordingMessages : public MessageBoxService {
public:
    MsgResult Show(const MessageRequest& request) override {
        shown.push_back(request.text);
        return DefaultAnswer(request);
    }
    std::vector<std::string> shown;
};

// A property the code promises that the input broke: reported like a crash, so libFuzzer keeps
// the input.
[[noreturn]] inline void FuzzFailure(const std::string& what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what.c_str());
    std::abort();
}
