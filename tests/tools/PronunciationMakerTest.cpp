#include "tools/contentbuilder/PronunciationMaker.h"

#include <gtest/gtest.h>

#include "core/ZelError.h"

namespace {

TEST(PronunciationMaker, EspeakPhonemesBecomeTheRecognisersPhones) {
    // espeak-ng's US English phonemes of each word (as "-x --sep=_" writes them) and the phones
    // the recogniser's own dictionary gives the word (stress marks dropped, r-coloured vowels
    // split, blanks between words).
    const struct {
        const char* espeak;
        const char* phones;
    } cases[] = {
        {"'E_k_s_r_'eI", "EH K S R EY"},                  // xray (x-ray)
        {"k_'E_s_l_3", "K EH S L ER"},                    // kessler
        {"dZ_'a_g_w_A@", "JH AE G W AA R"},               // jaguar
        {"h_aI_'i:_n_@", "HH AY IY N AH"},                // hyena
        {"'E_S_@_l_,0_n", "EH SH AH L AA N"},             // echelon
        {"j_'a_N_k_i:", "Y AE NG K IY"},                  // yankee
        {"tS_'3:_tS", "CH ER CH"},                        // church
        {"v_'I_Z_@_n", "V IH ZH AH N"},                   // vision
        {"T_'V_r_oU", "TH AH R OW"},                      // thorough
        {"'OI_l", "OY L"},                                // oil
        {"p_'aU_3", "P AW ER"},                           // power
        {"h_'I_t D_@2 d_'3:_t", "HH IH T DH AH D ER T"},  // hit the dirt
        {"'O:_l j_'u:_n_I_t_s", "AO L Y UW N IH T S"},    // all units
    };
    for (const auto& c : cases)
        EXPECT_EQ(PronunciationMaker::PhonesOf(c.espeak), c.phones) << c.espeak;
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

}  // namespace
