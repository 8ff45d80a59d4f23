#pragma once
// The names by which the player speaks of his own men as a whole ("men", "squad", ...): in a
// voice order they stand for the id 1. The AI's voice-order translator and the speech grammar
// that the content builder writes both take them from here, so that both agree.
#include <string>
#include <vector>

const std::vector<std::string>& OwnMenNames();
