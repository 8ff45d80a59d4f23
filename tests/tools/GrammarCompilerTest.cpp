/*
 * Checks the way from phrase and rule lines to JSGF text, first with the compiler alone and then
 * with the grammar built from the shipped data. The compiler tests push small inline sources
 * through one helper and compare the JSGF, or the message of the SourceError thrown. The
 * shipped-grammar tests let GrammarWriter collect names from the data folder and write a source,
 * compile that source, then search the JSGF for tokens or ask the matcher which word sequences it
 * takes whole. The tests share no state, so they run in any order.
 */
#include "tools/contentbuilder/GrammarCompiler.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/OwnMenNames.h"
#include "platform/speech/WholePhrase.h"
#include "tools/contentbuilder/GrammarWriter.h"

namespace {

// The file name g.txt comes back as the prefix of the expected fault messages and the grammar name
// g in the expected JSGF header, so changing either means changing those texts too.
std::string Compile(const std::string& source) {
    return GrammarCompiler::Compile(SourceFile::Split(source, "g.txt"), "g");
}

}  // namespace

// The whole output is compared, so order and spacing are fixed as well: annotations in the order
// of their first phrase, then the rules. The rule receivers uses coma_separator one line before
// its phrase, so a name may be used ahead of the line that defines it.
TEST(GrammarCompiler, PhrasesBecomeAnnotatedTokensAndRulesKeepTheirShape) {
    const std::string jsgf = Compile(
        "phrase character_id \"Dana Kessler\"\n"
        "phrase character_id Bravo\n"
        "phrase character_id Bravo\n"  // once is enough
        "phrase stance_command \"hit the dirt\"\n"
        "rule receivers = character_id ( coma_separator character_id ) *\n"
        "phrase coma_separator and\n"
        "rule order = receivers [ stance_command ]\n"
        "public order\n");
    EXPECT_EQ(jsgf,
              "#JSGF V1.0;\ngrammar g;\n\n"
              "<character_id> = Dana_Kessler:character_id\n    | Bravo:character_id;\n"
              "<stance_command> = hit_the_dirt:stance_command;\n"
              "<coma_separator> = and:coma_separator;\n\n"
              "<receivers> = <character_id> ( <coma_separator> <character_id> ) *;\n"
              "public <order> = <receivers> [ <stance_command> ];\n");
}

// A group gathers phrases that make another kind of order than the rest of their annotation;
// each token keeps its annotation.
TEST(GrammarCompiler, PhrasesOfAGroupAreNamedByTheGroup) {
    // Rules see the group as a name of its own. That lets the order rule demand a room after "go
    // to" and none after "find cover", although both tokens end in moveto_command.
    const std::string jsgf = Compile(
        "phrase moveto_command \"go to\"\n"
        "phrase moveto_command \"find cover\" as cover_move\n"
        "phrase room_id hall\n"
        "rule order = moveto_command room_id | cover_move\n"
        "public order\n");
    EXPECT_NE(jsgf.find("<moveto_command> = go_to:moveto_command;\n"
                        "<cover_move> = find_cover:moveto_command;\n"),
              std::string::npos)
        << jsgf;
    EXPECT_NE(jsgf.find("public <order> = <moveto_command> <room_id> | <cover_move>;"),
              std::string::npos)
        << jsgf;
}

// Each source is wrong in one way. The missing public rule is the one case expected without a file
// and line, since no single line is to blame for it.
TEST(GrammarCompiler, FaultsNameTheirLine) {
    const struct {
        const char* source;
        // A piece of the message, not all of it; the wording after the piece may change without
        // breaking the case.
        const char* message;
    } cases[] = {
        {"phrase character_id \"Sgt. Hawk\"\n", "g.txt:1: the phrase \"Sgt. Hawk\" has a word"},
        {"phrase Character x\n", "g.txt:1: 'Character' is not an annotation name"},
        {"phrase a x\nrule r = b\npublic r\n", "g.txt:2: 'b' is neither an annotation"},
        {"phrase a x\nrule r = a ( a\npublic r\n", "g.txt:2: '(' is not closed"},
        {"phrase a x\nrule r = a | \npublic r\n", "g.txt:2: the expansion ends"},
        {"phrase a x\nrule r = + a\npublic r\n", "g.txt:2: '+' repeats nothing"},
        {"phrase a x\nrule a = a\npublic a\n", "g.txt:2: the rule 'a' has the name of an"},
        {"phrase a x\nrule r = a\nrule r = a\npublic r\n",
         "g.txt:3: the rule 'r' is defined twice"},
        {"phrase a x\nrule r = a\npublic s\n", "g.txt:3: 's' is not a rule"},
        {"phrase a x\nrule r = a\npublic r\npublic r\n", "g.txt:4: a second public rule"},
        {"phrase a x\nrule r = a\n", "the grammar has no public rule"},
        {"word a x\n", "g.txt:1: 'word': a line is a phrase, a rule or public"},
        {"phrase a x in b\n", "g.txt:1: expected 'as' but found 'in'"},
        {"phrase a x as\n", "g.txt:1: 'phrase' needs a group name after 'as'"},
        {"phrase a x as B\n", "g.txt:1: 'B' is not a group name"},
    };
    for (const auto& c : cases) {
        try {
            Compile(c.source);
            // Reached only when Compile returns normally. ADD_FAILURE records the miss without
            // leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.source;
        } catch (const SourceError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// The shipped grammar: every annotation the translator reads has phrases, the names come from
// the rosters and missions in their exact case, and the player's own men are the translator's.
TEST(GrammarWriter, TheShippedGrammarHoldsTheContentsNamesAndEveryAnnotation) {
    const GrammarWriter::Names names = GrammarWriter::NamesOf(ZEL_SOURCE_DIR "/data");
    // These names are samples, so adding soldiers or rooms to the data does not break the test,
    // while renaming one of these does.
    for (const char* callSign : {"Dana Kessler", "Hawk", "Alpha", "Bravo", "Xray"})
        EXPECT_NE(std::find(names.callSigns.begin(), names.callSigns.end(), callSign),
                  names.callSigns.end())
            << callSign;
    EXPECT_NE(std::find(names.squads.begin(), names.squads.end(), "Alpha"), names.squads.end());
    EXPECT_NE(std::find(names.locations.begin(), names.locations.end(), "core"),
              names.locations.end());

    const std::string jsgf =
        GrammarCompiler::Compile(SourceFile::Split(GrammarWriter::Source(names), "v"), "v");
    // A token is the phrase with underscores, a colon and its annotation. One word may stand under
    // several annotations: Bravo is wanted here as speaker_id and, in the orders below, as
    // character_id.
    for (const char* token :
         {"Dana_Kessler:character_id", "Bravo:speaker_id", "all_units:receiver_id",
          "Alpha:squad_id", "core:room_id", "me:indirect_id", "to_squad:receiver_squad",
          "to_team:receiver_team", "hit_the_dirt:stance_command", "find_cover:moveto_command",
          "wedge:formation_command", "recharge:repair_command", "crate:object_thing",
          "seek_and_destroy:seekdestroy_goal", "save_yourself:selfpreserve_goal"})
        EXPECT_NE(jsgf.find(token), std::string::npos) << token;
    // The names come from OwnMenNames itself, so a name added there without a matching receiver_id
    // phrase in the grammar fails here.
    for (const std::string& men : OwnMenNames()) {
        std::string token = men;
        std::replace(token.begin(), token.end(), ' ', '_');
        EXPECT_NE(jsgf.find(token + ":receiver_id"), std::string::npos) << men;
    }
    // The search text includes the brackets and the equals sign, so a mere use inside a rule does
    // not count, nor does a longer name with the same ending.
    for (const char* annotation :
         {"character_id",      "receiver_id",     "indirect_id",    "squad_id",
          "speaker_id",        "receiver_squad",  "receiver_team",  "moveto_command",
          "jumpto_command",    "turnto_command",  "shoot_command",  "repair_command",
          "weapon_command",    "drop_command",    "pick_command",   "activate_command",
          "use_command",       "operate_command", "stance_command", "formation_command",
          "captured_command",  "rescued_command", "defend_goal",    "attack_goal",
          "seekdestroy_goal",  "infiltrate_goal", "escort_goal",    "delay_goal",
          "capture_goal",      "getitem_goal",    "destroy_goal",   "escape_goal",
          "selfpreserve_goal", "enterarea_goal",  "reset_goal",     "room_id",
          "object_thing",      "coma_separator",  "colon_separator"})
        EXPECT_NE(jsgf.find("<" + std::string(annotation) + "> ="), std::string::npos)
            << annotation;
}

// The shipped grammar takes whole orders only: an order cut off before its target, a receiver
// alone, or a third receiver is no phrase of it.
TEST(GrammarWriter, TheShippedGrammarRefusesIncompleteOrders) {
    const std::string jsgf = GrammarCompiler::Compile(
        SourceFile::Split(GrammarWriter::Source(GrammarWriter::NamesOf(ZEL_SOURCE_DIR "/data")),
                          "v"),
        "v");
    // The cases mostly come in pairs that differ by one part. find_cover is whole without a room
    // and refused with one, go_to the other way round, which shows the phrase group at work in the
    // shipped rules.
    const struct {
        // Tokens exactly as the compiler writes them, annotation included, separated by single
        // blanks.
        const char* words;
        bool whole;
    } cases[] = {
        {"Bravo:character_id hit_the_dirt:stance_command", true},
        {"Xray:character_id go_to:moveto_command north:room_id", true},
        {"Xray:character_id go_to:moveto_command", false},
        {"everybody:receiver_id move_to:moveto_command", false},
        {"Bravo:character_id find_cover:moveto_command", true},
        {"Bravo:character_id find_cover:moveto_command hall:room_id", false},
        {"Raven:character_id and:coma_separator Mako:character_id go_to:moveto_command "
         "hall:room_id",
         true},
        {"Raven:character_id and:coma_separator Mako:character_id go_to:moveto_command", false},
        {"Hawk:speaker_id to_all_teams:receiver_team defend:defend_goal core:room_id", true},
        {"Hawk:speaker_id defend:defend_goal core:room_id", false},
        {"Wolf:character_id shoot:shoot_command", false},
        {"Cobra:character_id as_you_were:reset_goal", true},
        {"Falcon:character_id over:colon_separator", false},
        {"Bravo:character_id", false},
        {"Wolf:character_id and:coma_separator Xray:character_id and:coma_separator "
         "Bravo:character_id crawl:stance_command",
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::JsgfTakesWholePhrase(jsgf, c.words), c.whole) << c.words;
}
