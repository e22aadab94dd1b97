#include "store/CityTree.h"

#include <algorithm>
#include <unordered_map>

std::vector<std::int64_t> ParentCycleMembers(const std::map<std::int64_t, std::int64_t>& parentOf) {
    enum class Seen : char { OnWalk, Done };
    std::unordered_map<std::int64_t, Seen> seen;
    seen.reserve(parentOf.size());
    std::vector<std::int64_t> members;
    std::vector<std::int64_t> walk;
    for (const auto& entry : parentOf) {
        walk.clear();
        std::int64_t id = entry.first;
        for (auto row = parentOf.find(id); row != parentOf.end(); row = parentOf.find(id)) {
            const auto [at, fresh] = seen.try_emplace(id, Seen::OnWalk);
            if (!fresh) {
                // Back at a row of this very walk: the rows from there on form a loop.
                if (at->second == Seen::OnWalk)
                    members.insert(members.end(), std::find(walk.begin(), walk.end(), id),
                                   walk.end());
                break;
            }
            walk.push_back(id);
            id = row->second;
        }
        for (const std::int64_t done : walk) seen[done] = Seen::Done;
    }
    std::sort(members.begin(), members.end());
    return members;
}
