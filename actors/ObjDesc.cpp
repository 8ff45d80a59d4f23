/*
 * Supplies what object descriptions share: deriving the file name, bounding numbers read from a
 * file, fetching sounds and giving a default placement at an anchor. The constructor reads just
 * the arrival sound; derived classes can read their own entries through ReadCount and TakeSound.
 */
#include "actors/ObjDesc.h"

#include <cctype>
#include <climits>
#include <cmath>

#include "actors/ActorContext.h"
#include "core/PathName.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "sound/SoundManager.h"
#include "world/ZelAnchor.h"

std::string DescriptionFileName(const std::string& name) {
    PathName file(name);
    for (char& c : file)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    file.SetExtension("ROF");
    return file;
}

int32_t TruncToInt32(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // The range is tested before the cast, since converting an out-of-range double is undefined:
    // 3e9 becomes INT32_MAX, while -2.7 passes through and becomes -2.
    if (value <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    if (value >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

ObjDesc::ObjDesc(const fwini& ini, ActorContext& game) {
    std::string arrive;
    ini.GetString("Sounds", "Arrive", arrive, "");
    // Several characters of one description may arrive at once.
    sounds_[0] = TakeSound(game, arrive, 4);
}

Sound* ObjDesc::TakeSound(ActorContext& game, const std::string& name, int instances) {
    return SoundManager::GetSound(game.GetSoundManager(), name, instances);
}

ObjDesc::~ObjDesc() = default;

void ObjDesc::Draw(Renderer& /*renderer*/, const Matrix& /*placement*/, int /*flags*/) {}

Matrix ObjDesc::GetPlacement(const ZelAnchor& anchor) const {
    return anchor.GetMatrix();
}

int ObjDesc::ReadCount(const fwini& ini, const std::string& section, const std::string& key,
                       int def) {
    const int count = ini.GetInt(section, key, def);
    // The default passes the same checks: 4097 throws, -3 becomes 0.
    if (count > kMaxCount) {
        throw ZelError("Bad description ([" + section + "] " + key + " " + std::to_string(count) +
                       " above " + std::to_string(kMaxCount) + ")");
    }
    return count < 0 ? 0 : count;
}
