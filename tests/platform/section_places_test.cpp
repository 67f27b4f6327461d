// The user's own folders for the live-data sections: taken from the account, only when their
// path is fit, and the one in the home made only when a section is to be made there.
#include "platform/section_places.h"
#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace spirelo;

TEST(SectionPlaces, TheHomeFolderIsMadeOnlyToMakeASectionAndOnlyInAFitHome) {
    test::ScratchFolder scratch("spirelo-places");
    ASSERT_TRUE(scratch.made());
    const uid_t user = ::geteuid();
    // A login session's runtime folder comes first where there is one; the home is what is tried here.
    const std::string run = "/run/user/" + std::to_string(user) + "/";
    const bool session = fs::exists(run);
    const auto withoutRun = [&](std::vector<std::string> f) {
        if (session && !f.empty() && f.front() == run) f.erase(f.begin());
        return f;
    };
    const std::string home = scratch / "home";
    ASSERT_TRUE(fs::create_directory(home));
    ::chmod(home.c_str(), 0700);
    const std::string cache = home + "/.cache/spirelo/";

    EXPECT_EQ(withoutRun(SectionFoldersOf(user, home, false)), std::vector<std::string>{}) << "looking makes nothing";
    EXPECT_FALSE(fs::exists(home + "/.cache"));
    EXPECT_EQ(withoutRun(SectionFoldersOf(user, home, true)), std::vector<std::string>{cache});
    struct stat st{};
    ASSERT_EQ(::stat(cache.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(withoutRun(SectionFoldersOf(user, home + "/", false)), std::vector<std::string>{cache});

    // A home open to others is no place of the user's own: nothing made in it.
    const std::string open = scratch / "open";
    ASSERT_TRUE(fs::create_directory(open));
    ::chmod(open.c_str(), 0777);
    EXPECT_EQ(withoutRun(SectionFoldersOf(user, open, true)), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(open + "/.cache"));
    // Nor one where a link stands for the folder.
    const std::string linked = scratch / "linked";
    ASSERT_TRUE(fs::create_directories(linked + "/.cache"));
    ::chmod(linked.c_str(), 0700);
    fs::create_directory_symlink(scratch / "elsewhere", linked + "/.cache/spirelo");
    ASSERT_TRUE(fs::create_directory(scratch / "elsewhere"));
    EXPECT_EQ(withoutRun(SectionFoldersOf(user, linked, true)), std::vector<std::string>{});
    // No home at all, or a relative one.
    EXPECT_EQ(withoutRun(SectionFoldersOf(user, "", true)), std::vector<std::string>{});
    EXPECT_EQ(withoutRun(SectionFoldersOf(user, "home", true)), std::vector<std::string>{});
}

// The login's runtime folder of the uid, when it is there and is the user's own, comes first.
TEST(SectionPlaces, TheLoginsRuntimeFolderComesFirstWhenItIsTheUsersOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "making a runtime folder for another uid needs root";
    const uid_t user = 4000000 + static_cast<uid_t>(::getpid() % 100000);
    const std::string run = "/run/user/" + std::to_string(user);
    test::ScratchFolder scratch("spirelo-places");
    ASSERT_TRUE(scratch.made());
    const std::string home = scratch / "home";
    ASSERT_TRUE(fs::create_directory(home));
    ASSERT_TRUE(fs::create_directories(home + "/.cache/spirelo"));
    for (const std::string& f : {home, home + "/.cache", home + "/.cache/spirelo"}) ASSERT_EQ(::chown(f.c_str(), user, user), 0);
    ::chmod(scratch.path().c_str(), 0755);
    EXPECT_EQ(SectionFoldersOf(user, home, false), std::vector<std::string>{home + "/.cache/spirelo/"});
    ASSERT_TRUE(fs::create_directories(run));
    ::chmod(run.c_str(), 0700);
    EXPECT_EQ(SectionFoldersOf(user, home, false), std::vector<std::string>{home + "/.cache/spirelo/"}) << "root's, not the user's";
    ASSERT_EQ(::chown(run.c_str(), user, user), 0);
    EXPECT_EQ(SectionFoldersOf(user, home, false), (std::vector<std::string>{run + "/", home + "/.cache/spirelo/"}));
    fs::remove_all(run);
}
