#include "platform/section_places.h"

#include "platform/program_paths.h"

#include <sys/stat.h>
#include <unistd.h>

namespace spirelo {

namespace {
bool FitFolder(const std::string& folder, uid_t uid) {
    struct stat st{};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && FolderPathProblem(folder, uid).empty();
}
}  // namespace

std::vector<std::string> SectionFoldersOf(uid_t uid, const std::string& home, bool make) {
    std::vector<std::string> folders;
    const std::string run = "/run/user/" + std::to_string(uid) + "/";
    if (FitFolder(run, uid)) folders.push_back(run);
    if (home.empty() || home[0] != '/' || !FitFolder(home, uid)) return folders;
    const std::string base = home + (home.back() == '/' ? "" : "/");
    const std::string cache = base + ".cache/spirelo/";
    // Made only in a home that passed the check, and looked at again once made.
    if (make && FolderPathProblem(cache, uid).empty()) {
        ::mkdir((base + ".cache").c_str(), 0700);
        ::mkdir(cache.c_str(), 0700);
    }
    if (FitFolder(cache, uid)) folders.push_back(cache);
    return folders;
}

SectionPlaces UserSectionPlaces() {
    return SectionPlaces{[](bool make) {
        // Looked up once: a reader asks every second while no controller runs.
        static const std::string home = AccountHome();
        return SectionFoldersOf(::geteuid(), home, make);
    }};
}

}  // namespace spirelo
