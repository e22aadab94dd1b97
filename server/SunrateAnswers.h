#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "server/SunrateDatabase.h"

// One answer of the server: the body and its entity tag.
struct SunrateAnswer {
    std::string body;
    std::string tag;
    std::string refusal;  // why there is no answer for the mark (kept, so not made again)
};

// The answers of the served database file, each made from one snapshot: the file as it was
// opened. Before each answer the file's identity is looked up (one stat); a replaced or changed
// file is opened anew and its answers made from it, while a file that cannot be opened (gone,
// being replaced, not a coefficient database) leaves the last good snapshot in service. The
// answers made are kept up to `cacheBytes` in all, the least recently used dropped first.
// Safe from several threads at once.
class SunrateAnswers {
public:
    SunrateAnswers(std::string path, std::size_t cacheBytes,
                   std::function<void(std::string_view)> log);
    ~SunrateAnswers();
    SunrateAnswers(const SunrateAnswers&) = delete;
    SunrateAnswers& operator=(const SunrateAnswers&) = delete;

    // The answer for the cities changed after `mark`. An AppError when no snapshot can be read
    // or the answer would be larger than the program accepts.
    std::shared_ptr<const SunrateAnswer> After(std::int64_t mark);

    // The bytes of the answers kept now.
    std::size_t CachedBytes() const;

private:
    struct Snapshot;
    std::shared_ptr<Snapshot> CurrentSnapshot();
    std::shared_ptr<const SunrateAnswer> Make(Snapshot& snapshot, std::int64_t mark);
    std::shared_ptr<const SunrateAnswer> Cached(const Snapshot& snapshot, std::int64_t mark);
    void Keep(const std::shared_ptr<Snapshot>& snapshot, std::int64_t mark,
              std::shared_ptr<const SunrateAnswer> answer);

    std::string m_path;
    std::size_t m_cacheBytes;
    std::function<void(std::string_view)> m_log;

    mutable std::mutex m_mutex;  // the snapshot and the cache
    std::shared_ptr<Snapshot> m_snapshot;
    std::optional<SunrateFileIdentity> m_refused;  // a file that could not be opened
    using Key = std::int64_t;
    std::list<Key> m_recent;  // most recent first
    std::map<Key, std::pair<std::shared_ptr<const SunrateAnswer>, std::list<Key>::iterator>>
        m_cache;
    std::size_t m_cachedBytes = 0;

    std::mutex m_building;  // one answer is made at a time; the others wait and find it kept
};
