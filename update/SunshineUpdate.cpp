#include "update/SunshineUpdate.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/UDMMain.h"
#include "store/DataTable.h"
#include "store/Schemas.h"
#include "update/HttpGet.h"
#include "update/UpdateMark.h"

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

namespace {

void MergeMonths(DataTable& months, std::int32_t locationId, const MonthSunRates& rates) {
    if (months.FindKey({FieldValue(std::int64_t{locationId})})) {
        months.Edit();
    } else {
        months.Append();
        months.FieldByName("location_id").SetAsInteger(locationId);
    }
    // 0 is "no figure" in the answer, as for the annual value: such a month is stored empty.
    for (size_t m = 0; m < rates.size(); ++m) {
        if (rates[m] > 0)
            months.FieldByName(kMonthColumns[m]).SetAsFloat(rates[m]);
        else
            months.FieldByName(kMonthColumns[m]).Clear();
    }
    months.Post();
}

}  // namespace

std::int64_t MergeSunshineChanges(DataTable& sunshine, DataTable* months,
                                  const std::vector<SunshineChange>& changes, std::int64_t mark) {
    Field avgtime = sunshine.FieldByName("avgtime");
    Field city = sunshine.FieldByName("city");
    Field locationId = sunshine.FieldByName("location_id");
    Field parentId = sunshine.FieldByName("parent_id");
    if (months && !months->Active()) months = nullptr;

    ControlsSuspended suspended(sunshine);
    std::optional<ControlsSuspended> monthsSuspended;
    if (months) monthsSuspended.emplace(*months);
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
        if (months && change.monthSunRate)
            MergeMonths(*months, change.locationId, *change.monthSunRate);
    }
    if (months)
        DataTable::ApplyUpdates({&sunshine, months});
    else
        sunshine.ApplyUpdates();
    if (monthsSuspended) monthsSuspended->Resume();
    suspended.Resume();
    return mark;
}

std::optional<std::int64_t> RunSunshineUpdate(TDMMain& main, DataTable& sunshine,
                                              DataTable* months) {
    const std::int64_t mark = ReadUpdateMark(main);
    HttpAnswer answer = HttpGet(SunshineUpdateAddress(main.WebHost, mark), kMaxSunshineAnswerBytes);
    if (answer.status != 200) return std::nullopt;
    const std::vector<SunshineChange> changes = ParseSunshineAnswer(answer.body);
    answer = {};  // a large body need not live through the merge
    const std::int64_t newMark = MergeSunshineChanges(sunshine, months, changes, mark);
    StoreUpdateMark(main, newMark);
    return newMark;
}
