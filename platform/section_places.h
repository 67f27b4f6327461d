// The user's own folders for the live-data sections when both their names in the shared memory
// are taken: the login's runtime folder /run/user/<uid>, then <home>/.cache/spirelo/ with the
// home from the password database, each only when its path passes the folder check. Taken from
// the account, never from the environment, so that two programs of one user find the same
// folders however each was started (a desktop, cron, su, a service).
#pragma once

#include "common/shared_section.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace spirelo {

SectionPlaces UserSectionPlaces();

// The folders for uid with its account's home ("" when none), in order; make: a missing
// <home>/.cache/spirelo/ is made (0700).
std::vector<std::string> SectionFoldersOf(uid_t uid, const std::string& home, bool make);

}  // namespace spirelo
