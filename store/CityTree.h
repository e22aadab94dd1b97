#pragma once

#include <cstdint>
#include <map>
#include <vector>

// The city tree of the sunshine and locations tables: each row names its parent by parent_id,
// and the top-level rows name the root marker instead of a row.
inline constexpr std::int64_t kCityTreeRoot = -1;

// Every id whose chain of parents comes back to it (parentOf maps an id to its parent; a parent
// that is no key ends the chain), in ascending order; empty for a sound tree. Runs in linear time
// and walks without recursion, so a long chain or a loop costs no stack.
std::vector<std::int64_t> ParentCycleMembers(const std::map<std::int64_t, std::int64_t>& parentOf);
