/*
 * Tests CPackedAnswers, a cache of compressed answers keyed by file path with the query removed.
 * Find returns the held answer only when the plain bytes match exactly; Store replaces a file's
 * earlier answer and, when kPackedAnswerFiles files are held, pushes out the one stored longest
 * ago.
 */
#include "web/packed_answers.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

// The packed text is the plain text with "gz:" in front, so a test can tell which answer Find
// returned.
std::shared_ptr<const PackedAnswer> Answer(const std::string& plain) {
    return std::make_shared<const PackedAnswer>(PackedAnswer{plain, "gz:" + plain});
}

TEST(PackedAnswersTest, HeldAnswerIsFoundOnlyForTheSameFileAndTheSameBytes) {
    CPackedAnswers answers;
    EXPECT_EQ(answers.Find("/over_view.json", "abc"), nullptr);
    const auto held = Answer("abc");
    answers.Store("/over_view.json", held);
    struct Case {
        const char* path;
        const char* plain;
        bool found;
    };
    const Case cases[] = {
        {"/over_view.json", "abc", true},
        {"/over_view.json?x=1", "abc", true},  // the query names no other file
        {"/over_view.json", "abd", false},     // same length, other bytes
        {"/over_view.json", "ab", false},
        {"/over_view.json", "abcd", false},
        {"/trend.json", "abc", false},
        {"/over_view.jso", "abc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answers.Find(c.path, c.plain) == held, c.found) << c.path << " " << c.plain;
}

TEST(PackedAnswersTest, NewerAnswerReplacesTheFilesOldOneAndTheOldestFileGivesWay) {
    CPackedAnswers answers;
    // Both targets name the same file, so the second Store replaces the first and "one" is no
    // longer found.
    answers.Store("/a.json?id=1", Answer("one"));
    answers.Store("/a.json?id=2", Answer("two"));
    EXPECT_EQ(answers.Find("/a.json", "one"), nullptr);
    ASSERT_NE(answers.Find("/a.json", "two"), nullptr);
    EXPECT_EQ(answers.Find("/a.json", "two")->packed, "gz:two");

    for (size_t i = 1; i < kPackedAnswerFiles; ++i)
        answers.Store("/f" + std::to_string(i) + ".json", Answer("f"));
    // Full: one more file pushes out the one stored first.
    answers.Store("/a.json", Answer("two"));
    // "/a.json" was stored before "/f1.json", but it was stored again just now, so "/f1.json" is
    // the oldest when "/last.json" arrives and is the one pushed out.
    answers.Store("/last.json", Answer("last"));
    EXPECT_EQ(answers.Find("/f1.json", "f"), nullptr);
    EXPECT_NE(answers.Find("/f2.json", "f"), nullptr);
    EXPECT_NE(answers.Find("/a.json", "two"), nullptr);
    EXPECT_NE(answers.Find("/last.json", "last"), nullptr);
}

}  // namespace
}  // namespace vantrel
