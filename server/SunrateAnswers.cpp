#include "server/SunrateAnswers.h"

#include <cstdio>

#include "app/AppError.h"

namespace {

std::string EntityTag(const std::string& body) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const unsigned char c : body) hash = (hash ^ c) * 1099511628211ull;
    char text[24];
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

struct SunrateAnswers::Snapshot {
    Snapshot(const std::string& path, SunrateFileIdentity id) : identity(id), reader(path) {}
    SunrateFileIdentity identity;
    SunrateReader reader;  // used under m_building only
};

SunrateAnswers::SunrateAnswers(std::string path, std::size_t cacheBytes,
                               std::function<void(std::string_view)> log)
    : m_path(std::move(path)), m_cacheBytes(cacheBytes), m_log(std::move(log)) {}

SunrateAnswers::~SunrateAnswers() = default;

std::shared_ptr<SunrateAnswers::Snapshot> SunrateAnswers::CurrentSnapshot() {
    const std::optional<SunrateFileIdentity> identity = IdentifySunrateFile(m_path);
    {
        std::lock_guard lock(m_mutex);
        if (m_snapshot && (!identity || m_snapshot->identity == *identity)) return m_snapshot;
        if (m_snapshot && identity == m_refused) return m_snapshot;
    }
    if (!identity) throw AppError("数据库文件 '" + m_path + "' 不存在。");
    std::shared_ptr<Snapshot> opened;
    try {
        opened = std::make_shared<Snapshot>(m_path, *identity);
    } catch (const AppError& e) {
        std::lock_guard lock(m_mutex);
        if (!m_snapshot) throw;
        if (m_refused != identity) {
            m_refused = identity;
            m_log(std::string("无法打开替换后的数据库，继续提供原来的数据：") + e.what());
        }
        return m_snapshot;
    }
    std::lock_guard lock(m_mutex);
    if (!m_snapshot || !(m_snapshot->identity == *identity)) {
        m_snapshot = opened;
        m_refused.reset();
        m_cache.clear();
        m_recent.clear();
        m_cachedBytes = 0;
    }
    return m_snapshot;
}

std::shared_ptr<const SunrateAnswer> SunrateAnswers::Cached(const Snapshot& snapshot,
                                                            std::int64_t mark) {
    std::lock_guard lock(m_mutex);
    if (m_snapshot.get() != &snapshot) return nullptr;
    const auto it = m_cache.find(mark);
    if (it == m_cache.end()) return nullptr;
    m_recent.splice(m_recent.begin(), m_recent, it->second.second);
    return it->second.first;
}

void SunrateAnswers::Keep(const std::shared_ptr<Snapshot>& snapshot, std::int64_t mark,
                          std::shared_ptr<const SunrateAnswer> answer) {
    const std::size_t bytes = answer->body.size();
    std::lock_guard lock(m_mutex);
    if (m_snapshot != snapshot || bytes > m_cacheBytes || m_cache.count(mark)) return;
    while (m_cachedBytes + bytes > m_cacheBytes && !m_recent.empty()) {
        const auto oldest = m_cache.find(m_recent.back());
        m_cachedBytes -= oldest->second.first->body.size();
        m_cache.erase(oldest);
        m_recent.pop_back();
    }
    m_recent.push_front(mark);
    m_cache.emplace(mark, std::make_pair(std::move(answer), m_recent.begin()));
    m_cachedBytes += bytes;
}

std::shared_ptr<const SunrateAnswer> SunrateAnswers::After(std::int64_t mark) {
    const std::shared_ptr<Snapshot> snapshot = CurrentSnapshot();
    auto answer = Cached(*snapshot, mark);
    if (!answer) {
        std::lock_guard building(m_building);
        answer = Cached(*snapshot, mark);  // made while this one waited
        if (!answer) {
            answer = Make(*snapshot, mark);
            Keep(snapshot, mark, answer);
        }
    }
    if (!answer->refusal.empty()) throw AppError(answer->refusal);
    return answer;
}

std::shared_ptr<const SunrateAnswer> SunrateAnswers::Make(Snapshot& snapshot, std::int64_t mark) {
    auto answer = std::make_shared<SunrateAnswer>();
    answer->body = SunshineAnswerText(
        snapshot.reader.ChangesAfter(mark, [this](const std::string& line) { m_log(line); }));
    if (answer->body.size() > kMaxSunshineAnswerBytes) {
        answer->refusal = "给更新标记 " + std::to_string(mark) + " 的回答有 " +
                          std::to_string(answer->body.size() >> 20) +
                          " MiB，超过了程序能接受的上限；请减少数据库中的城市。";
        answer->body.clear();
        answer->body.shrink_to_fit();
    }
    answer->tag = EntityTag(answer->body);
    return answer;
}

std::size_t SunrateAnswers::CachedBytes() const {
    std::lock_guard lock(m_mutex);
    return m_cachedBytes;
}
