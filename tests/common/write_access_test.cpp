#include "common/write_access.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/fake_accounts.h"

using namespace spirelo;
using spirelo::test::FakeAccounts;

// Group write is the user's own business only in their private group: their primary group, of
// their own name, with no other member. Anything else, and any look-up that fails, counts as
// others who can write.
TEST(WriteAccess, GroupWriteCountsUnlessTheGroupIsTheUsersPrivateOne) {
    constexpr uid_t vic = 1000, sam = 1001, ann = 1002, lost = 1003;
    FakeAccounts book;
    book.users[vic] = {"vic", 1000};
    book.users[sam] = {"sam", 100};   // "users" as primary group, shared with other accounts
    book.users[ann] = {"ann", 1002};
    book.groups[1000] = {"vic", {}};
    book.groups[100] = {"users", {}};
    book.groups[1002] = {"ann", {"ann", "eve"}};
    book.groups[2000] = {"show", {"vic", "eve"}};
    book.groups[1003] = {"lost", {}};
    book.userErrors[lost] = EIO;
    const struct {
        uid_t user;
        mode_t mode;
        gid_t group;
        int groupError;
        const char* problem;   // "" when only the user can write
    } cases[] = {
        {vic, 040755, 1000, 0, ""},
        {vic, 040775, 1000, 0, ""},                 // ~/.config under umask 002
        {vic, 042775, 1000, 0, ""},
        {vic, 040755, 2000, 0, ""},                 // another group, but without write
        {vic, 040777, 1000, 0, "other users can write to it (mode 0777)"},
        {vic, 041777, 1000, 0, "other users can write to it (mode 1777)"},
        {vic, 042775, 2000, 0, "the members of group show can write to it (mode 2775)"},
        {sam, 040775, 100, 0, "the members of group users can write to it (mode 0775)"},
        {ann, 040775, 1002, 0, "the members of group ann (eve) can write to it (mode 0775)"},
        {vic, 040775, 1000, EIO, "the members of group 1000 can write to it (mode 0775) (the group could not be read: Input/output error)"},
        {vic, 040775, 1000, ETIMEDOUT, "(the group could not be read: no answer)"},
        {vic, 040775, 1000, ENOENT, "(the group could not be read: no entry)"},
        {lost, 040775, 1003, 0, "the members of group 1003 can write to it (mode 0775) (the account of uid 1003 could not be read: Input/output error)"},
        {4242, 040775, 1000, 0, "(the account of uid 4242 could not be read: no entry)"},
    };
    for (const auto& c : cases) {
        book.groupErrors.clear();
        if (c.groupError) book.groupErrors[c.group] = c.groupError;
        book.lookUps = 0;
        const std::string problem = OthersCanWrite(c.mode, c.group, c.user, book);
        if (!*c.problem) EXPECT_EQ(problem, "") << c.user << " " << std::oct << c.mode;
        else EXPECT_NE(problem.find(c.problem), std::string::npos) << c.user << " " << std::oct << c.mode << ": " << problem;
        EXPECT_LE(book.lookUps, 2) << "only the user's own entry and the one group are read";
    }
}
