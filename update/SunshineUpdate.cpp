#include "update/SunshineUpdate.h"

#include <algorithm>
#include <utility>

#include "app/UDMMain.h"
#include "update/HttpGet.h"
#include "update/UpdateMark.h"
#include "store/DataTable.h"

namespace {

// Suspends a table's display updates for its lifetime; Resume ends the suspension early on the
// path where a failure to redraw should reach the caller.
class ControlsSuspended {
public:
    explicit ControlsSuspended(DataTable& table) : m_table(&table) { table.DisableControls(); }
    ~ControlsSuspended() {
        try {
            Resume();
        } catch (...) {
            // Already unwinding from the merge's own error, which is the one to report.
        }
    }
    ControlsSuspended(const ControlsSuspended&) = delete;
    ControlsSuspended& operator=(const ControlsSuspended&) = delete;

    void Resume() {
        if (!m_table) return;
        DataTable* table = std::exchange(m_table, nullptr);
        table->EnableControls();
    }

private:
    DataTable* m_table;
};

}  // namespace

std::string SunshineUpdateAddress(const std::string& host, std::int64_t mark) {
    return "http://" + host + "/forum/sunratexml.php?ud=" + std::to_string(mark);
}

std::int64_t MergeSunshineChanges(DataTable& sunshine, const std::vector<SunshineChange>& changes,
                                  std::int64_t mark) {
    Field avgtime = sunshine.FieldByName("avgtime");
    Field city = sunshine.FieldByName("city");
    Field locationId = sunshine.FieldByName("location_id");
    Field parentId = sunshine.FieldByName("parent_id");

    ControlsSuspended suspended(sunshine);
    std::vector<FieldValue> key(1);
    for (const SunshineChange& change : changes) {
        mark = std::max(mark, change.sunRateTime);
        key.front() = FieldValue(std::int64_t{change.locationId});
        if (sunshine.FindKey(key)) {
            sunshine.Edit();
            avgtime.SetAsFloat(change.yearSunRate);
        } else {
            sunshine.Append();
            avgtime.SetAsFloat(change.yearSunRate);
            city.SetAsString(change.locationName);
            locationId.SetAsInteger(change.locationId);
            parentId.SetAsInteger(change.parentId);
        }
        sunshine.Post();
    }
    sunshine.ApplyUpdates();
    suspended.Resume();
    return mark;
}

std::optional<std::int64_t> RunSunshineUpdate(TDMMain& main, DataTable& sunshine) {
    const std::int64_t mark = ReadUpdateMark(main);
    HttpAnswer answer =
        HttpGet(SunshineUpdateAddress(main.WebHost, mark), kMaxSunshineAnswerBytes);
    if (answer.status != 200) return std::nullopt;
    const std::vector<SunshineChange> changes = ParseSunshineAnswer(answer.body);
    answer = {};  // a large body need not live through the merge
    const std::int64_t newMark = MergeSunshineChanges(sunshine, changes, mark);
    StoreUpdateMark(main, newMark);
    return newMark;
}
