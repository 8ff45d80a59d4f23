// One record per mission objective, route and training task, read from the mission AI file.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct MissionData {
    static constexpr int kWordCount = 20;

    uint8_t m_ucObjectiveID = 0;
    uint8_t m_ucTeamID = 0;
    uint8_t m_ucKind = 0;

    // Words outside 0..19 read as 0 and are never written.
    int32_t GetWord(int index) const {
        return index >= 0 && index < kWordCount ? m_words[static_cast<size_t>(index)] : 0;
    }
    bool SetWord(int index, int32_t value) {
        if (index < 0 || index >= kWordCount) {
            return false;
        }
        m_words[static_cast<size_t>(index)] = value;
        return true;
    }

private:
    std::array<int32_t, kWordCount> m_words{};
};

class MissionDataList {
public:
    void Add(std::unique_ptr<MissionData> data) {
        if (data) {
            m_records.push_back(std::move(data));
        }
    }
    // First record whose objective id equals the low byte of the argument.
    MissionData* Find(int32_t objectiveID) const {
        const auto key = static_cast<uint8_t>(objectiveID & 0xff);
        for (const auto& record : m_records) {
            if (record->m_ucObjectiveID == key) {
                return record.get();
            }
        }
        return nullptr;
    }
    void Clear() { m_records.clear(); }
    size_t Size() const { return m_records.size(); }

    auto begin() const { return m_records.begin(); }
    auto end() const { return m_records.end(); }

private:
    std::vector<std::unique_ptr<MissionData>> m_records;
};
