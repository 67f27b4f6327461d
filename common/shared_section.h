// A named shared-memory section: POSIX shm_open "/<name>", or a file of the user's own folder
// mapped the same way. Created when missing, opened when another program of the same user made
// it first; anything else at the place (another user's section, a folder, a link, a FIFO) is
// refused. At least one page, grown never shrunk, mode 0600, never unlinked by the programs.
// Reads and writes are bounded by the mapping size and by the section's size at that moment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace spirelo {

class SharedSection {
public:
    SharedSection() = default;
    ~SharedSection();
    SharedSection(const SharedSection&) = delete;
    SharedSection& operator=(const SharedSection&) = delete;

    // place: a section name, with or without the leading "/", or the absolute path of a file in
    // a folder of the user's own (a "/" past the first character). size is rounded up to whole
    // pages (at least 4096).
    bool open(const std::string& place, size_t size, std::string* error = nullptr);
    void close();               // unmaps; the section itself stays for the other program
    bool isOpen() const { return data_ != nullptr; }
    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

    // The writer marks the section it writes, so that a reader finds it wherever the rule put it;
    // the mark goes with the close or the writer's end.
    bool markAsWritten();
    // Whether another open of this section carries the writer's mark.
    bool writerThere() const;

    // Copies text (plus a NUL) into the section, cut to fit; false when not open. A section
    // another program shrank is grown back first (false when that fails).
    bool writeText(const char* text, size_t len);
    // Copies the text up to the first NUL (or the mapping end) into out; false when not open
    // or when the section is now smaller than the mapping (the writer grows it back).
    bool readText(std::string& out) const;

    // Removes the section at place from the system (tests only: the programs never unlink).
    static void unlink(const std::string& place);

private:
    size_t currentSize() const;   // the section's size now, at most the mapping's
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    int fd_ = -1;
};

// Folders only the user can write, where a section goes when both its names in the shared
// memory are taken: each with a trailing "/", in the order every program looks. make: a missing
// one may be made (only when a section is to be made; looking makes nothing).
struct SectionPlaces {
    std::function<std::vector<std::string>(bool make)> folders;
};

// The rule both programs follow, so that a controller and a Glimmora of one user meet whatever
// another user made first at the names she can guess: the name itself when it is free or the
// user's own section, else OwnSectionName(name), else a file of that name in the first of
// places' folders where it can be. A reader first takes the place a writer marked, if any; a
// writer marks the place it took. used gets the place opened ("/<name>" or the file's path);
// note, when a place was passed over, one line that says why (empty otherwise).
enum class SectionRole { Writer, Reader };
bool OpenOwnSection(SharedSection& s, const std::string& name, size_t size, const SectionPlaces& places,
                    SectionRole role, std::string& used, std::string& note, std::string* error = nullptr);
// For a reader, now and then: when no writer marks the section s has open, moves it to a place
// of the rule that one marks (a controller started again elsewhere). True when it moved.
bool FollowWriter(SharedSection& s, const std::string& name, size_t size, const SectionPlaces& places, std::string& used);

std::string OwnSectionName(const std::string& name);   // name followed by the user's id
// The places of the rule for name, in order ("/<name>", "/<own name>", then the folders' files).
std::vector<std::string> SectionPlacesFor(const std::string& name, const std::vector<std::string>& folders);

}  // namespace spirelo
