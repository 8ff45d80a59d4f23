#pragma once
// Environment variables set (or, with a null value, removed) for the life of the object; each
// gets back the value it had before, or none.
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class ScopedEnv {
public:
    struct Setting {
        const char* name;
        const char* value;  // null: unset
    };

    ScopedEnv(std::initializer_list<Setting> settings) {
        for (const Setting& s : settings)
            Set(s.name, s.value);
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            Apply(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Changes a variable within the scope; it too gets its first value back at the end.
    void Set(const char* name, const char* value) {
        const char* before = std::getenv(name);
        saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
        Apply(name, value);
    }

private:
    static void Apply(const char* name, const char* value) {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace testsupport
