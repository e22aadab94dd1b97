#include "sizing/CityWeather.h"

#include "app/AppError.h"
#include "sizing/SizingCalculation.h"

CityWeather::CityWeather(std::string archivePath) : m_path(std::move(archivePath)) {}

void CityWeather::Attach(SizingEntries& entries, std::int64_t locationId) {
    entries.dailyRecord.reset();
    entries.noRecordReason.clear();
    if (!m_opened) {
        m_opened = true;
        try {
            m_archive.emplace(m_path);
        } catch (const AppError&) {
            m_failure = "程序的逐日辐照数据文件缺失或已损坏";
        }
    }
    if (!m_archive) {
        entries.noRecordReason = m_failure;
        return;
    }
    if (!m_lastRecord || m_lastCity != locationId) {
        try {
            m_lastRecord = m_archive->RecordOf(locationId);
        } catch (const AppError&) {
            m_lastRecord.reset();
            entries.noRecordReason = "程序的逐日辐照数据文件缺失或已损坏";
            return;
        }
        m_lastCity = locationId;
    }
    entries.dailyRecord = m_lastRecord;
}
