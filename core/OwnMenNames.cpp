/*
 * Builds the list on the first call and hands every caller that same one.
 */
#include "core/OwnMenNames.h"

const std::vector<std::string>& OwnMenNames() {
    static const std::vector<std::string> names = {"men",       "squad",    "team",
                                                   "everybody", "everyone", "all units"};
    return names;
}
