#pragma once
// A locked table from an integer id to a text. The AI's goal, task, message and command tables are
// the single source of its kind numbers and names; others hold display names and responses.
//
// Texts are never removed before the table dies, so a pointer returned by GetName stays valid as
// long as the table lives.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class NameTable {
public:
    // Stores the text under the id; an id already present keeps its first text.
    void Insert(int32_t id, std::string text);
    // The text of the id, or null when the id has no entry.
    const std::string* GetName(int32_t id) const;
    // The smallest non-zero id whose text equals the given text exactly, or 0.
    int32_t GetId(const std::string& text) const;
    int Size() const;

private:
    mutable std::mutex m_lock;
    std::map<int32_t, std::unique_ptr<const std::string>> m_names;
};

// Fillers of the four kind tables; each inserts every entry of its table.
void CreateGoalStrings(NameTable& table);
void CreateTaskStrings(NameTable& table);
void CreateMessageStrings(NameTable& table);
void CreateCommandStrings(NameTable& table);

// Fillers of the four display-name tables that voice orders describe themselves with.
void FillGoalDisplayNames(NameTable& table);
void FillTaskDisplayNames(NameTable& table);
void FillCommandDisplayNames(NameTable& table);
void FillFormationDisplayNames(NameTable& table);

// The text GetName returned, or "" for none.
inline const char* NameOr(const std::string* name) {
    return name != nullptr ? name->c_str() : "";
}
