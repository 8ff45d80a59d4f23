// The weapons of one NPC, in the order they were added.
#pragma once
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <vector>

// A plain record. Load must read the fields in the order Save writes them, as nothing in the data
// names them.
struct NPCWeapon {
    int32_t m_iID = 0;
    int32_t m_iRange = 0;
    int32_t m_iAmmo = 0;

    void Save(std::ostream& out) const;
    void Load(std::istream& in);
};

class WeaponList {
public:
    // Takes ownership. Equal ids are not rejected.
    void Add(std::unique_ptr<NPCWeapon> weapon);
    // Returns the first weapon added with this id, or null. The list keeps ownership, so the
    // pointer ends with Clear or Load.
    NPCWeapon* Find(int32_t id) const;
    void Clear() { m_weapons.clear(); }
    size_t Size() const { return m_weapons.size(); }

    auto begin() const { return m_weapons.begin(); }
    auto end() const { return m_weapons.end(); }

    void Save(std::ostream& out) const;
    void Load(std::istream& in);

private:
    std::vector<std::unique_ptr<NPCWeapon>> m_weapons;
};
