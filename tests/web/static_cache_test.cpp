// The static file cache on its own: versions, bounds and concurrent use.
#include "web/static_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

// Marks the plain text so a test can tell which version a gzip form belongs to.
std::string FakePacked(std::string_view plain) {
    return "<" + std::string(plain) + ">";
}

std::filesystem::path NewRoot() {
    static std::atomic<int32_t> count{0};
    const auto root = std::filesystem::temp_directory_path() /
                      ("vantrel_cache_" + std::to_string(getpid()) + "_" + std::to_string(++count));
    std::filesystem::create_directories(root / "html");
    return root;
}

// A cache over root/html, with a file beside that folder that must never be served.
class StaticCacheTest : public ::testing::Test {
  protected:
    ~StaticCacheTest() override { std::filesystem::remove_all(root_); }

    // Written beside the file and renamed over it, as files are replaced.
    void Replace(const std::string& name, const std::string& content) {
        const auto temporary = folder_ / (name + ".tmp");
        std::ofstream(temporary, std::ios::binary) << content;
        std::filesystem::rename(temporary, folder_ / name);
    }

    std::shared_ptr<const CachedFile> Find(const std::string& path, bool pack) {
        bool noFile = false;
        return cache_.Find(path.c_str(), pack, noFile);
    }

    const std::filesystem::path root_ = NewRoot();
    const std::filesystem::path folder_ = root_ / "html";
    StaticFiles files_{folder_.string() + "/"};
    std::atomic<int32_t> packs_{0};
    CStaticCache cache_{files_, [this](std::string_view plain, std::string& packed) {
                            ++packs_;
                            packed = FakePacked(plain);
                        }};
};

TEST_F(StaticCacheTest, KeepsTheRecentFilesWithinItsBound) {
    constexpr int32_t kFiles = 20;  // 20 x 256 KiB, twice as packed: beyond the bound
    const std::string content(256 * 1024, 'x');
    std::vector<std::shared_ptr<const CachedFile>> first;
    for (int32_t i = 0; i < kFiles; ++i) {
        Replace("f" + std::to_string(i) + ".js", content);
        first.push_back(Find("/f" + std::to_string(i) + ".js?v=1", true));
        ASSERT_NE(first.back(), nullptr);
        EXPECT_EQ(first.back()->packed, FakePacked(content));
        EXPECT_LE(cache_.HeldBytes(), kStaticCacheBytes);
    }
    EXPECT_GT(cache_.HeldBytes(), kStaticCacheBytes / 2);
    EXPECT_EQ(packs_.load(), kFiles);
    // The newest is still held (the query does not matter), the oldest was dropped and is read
    // again.
    EXPECT_EQ(Find("/f" + std::to_string(kFiles - 1) + ".js", true), first.back());
    EXPECT_EQ(packs_.load(), kFiles);
    const auto reread = Find("/f0.js", true);
    ASSERT_NE(reread, nullptr);
    EXPECT_NE(reread, first.front());
    EXPECT_EQ(reread->plain, content);
    EXPECT_EQ(packs_.load(), kFiles + 1);
}

TEST_F(StaticCacheTest, HoldsOnlyWhatItMayServe) {
    Replace("large.js", std::string(kStaticCacheFileMax + 1, 'l'));
    Replace("empty.js", "");
    Replace("plain.txt", "text");
    std::filesystem::create_directories(folder_ / "sub");
    std::ofstream(root_ / "outside.txt") << "outside";
    std::filesystem::create_symlink("../outside.txt", folder_ / "link.txt");
    struct Case {
        const char* path;
        bool noFile;  // names no regular file: nothing else need look
    };
    const Case cases[] = {
        {"/large.js", false},       {"/empty.js", false}, {"/link.txt", false},
        {"/missing.js", true},      {"/sub", true},       {"/../outside.txt", true},
        {"/sub/../plain.txt", true}};
    for (const Case& c : cases) {
        bool noFile = !c.noFile;
        EXPECT_EQ(cache_.Find(c.path, false, noFile), nullptr) << c.path;
        EXPECT_EQ(noFile, c.noFile) << c.path;
    }

    // Packed only when asked: a later request that wants the gzip form reads it again.
    const auto text = Find("/plain.txt", false);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->packed.empty());
    EXPECT_EQ(Find("/plain.txt", false), text);
    const auto packed = Find("/plain.txt?f=.js", true);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->packed, FakePacked("text"));
    EXPECT_EQ(Find("/plain.txt", false), packed);
}

TEST_F(StaticCacheTest, ConcurrentReadersSeeWholeVersionsWhileFilesAreReplaced) {
    constexpr int32_t kVersions = 60;
    constexpr int32_t kReaders = 4;
    // Each version has its own length, so even a coarse file clock tells them apart.
    auto version = [](int32_t i) {
        return std::string(static_cast<size_t>(1500 + i), static_cast<char>('A' + i % 26));
    };
    Replace("app.js", version(0));
    Replace("still.css", "unchanged");
    std::atomic<bool> writing{true};
    std::atomic<int32_t> faults{0};
    std::vector<std::thread> readers;
    for (int32_t r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            do {
                // Null is allowed: the file changed while it was read, and the caller then
                // reads it without the cache.
                const auto file = Find("/app.js", true);
                const auto index =
                    file == nullptr ? 0 : static_cast<int32_t>(file->plain.size()) - 1500;
                const bool whole = file == nullptr || (file->plain == version(index) &&
                                                       file->packed == FakePacked(file->plain));
                const auto other = Find("/still.css", false);
                if (!whole || other == nullptr || other->plain != "unchanged")
                    ++faults;
            } while (writing);
        });
    }
    for (int32_t i = 1; i < kVersions; ++i)
        Replace("app.js", version(i));
    writing = false;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(faults.load(), 0);
    const auto last = Find("/app.js", true);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->plain, version(kVersions - 1));
}

}  // namespace
}  // namespace vantrel
