/*
 * Keeps weapons in insertion order and saves them as a count followed by fixed-size records.
 * Loading gathers the records in a separate vector and swaps it in at the end, so a read that
 * throws leaves the old weapons in place.
 */
#include "ai/frame/WeaponList.h"

#include "ai/frame/BinaryStream.h"

void NPCWeapon::Save(std::ostream& out) const {
    binio::WriteI32(out, m_iID);
    binio::WriteI32(out, m_iRange);
    binio::WriteI32(out, m_iAmmo);
}

void NPCWeapon::Load(std::istream& in) {
    m_iID = binio::ReadI32(in, "weapon id");
    m_iRange = binio::ReadI32(in, "weapon range");
    m_iAmmo = binio::ReadI32(in, "weapon ammunition");
}

void WeaponList::Add(std::unique_ptr<NPCWeapon> weapon) {
    // Null is dropped because Find and Save dereference each entry.
    if (weapon) {
        m_weapons.push_back(std::move(weapon));
    }
}

NPCWeapon* WeaponList::Find(int32_t id) const {
    for (const auto& weapon : m_weapons) {
        if (weapon->m_iID == id) {
            return weapon.get();
        }
    }
    return nullptr;
}

void WeaponList::Save(std::ostream& out) const {
    binio::WriteI32(out, static_cast<int32_t>(m_weapons.size()));
    for (const auto& weapon : m_weapons) {
        weapon->Save(out);
    }
}

void WeaponList::Load(std::istream& in) {
    std::vector<std::unique_ptr<NPCWeapon>> loaded;
    // 12 is the size of the three 32-bit values that NPCWeapon::Save writes.
    binio::ReadRecords<NPCWeapon>(in, "weapons", 12,
                                  [&](auto& weapon) { loaded.push_back(std::move(weapon)); });
    m_weapons.swap(loaded);
}
