// The Debian package as cpack makes it from this build: a version that grows with the tree, the
// virtual screen as a recommendation, and the documents Debian expects (copyright, changelog,
// a man page for each program that man renders without a warning).
#include "tests/child_process.h"
#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace spirelo::test;

namespace {

// A shell command's standard output, and whether it exited with 0.
struct Output {
    bool ok = false;
    std::string text;
};

// Runs the command through /bin/sh via popen and collects its standard output only, so callers
// that also want standard error must redirect it themselves, as the man-page test does.
Output Shell(const std::string& command) {
    Output out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    // Reads 4096-byte chunks until fread returns 0 at end of stream, so the output is drained
    // before pclose waits for the child.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.text.append(buf, n);
    // ok stays false when popen failed; otherwise a non-zero exit or a death by signal both make
    // pclose's status non-zero.
    out.ok = ::pclose(pipe) == 0;
    return out;
}

// Strips only trailing newlines and spaces, so the final newline of dpkg-deb or git output does
// not spoil an equality check; leading whitespace and tabs are kept.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// Single quotes make a scratch path with spaces reach the shell as one word.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Builds and unpacks the package once for the whole suite; each test's SetUp then stops that test,
// showing cpack's log, if no package came out.
class Package : public ::testing::Test {
protected:
    // Static so every test shares one build and one extraction; created in SetUpTestSuite and
    // deleted in TearDownTestSuite.
    static inline ScratchFolder* scratch = nullptr;
    // deb stays empty if cpack fails or writes no .deb, which is what SetUp checks; contents is
    // the dpkg-deb -c listing and log holds cpack's combined output.
    static inline std::string deb, contents, log;

    static void SetUpTestSuite() {
        scratch = new ScratchFolder("spirelo-package");
        log = *scratch / "cpack.log";
        // CPACK_COMMAND_PATH and SPIRELO_BUILD_DIR are string literals joined at compile time; -B
        // puts the package in the scratch folder, and both output streams go to the log.
        const std::string cmd = "'" CPACK_COMMAND_PATH "' -G DEB --config '" SPIRELO_BUILD_DIR "/CPackConfig.cmake' -B " +
                                Quoted(*scratch / "out") + " > " + Quoted(log) + " 2>&1";
        // Returning here leaves deb empty, so every test fails in SetUp with the log rather than
        // the suite aborting.
        if (std::system(cmd.c_str()) != 0) return;
        // If several .deb files appear, the last one the iteration reaches is kept.
        for (const auto& e : fs::directory_iterator(*scratch / "out"))
            if (e.path().extension() == ".deb") deb = e.path();
        if (!deb.empty()) {
            // The listing writes paths as ./usr/..., which is why the tests search for names with
            // that prefix.
            contents = Shell("dpkg-deb -c " + Quoted(deb)).text;
            // Extracted under root/ so Unpacked can read the installed files.
            Shell("dpkg-deb -x " + Quoted(deb) + " " + Quoted(*scratch / "root"));
        }
    }
    static void TearDownTestSuite() {
        delete scratch;
        scratch = nullptr;
    }
    void SetUp() override { ASSERT_FALSE(deb.empty()) << "cpack made no package:\n" << Slurp(log); }

    // Reads one control field; a field absent from the package gives an empty string after
    // trimming.
    static std::string Field(const std::string& name) {
        return Trimmed(Shell("dpkg-deb -f " + Quoted(deb) + " " + name).text);
    }
    static std::string Unpacked(const std::string& path) { return *scratch / ("root/" + path); }
};

TEST_F(Package, VersionCarriesTheCommitItWasBuiltFrom) {
    const std::string version = Field("Version");
    // Git counts only when its top level is this very source directory, so a tree nested inside
    // some other repository takes the archive branch.
    const Output top = Shell("git -C '" SPIRELO_SOURCE_DIR "' rev-parse --show-toplevel 2>/dev/null");
    if (!top.ok || fs::path(Trimmed(top.text)) != fs::canonical(SPIRELO_SOURCE_DIR)) {
        // A tree without git: the suffix its archive brought, else the plain version.
        const std::string suffix = Trimmed(Slurp(SPIRELO_SOURCE_DIR "/tree-version"));
        // A tree-version holding abc gives 0.1.0+abc for project version 0.1.0; an empty file
        // gives 0.1.0 alone.
        EXPECT_EQ(version, suffix.empty() ? SPIRELO_PROJECT_VERSION : SPIRELO_PROJECT_VERSION "+" + suffix);
        return;
    }
    // 0.1.0+git187.217c7ec: the commit count orders packages, the hash names the commit.
    std::smatch m;
    // regex_match must cover the whole string; the groups are the base version, the commit count
    // and a hash of at least seven hex digits.
    ASSERT_TRUE(std::regex_match(version, m, std::regex(R"((.+)\+git(\d+)\.([0-9a-f]{7,}))"))) << version;
    EXPECT_EQ(m[1].str(), SPIRELO_PROJECT_VERSION);
    // count and head describe HEAD now, so a build configured at an older commit fails the next
    // check with a hint to rebuild.
    const std::string count = Trimmed(Shell("git -C '" SPIRELO_SOURCE_DIR "' rev-list --count HEAD").text);
    const std::string head = Trimmed(Shell("git -C '" SPIRELO_SOURCE_DIR "' rev-parse HEAD").text);
    EXPECT_EQ(m[2].str(), count) << "configured at another commit: build again";
    // rfind(x, 0) == 0 is a prefix test: the short hash must begin HEAD's full hash. Below, a
    // count of 187 gives the upper bound 0.1.0+git188.0000000.
    EXPECT_EQ(head.rfind(m[3].str(), 0), 0u) << version << " is not HEAD " << head;
    // A later commit sorts above this one, and any git build above the plain version.
    EXPECT_TRUE(Shell("dpkg --compare-versions " + version + " lt " + m[1].str() + "+git" +
                    std::to_string(std::stoi(count) + 1) + ".0000000").ok);
    EXPECT_TRUE(Shell("dpkg --compare-versions " + version + " gt " + m[1].str()).ok);
}

TEST_F(Package, RecommendsTheVirtualScreenAndNamesARealMaintainer) {
    const std::string recommends = Field("Recommends");
    // xvfb matches only as a whole list entry, so a longer name containing it, or a version
    // constraint after it, does not count.
    EXPECT_TRUE(std::regex_search(recommends, std::regex(R"((^|, )xvfb($|,))"))) << recommends;
    EXPECT_TRUE(std::regex_search(recommends, std::regex(R"((^|, )xauth($|,))"))) << recommends;
    const std::string maintainer = Field("Maintainer");
    std::smatch m;
    // Requires Name <local@domain> with no space or @ in the local part; group 1 is the domain.
    ASSERT_TRUE(std::regex_match(maintainer, m, std::regex(R"(.+ <[^@ ]+@([^> ]+)>)"))) << maintainer;
    EXPECT_NE(m[1].str().find('.'), std::string::npos) << maintainer;
    // Rejects localhost and any domain ending in .localdomain.
    EXPECT_FALSE(std::regex_search(m[1].str(), std::regex("(^|\\.)(localhost|localdomain)$"))) << maintainer;
}

TEST_F(Package, HoldsCopyrightAndChangelogOfTheDebianForm) {
    for (const char* f : {"./usr/share/doc/spirelo/copyright", "./usr/share/doc/spirelo/changelog.gz"})
        EXPECT_NE(contents.find(f), std::string::npos) << f << " not in\n" << contents;

    const std::string copyright = Slurp(Unpacked("usr/share/doc/spirelo/copyright"));
    // The Format line must be the very first line of the file.
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u)
        << copyright;
    // The leading newline ties each field name to the start of a line.
    for (const char* field : {"\nFiles: *\n", "\nCopyright: ", "\nLicense: "})
        EXPECT_NE(copyright.find(field), std::string::npos) << field;

    // gzip -n: no file name and no time inside, so equal trees give equal packages.
    const std::string gz = Slurp(Unpacked("usr/share/doc/spirelo/changelog.gz"));
    // Ten bytes is the fixed gzip header, so the header reads below stay in range.
    ASSERT_GE(gz.size(), 10u);
    EXPECT_EQ(gz.substr(0, 2), "\x1f\x8b");
    // In a gzip header byte 3 holds the flags; this bit says an original file name follows the
    // header.
    EXPECT_EQ(gz[3] & 0x08, 0) << "a file name is stored";
    // Bytes 4 to 7 hold the modification time, and all zeros mean none is stored.
    EXPECT_EQ(gz.substr(4, 4), std::string(4, '\0')) << "a time is stored";
    const Output changelog = Shell("gzip -dc " + Quoted(Unpacked("usr/share/doc/spirelo/changelog.gz")));
    ASSERT_TRUE(changelog.ok);
    // The first entry must start with the package name and the exact control Version in
    // parentheses.
    EXPECT_EQ(changelog.text.rfind("spirelo (" + Field("Version") + ") ", 0), 0u) << changelog.text;
    // The trailer line: space, two dashes, name and mail, two spaces, then weekday, day, month,
    // year, time and zone offset.
    EXPECT_TRUE(std::regex_search(changelog.text,
                                  std::regex(R"(\n -- .+ <.+@.+>  \w{3}, \d{1,2} \w{3} \d{4} \d\d:\d\d:\d\d [+-]\d{4}\n)")))
        << changelog.text;
}

TEST_F(Package, HoldsTheReadmeAndItsReferenceInTheTreesLayout) {
    // Laid out as in the tree, so the documents' links to each other hold where they are installed.
    std::vector<std::string> docs = {"README.md", "bench/README.md"};
    // Every .md and .png in the tree's doc folder must be installed too, so a new document that is
    // not packaged fails here.
    for (const auto& e : fs::directory_iterator(SPIRELO_SOURCE_DIR "/doc"))
        if (e.path().extension() == ".md" || e.path().extension() == ".png")
            docs.push_back("doc/" + e.path().filename().string());
    // At least two files must have come from doc, so an empty or moved folder cannot leave the
    // loop checking almost nothing.
    ASSERT_GT(docs.size(), 3u);
    for (const std::string& d : docs) {
        const std::string installed = "usr/share/doc/spirelo/" + d;
        // The trailing newline demands an exact path in the listing, not a prefix of a longer one.
        EXPECT_NE(contents.find("./" + installed + "\n"), std::string::npos) << installed;
        EXPECT_EQ(Slurp(Unpacked(installed)), Slurp(SPIRELO_SOURCE_DIR "/" + d)) << d;
    }
}

TEST_F(Package, ManPagesRenderWithoutWarningsAndNameWhatTheProgramsRead) {
    struct Page {
        const char* name;
        std::vector<std::string> mentions;
    };
    // Each mention is a plain substring searched in the rendered text of that program's page.
    const Page pages[] = {
        {"Spirelo", {"SPIRELO_USB", "SPIRELO_AUDIO", "SPIRELO_TIMING", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR",
                     "Spirelo.ini", "twice.ini", "SIGHUP", "/usr/share/doc/spirelo/"}},
        {"Glimmora", {"XDG_CONFIG_HOME", "Glimmora.ini", "Spirelo3Dwiev", "SIGHUP", "/usr/share/doc/spirelo/"}},
        {"demo-show", {"XDG_CONFIG_HOME", "demo.trk", "/usr/share/doc/spirelo/"}},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        const std::string path = std::string("usr/share/man/man1/") + page.name + ".1.gz";
        ASSERT_NE(contents.find("./" + path), std::string::npos);
        // man's own warnings (roff errors, lines it cannot break) go to standard error.
        const Output rendered = Shell("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l " + Quoted(Unpacked(path)) +
                                    " 2>&1 >/dev/null");
        // Redirections apply left to right: 2>&1 first joins standard error to the pipe, then
        // standard output alone goes to /dev/null, so the captured text is only man's warnings at
        // a fixed 80 columns.
        EXPECT_EQ(rendered.text, "");
        // A second render, with warnings dropped, only feeds the substring checks below.
        const std::string text = Shell("LC_ALL=C.UTF-8 MANWIDTH=200 man -E ascii -l " + Quoted(Unpacked(path)) + " 2>/dev/null").text;
        for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "ENVIRONMENT", "EXIT STATUS"})
            EXPECT_NE(text.find(std::string("\n") + section + "\n"), std::string::npos) << section;
        for (const std::string& m : page.mentions) EXPECT_NE(text.find(m), std::string::npos) << m;
    }
}

}  // namespace
