#include "update/SunshineAnswer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <nlohmann/json.hpp>
#include <streambuf>

#include "app/AppError.h"
#include "update/TransferProgress.h"
#include "update/UpdateMark.h"

namespace {

using Json = nlohmann::json;

const char* const kUnusable = "更新服务器的回答无法使用：";
const char* const kNothingChanged = "没有做任何更改。";

std::string NumberText(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string ElementName(size_t index) { return "第 " + std::to_string(index + 1) + " 个元素"; }

[[noreturn]] void FailKey(size_t element, const char* key, const std::string& problem) {
    throw AppError(kUnusable + ElementName(element) + "的键 \"" + key + "\" " + problem + "。" +
                   kNothingChanged);
}

const char* const kSunRateRange = " 不在 0 到 24 之间";

// What the parser found wrong, without its own English wording.
[[noreturn]] void FailJson(const nlohmann::detail::exception& e) {
    std::string detail;
    if (const auto* parse = dynamic_cast<const Json::parse_error*>(&e))
        detail = "第 " + std::to_string(parse->byte) + " 个字节处无法解析";
    else if (e.id == 406)
        detail = "其中有一个数字超出了浮点数的范围";
    else
        detail = "无法解析";
    throw AppError("更新服务器的回答不是有效的 JSON：" + detail + "。" + kNothingChanged);
}

// A JSON value as the parser hands it over, one at a time: enough to tell its type and show it.
struct Scalar {
    enum class Kind { Null, Boolean, Integer, Unsigned, Float, String, Object, Array } kind;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double number = 0.0;
    bool boolean = false;

    bool IsNumber() const {
        return kind == Kind::Integer || kind == Kind::Unsigned || kind == Kind::Float;
    }
    double AsDouble() const {
        return kind == Kind::Float      ? number
               : kind == Kind::Unsigned ? static_cast<double>(unsignedInteger)
                                        : static_cast<double>(integer);
    }
    std::string Text() const {
        switch (kind) {
            case Kind::Boolean:
                return boolean ? "true" : "false";
            case Kind::Integer:
                return std::to_string(integer);
            case Kind::Unsigned:
                return std::to_string(unsignedInteger);
            default:
                return Json(number).dump();
        }
    }
    std::string Describe() const {
        switch (kind) {
            case Kind::Null:
                return "空值 null";
            case Kind::Object:
                return "对象";
            case Kind::Array:
                return "数组";
            case Kind::String:
                return "字符串";
            case Kind::Boolean:
                return "布尔值 " + Text();
            default:
                return "数字 " + Text();
        }
    }
};

// Reads the answer as the parser walks it, straight into the changes: memory follows the
// elements, never a tree of the whole document. Every check fails at the value it concerns.
class AnswerReader {
public:
    explicit AnswerReader(std::vector<SunshineChange>& changes) : m_changes(changes) {}

    // Every callback answers true: the parser goes on unless a check has thrown.
    bool null() { return Take({Scalar::Kind::Null}); }
    bool boolean(bool value) {
        Scalar scalar{Scalar::Kind::Boolean};
        scalar.boolean = value;
        return Take(scalar);
    }
    bool number_integer(std::int64_t value) {
        Scalar scalar{Scalar::Kind::Integer};
        scalar.integer = value;
        return Take(scalar);
    }
    bool number_unsigned(std::uint64_t value) {
        Scalar scalar{Scalar::Kind::Unsigned};
        scalar.unsignedInteger = value;
        return Take(scalar);
    }
    bool number_float(double value, const std::string&) {
        Scalar scalar{Scalar::Kind::Float};
        scalar.number = value;
        return Take(scalar);
    }
    bool string(std::string& value) {
        if (m_skipDepth == 0 && m_depth == 2 && m_key == kKeyLocationName) {
            m_changes.back().locationName = std::move(value);
            return true;
        }
        return Take({Scalar::Kind::String});
    }
    bool binary(Json::binary_t&) { return Take({Scalar::Kind::String}); }
    bool start_object(std::size_t) {
        if (m_skipDepth == 0 && m_depth == 1) {
            m_changes.emplace_back();
            m_hasLocationId = false;
        } else if (!Value({Scalar::Kind::Object})) {
            ++m_skipDepth;
        }
        ++m_depth;
        return true;
    }
    bool key(std::string& name) {
        if (m_skipDepth == 0) m_key = std::move(name);
        return true;
    }
    bool end_object() {
        --m_depth;
        if (m_skipDepth > 0) {
            --m_skipDepth;
        } else if (m_depth == 1) {
            FinishElement();
        }
        return true;
    }
    bool start_array(std::size_t) {
        if (m_depth == 0) {
            m_depth = 1;
            return true;
        }
        if (m_skipDepth == 0 && m_depth == 2 && m_key == kKeyMonthSunRate) {
            m_monthCount = 0;
            m_inMonths = true;
        } else if (!Value({Scalar::Kind::Array})) {
            ++m_skipDepth;
        }
        ++m_depth;
        return true;
    }
    bool end_array() {
        --m_depth;
        if (m_skipDepth > 0) {
            --m_skipDepth;
        } else if (m_inMonths && m_depth == 2) {
            m_inMonths = false;
            FinishMonths();
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        FailJson(e);
    }

private:
    size_t Index() const { return m_changes.size() - 1; }

    bool Take(const Scalar& value) {
        Value(value);
        return true;
    }

    // A value at its place: the whole answer, an element, a key's value or a monthly value.
    // Answers whether it was taken (false: the caller skips what it contains).
    bool Value(const Scalar& value) {
        if (m_skipDepth > 0) return false;
        if (m_depth == 0)
            throw AppError(kUnusable + std::string("它必须是一个 JSON 数组，而不是") +
                           value.Describe() + "。" + kNothingChanged);
        if (m_depth == 1)
            throw AppError(kUnusable + ElementName(m_changes.size()) +
                           "必须是一个 JSON 对象，而不是" + value.Describe() + "。" +
                           kNothingChanged);
        if (m_inMonths && m_depth == 3) {
            const std::string what = "的第 " + std::to_string(m_monthCount + 1) + " 个数值";
            const double rate = SunRate(value, kKeyMonthSunRate, what);
            if (m_monthCount < m_months.size()) m_months[m_monthCount] = rate;
            ++m_monthCount;
            return true;
        }
        if (m_depth != 2) return false;
        SunshineChange& change = m_changes.back();
        if (m_key == kKeyLocationId) {
            change.locationId = Int32(value, kKeyLocationId);
            m_hasLocationId = true;
            if (change.locationId <= 0)
                FailKey(Index(), kKeyLocationId,
                        "必须大于 0，而不是 " + value.Text() + "（-1 标记城市树的根）");
        } else if (m_key == kKeyParentId) {
            change.parentId = Int32(value, kKeyParentId);
        } else if (m_key == kKeyLocationName) {
            FailKey(Index(), kKeyLocationName, "必须是字符串，而不是" + value.Describe());
        } else if (m_key == kKeyYearSunRate) {
            change.yearSunRate = SunRate(value, kKeyYearSunRate, "");
        } else if (m_key == kKeySunRateTime) {
            change.sunRateTime = Integer(value, kKeySunRateTime, kFirstMarkTime, kLastMarkTime);
        } else if (m_key == kKeyMonthSunRate) {
            FailKey(Index(), kKeyMonthSunRate,
                    "必须是由 12 个数字组成的数组，而不是" + value.Describe());
        } else {
            return false;  // another key's value is ignored
        }
        return true;
    }

    // An integer within [low, high]. A number with a fraction or exponent (5.0, 5e0) is none.
    std::int64_t Integer(const Scalar& value, const char* key, std::int64_t low,
                         std::int64_t high) const {
        if (value.kind != Scalar::Kind::Integer && value.kind != Scalar::Kind::Unsigned)
            FailKey(Index(), key, "必须是整数，而不是" + value.Describe());
        const bool fits = value.kind == Scalar::Kind::Unsigned
                              ? value.unsignedInteger <= static_cast<std::uint64_t>(high)
                              : value.integer >= low && value.integer <= high;
        if (!fits)
            FailKey(Index(), key,
                    "超出范围：" + value.Text() + " 不在 " + std::to_string(low) + " 到 " +
                        std::to_string(high) + " 之间");
        return value.kind == Scalar::Kind::Unsigned
                   ? static_cast<std::int64_t>(value.unsignedInteger)
                   : value.integer;
    }

    std::int32_t Int32(const Scalar& value, const char* key) const {
        return static_cast<std::int32_t>(Integer(value, key,
                                                 std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
    }

    // A sunshine figure; `what` names it within the key ("" for the key itself).
    double SunRate(const Scalar& value, const char* key, const std::string& what) const {
        if (!value.IsNumber())
            FailKey(Index(), key, what + "必须是数字，而不是" + value.Describe());
        const double rate = value.AsDouble();
        if (!IsSunRate(rate))
            FailKey(Index(), key, what + "超出范围：" + value.Text() + kSunRateRange);
        return rate;
    }

    void FinishMonths() {
        if (m_monthCount != m_months.size())
            FailKey(Index(), kKeyMonthSunRate,
                    "必须有 12 个数值，而不是 " + std::to_string(m_monthCount) + " 个");
        m_changes.back().monthSunRate = m_months;
    }

    void FinishElement() {
        if (!m_hasLocationId)
            FailKey(Index(), kKeyLocationId, "缺失：每个城市都必须有大于 0 的编号");
    }

    std::vector<SunshineChange>& m_changes;
    int m_depth = 0;      // 1 inside the answer's array, 2 inside an element, 3 in its months
    int m_skipDepth = 0;  // > 0 inside a value that is ignored
    std::string m_key;
    bool m_hasLocationId = false;
    bool m_inMonths = false;
    MonthSunRates m_months{};
    size_t m_monthCount = 0;
};

// Hands the body to the parser in slices, reporting how far it has read and stopping where the
// user cancelled.
class ProgressBuffer : public std::streambuf {
public:
    ProgressBuffer(std::string_view body, TransferProgress* progress)
        : m_body(body), m_progress(progress) {}

protected:
    int_type underflow() override {
        if (m_next >= m_body.size()) return traits_type::eof();
        if (m_progress) {
            m_progress->StopIfCancelled();
            m_progress->Report(TransferProgress::Stage::Reading, m_next, m_body.size());
        }
        const size_t length = std::min(kSlice, m_body.size() - m_next);
        char* begin = const_cast<char*>(m_body.data() + m_next);
        setg(begin, begin, begin + length);
        m_next += length;
        return traits_type::to_int_type(*begin);
    }

private:
    static constexpr size_t kSlice = size_t{1} << 20;
    std::string_view m_body;
    TransferProgress* m_progress;
    size_t m_next = 0;
};

void AppendNumber(std::string& out, double value) { out += NumberText(value); }

}  // namespace

bool IsSunRate(double value) { return value >= kLowestSunRate && value <= kHighestSunRate; }

std::vector<SunshineChange> ParseSunshineAnswer(std::string_view body, TransferProgress* progress) {
    if (body.size() > kMaxSunshineAnswerBytes)
        throw AppError(kUnusable + std::string("它超过了 64 MiB 的上限。") + kNothingChanged);
    std::vector<SunshineChange> changes;
    AnswerReader reader(changes);
    ProgressBuffer buffer(body, progress);
    std::istream input(&buffer);
    Json::sax_parse(input, &reader);
    if (progress) progress->Report(TransferProgress::Stage::Reading, body.size(), body.size());
    return changes;
}

std::string SunshineAnswerText(const std::vector<SunshineChange>& changes) {
    std::string out = "[";
    out.reserve(changes.size() * 200 + 2);
    for (const SunshineChange& c : changes) {
        if (out.size() > 1) out += ",\n";
        out += "{\"";
        out += kKeyLocationId;
        out += "\":" + std::to_string(c.locationId) + ",\"" + kKeyParentId +
               "\":" + std::to_string(c.parentId) + ",\"" + kKeyLocationName + "\":";
        out += Json(c.locationName).dump(-1, ' ', false, Json::error_handler_t::replace);
        out += ",\"";
        out += kKeyYearSunRate;
        out += "\":";
        AppendNumber(out, c.yearSunRate);
        out += ",\"";
        out += kKeySunRateTime;
        out += "\":" + std::to_string(c.sunRateTime);
        if (c.monthSunRate) {
            out += ",\"";
            out += kKeyMonthSunRate;
            out += "\":[";
            for (size_t m = 0; m < c.monthSunRate->size(); ++m) {
                if (m) out += ',';
                AppendNumber(out, (*c.monthSunRate)[m]);
            }
            out += ']';
        }
        out += '}';
    }
    return out + "]";
}
