/*
 * Checks how pronunciations from several files are merged, and how a token of words joined by
 * underscores gets its ways from theirs. Both tests write small dictionary files, load them with
 * the words they want, and delete them before the lookups, which therefore rest on what Load kept.
 */
#include "platform/speech/PronouncingDictionary.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using platform::PronouncingDictionary;

namespace {

fs::path WriteDictionary(const std::string& name, const std::string& text) {
    const fs::path path =
        fs::temp_directory_path() / (std::to_string(::getpid()) + "-" + name + ".dict");
    // The temporary stream closes at the end of this statement, so the text is written out before
    // a test loads the file.
    std::ofstream(path) << text;
    return path;
}

TEST(PronouncingDictionary, EveryWayOfSayingATokenComesFromBothFilesTheFirstFirst) {
    const fs::path model = WriteDictionary("model",
                                           "and AH N D\nand(2) AE N D\ngo G OW\n"
                                           "mamba M AA M B AH\nunasked AH N\n");
    // The model's way of saying mamba comes again as mamba(3), differing only in its spaces, and
    // must count as a duplicate.
    const fs::path own = WriteDictionary("own",
                                         "mamba(2) M AE M B AH\nmamba(3)  M AA  M B AH\n"
                                         "xray EH K S R EY\n");
    PronouncingDictionary dictionary;
    ASSERT_TRUE(dictionary.Load(model.string(), {"and", "go", "mamba", "xray"}));
    ASSERT_TRUE(dictionary.Load(own.string(), {"and", "go", "mamba", "xray"}));
    // A failed Load must leave the earlier words in place, as the cases below still look them up.
    EXPECT_FALSE(dictionary.Load("/nonexistent/words.dict", {"go"}));
    fs::remove(model);
    fs::remove(own);

    const struct {
        const char* token;
        std::vector<std::string> ways;
    } cases[] = {
        // An alternate of the own file follows the model's; one said alike is not added again.
        {"Mamba", {"M AA M B AH", "M AE M B AH"}},
        {"xray", {"EH K S R EY"}},
        // Every way of each word, the first ways first.
        {"go_and_go", {"G OW AH N D G OW", "G OW AE N D G OW"}},
        {"mamba_and",
         {"M AA M B AH AH N D", "M AE M B AH AH N D", "M AA M B AH AE N D", "M AE M B AH AE N D"}},
        // A word without a pronunciation leaves the token none.
        {"go_unasked", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dictionary.Pronunciations(c.token), c.ways) << c.token;
        EXPECT_EQ(dictionary.Pronounce(c.token), c.ways.empty() ? "" : c.ways.front()) << c.token;
    }
}

// Three ways for each of four words would make 3 * 3 * 3 * 3 = 81 combinations, so the limit must
// cut the list while keeping the first ways in front.
TEST(PronouncingDictionary, ALongTokenIsSaidInAtMostEightWays) {
    const fs::path model = WriteDictionary("long", "and AH N D\nand(2) AE N D\nand(3) N\n");
    PronouncingDictionary dictionary;
    ASSERT_TRUE(dictionary.Load(model.string(), {"and"}));
    fs::remove(model);
    const std::vector<std::string> ways = dictionary.Pronunciations("and_and_and_and");
    ASSERT_EQ(ways.size(), PronouncingDictionary::kMostWays);
    EXPECT_EQ(ways.front(), "AH N D AH N D AH N D AH N D");
}

}  // namespace
