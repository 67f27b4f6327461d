// An account database of the test's own: entries by id, a look-up error by id, and a count of
// what was looked up.
#pragma once

#include "common/write_access.h"

#include <cerrno>
#include <map>

namespace spirelo::test {

class FakeAccounts : public AccountBook {
public:
    std::map<uid_t, AccountEntry> users;
    std::map<gid_t, GroupEntry> groups;
    std::map<uid_t, int> userErrors;
    std::map<gid_t, int> groupErrors;
    int lookUps = 0;

    int user(uid_t uid, AccountEntry& out) override {
        ++lookUps;
        if (auto e = userErrors.find(uid); e != userErrors.end()) return e->second;
        auto it = users.find(uid);
        if (it == users.end()) return ENOENT;
        out = it->second;
        return 0;
    }
    int group(gid_t gid, GroupEntry& out) override {
        ++lookUps;
        if (auto e = groupErrors.find(gid); e != groupErrors.end()) return e->second;
        auto it = groups.find(gid);
        if (it == groups.end()) return ENOENT;
        out = it->second;
        return 0;
    }
};

}  // namespace spirelo::test
