// Who besides the user can write into a folder: the one rule behind the save layer's links and
// the folder check. Write for all users always counts; group write counts unless the group is
// the user's private one (their own primary group, of their own name, listing no member but
// them), as the default umask 002 of several systems leaves a user's folders.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace spirelo {

struct AccountEntry {
    std::string name;
    gid_t group = 0;   // primary group
};
struct GroupEntry {
    std::string name;
    std::vector<std::string> members;
};

// The account database, as far as the rule reads it: the user's own entry and one group.
// Each returns 0, or the errno of the look-up (ENOENT: no such entry; ETIMEDOUT: no answer).
class AccountBook {
public:
    virtual ~AccountBook() = default;
    virtual int user(uid_t uid, AccountEntry& out) = 0;
    virtual int group(gid_t gid, GroupEntry& out) = 0;
};

// The system's database through getpwuid_r/getgrgid_r, one look-up at a time; a look-up that
// has not answered within a few seconds counts as failed, and so does every later one while it
// still hangs (a directory service that went away).
AccountBook& SystemAccounts();

// Whether someone besides the user and root can write where these bits of a folder of that
// group allow: "" when not, else why ("other users can write to it (mode 0777)", with the cause
// of a failed look-up). The owner is the caller's to judge.
std::string OthersCanWrite(mode_t mode, gid_t group, uid_t user, AccountBook& book);

// Octal text of the permission bits ("0775").
std::string ModeText(mode_t mode);

}  // namespace spirelo
