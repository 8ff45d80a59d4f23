#pragma once
// Writes the speech grammar of voice orders: its source "VoiceOrders.txt" (the rosters' call
// signs in their exact case, the missions' squad and location names, "me", the names of the
// player's own men, and phrases for every annotation the AI's voice-order translator reads,
// with the rules that put them together into orders), and that source compiled to the JSGF
// grammar "VoiceOrders.gram" that the preference SpeechGrammar names; and beside it
// "VoiceOrders.dict", the pronunciations of its words that the recogniser's dictionary lacks.
#include <set>
#include <string>
#include <vector>

#include "tools/contentbuilder/ContentWriter.h"

class GrammarWriter : public ContentWriter {
public:
    static constexpr const char* kSource = "VoiceOrders.txt";
    static constexpr const char* kGrammar = "VoiceOrders.gram";
    static constexpr const char* kPronunciations = "VoiceOrders.dict";

    // The names an order can speak of, each once, in the order first found.
    struct Names {
        std::vector<std::string> callSigns;
        std::vector<std::string> squads;
        std::vector<std::string> locations;
    };

    void Write(const std::filesystem::path& data, RunFolder& out) override;

    // From the shipped rosters and missions under data/ and the generated test mission.
    static Names NamesOf(const std::filesystem::path& data);
    // The grammar source for those names.
    static std::string Source(const Names& names);
    // The words of a source's phrases, lower case.
    static std::set<std::string> WordsOf(const std::string& source);
};
