#include "tools/contentbuilder/PronunciationMaker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/ZelError.h"
#include "platform/speech/PronouncingDictionary.h"

namespace fs = std::filesystem;

namespace {

TEST(PronunciationMaker, EspeakPhonemesBecomeTheRecognisersPhones) {
    // espeak-ng's phonemes of each word (as "-x --sep=_" writes them) and the phones the
    // recogniser's own dictionary gives the word (stress marks dropped, r-coloured vowels split,
    // blanks between words); a British speaker drops the "r" after a vowel, rounds "lot" and
    // opens the vowel of "trap".
    using PronunciationMaker::Accent;
    const struct {
        const char* espeak;
        Accent accent;
        const char* phones;
    } cases[] = {
        {"'E_k_s_r_'eI", Accent::American, "EH K S R EY"},                  // xray (x-ray)
        {"k_'E_s_l_3", Accent::American, "K EH S L ER"},                    // kessler
        {"dZ_'a_g_w_A@", Accent::American, "JH AE G W AA R"},               // jaguar
        {"h_aI_'i:_n_@", Accent::American, "HH AY IY N AH"},                // hyena
        {"'E_S_@_l_,0_n", Accent::American, "EH SH AH L AA N"},             // echelon
        {"j_'a_N_k_i:", Accent::American, "Y AE NG K IY"},                  // yankee
        {"tS_'3:_tS", Accent::American, "CH ER CH"},                        // church
        {"v_'I_Z_@_n", Accent::American, "V IH ZH AH N"},                   // vision
        {"T_'V_r_oU", Accent::American, "TH AH R OW"},                      // thorough
        {"'OI_l", Accent::American, "OY L"},                                // oil
        {"p_'aU_3", Accent::American, "P AW ER"},                           // power
        {"h_'I_t D_@2 d_'3:_t", Accent::American, "HH IH T DH AH D ER T"},  // hit the dirt
        {"'O:_l j_'u:_n_I_t_s", Accent::American, "AO L Y UW N IH T S"},    // all units
        {"'A@_m_3_r_i", Accent::American, "AA R M ER IY"},                  // armory
        {"'eI_t_r_i@_m", Accent::American, "EY T R IY AH M"},               // atrium
        {"r_I2_;_'a_k_t_3", Accent::American, "R IH AE K T ER"},            // reactor
        {"'A@_m_@_r_i", Accent::British, "AA M AH R IY"},                   // armory
        {"k_'o@", Accent::British, "K AO"},                                 // core
        {"s_k_w_'0_d", Accent::British, "S K W AO D"},                      // squad
        {"dZ_'E_n_3_r_,eI_t_3", Accent::British, "JH EH N AH R EY T AH"},   // generator
        {"f_'aI@", Accent::British, "F AY AH"},                             // fire
        {"dZ_'a_k_@L", Accent::British, "JH AA K AH L"},                    // jackal
    };
    for (const auto& c : cases)
        EXPECT_EQ(PronunciationMaker::PhonesOf(c.espeak, c.accent), c.phones) << c.espeak;
}

TEST(PronunciationMaker, APhonemeWithoutPhonesIsAnErrorNamingIt) {
    try {
        PronunciationMaker::PhonesOf("'E_k_Q_s");
        FAIL() << "no error";
    } catch (const ZelError& error) {
        EXPECT_NE(std::string(error.what()).find("\"Q\""), std::string::npos) << error.what();
    }
}

TEST(PronunciationMaker, XrayIsSaidAsTheDictionarySaysXDashRay) {
    EXPECT_EQ(PronunciationMaker::PhonesOf(PronunciationMaker::EspeakPhonemes("Xray")),
              "EH K S R EY");
    // What reaches espeak-ng is text to say, never an option.
    EXPECT_EQ(PronunciationMaker::PhonesOf(PronunciationMaker::EspeakPhonemes("-v")), "V IY");
}

TEST(PronunciationMaker, EveryWordIsWrittenWithTheReadingsTheDictionaryLacks) {
    // "mamba": the dictionary says the vowel of "father" as the British reading does, the US
    // reading that of "man"; "xray": no entry, so its first reading is the word itself; "go":
    // both readings are the dictionary's, so nothing is written.
    const fs::path dict = fs::temp_directory_path() / "pronunciation-maker-test.dict";
    {
        std::ofstream out(dict);
        out << "go G OW\nmamba M AA M B AH\n";
    }
    platform::PronouncingDictionary known;
    ASSERT_TRUE(known.Load(dict.string(), {"go", "mamba", "xray"}));
    fs::remove(dict);
    EXPECT_EQ(PronunciationMaker::Pronunciations({"go", "mamba", "xray"}, known),
              "mamba(2) M AE M B AH\nxray EH K S R EY\n");
}

}  // namespace
