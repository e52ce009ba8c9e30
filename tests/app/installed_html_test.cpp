#include "app/installed_html.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

TEST(InstalledHtml, FoundBesideTheProgramsFolderOnlyWithItsIndex) {
    char folder[] = "/tmp/installed-html-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const fs::path prefix = folder;
    const fs::path program = prefix / "bin" / "vantreld";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/vantrel/html");

    EXPECT_EQ(InstalledHtmlFolder(program), "");  // the folder alone is not a browser app
    std::ofstream(prefix / "share/vantrel/html/index.html") << "<html></html>";
    EXPECT_EQ(InstalledHtmlFolder(program), (prefix / "share/vantrel/html").string());
    // A program in a build tree has no installation around it.
    EXPECT_EQ(InstalledHtmlFolder(prefix / "build/src/app/vantreld"), "");
    fs::remove_all(prefix);
}

}  // namespace
}  // namespace vantrel
