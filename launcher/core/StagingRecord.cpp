/*
 * Keeps a record on disk of the files a launcher changes, so that they can be put back even after
 * a crash. Recover deals with what an earlier launcher left, Begin opens and locks the record,
 * Note is called before each change, and PutBack undoes the changes. The lock on the record file
 * tells a running launcher from one that has ended, and lock_ is -1 while no record is open.
 * Putting back always works from the file on disk, so a crash and a normal close take the same
 * path.
 */
#include "launcher/core/StagingRecord.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "core/ZelError.h"
#include "launcher/core/FolderFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kRecordName = "record";

// One line of the record, its fields parted by tabs: "kept", a number and a path for a file whose
// copy has that number as its name; "made" and a path for a file that did not exist before; "game"
// and a process id.
struct Entry {
    std::string kind;  // "kept", "made" or "game"
    std::string number;
    std::string path;  // relative to the run folder
};

// The complete lines of the record; a line cut short by a crash is left out.
std::vector<Entry> Parse(const std::string& text) {
    std::vector<Entry> entries;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline reaches the end of the text only when the last line has no line end. So
        // "made\ta\nmade\tb" gives one entry, for a.
        if (in.eof()) {
            break;  // no line end: written only in part
        }
        Entry entry;
        const size_t first = line.find('\t');
        entry.kind = line.substr(0, first);
        if (first == std::string::npos) {
            continue;
        }
        const std::string rest = line.substr(first + 1);
        if (entry.kind == "kept") {
            // Only the first tab after the number parts the fields, so a path may itself hold
            // tabs.
            const size_t second = rest.find('\t');
            if (second == std::string::npos) {
                continue;
            }
            entry.number = rest.substr(0, second);
            entry.path = rest.substr(second + 1);
        } else if (entry.kind == "made") {
            entry.path = rest;
        } else if (entry.kind == "game") {
            entry.number = rest;
        } else {
            continue;
        }
        entries.push_back(entry);
    }
    return entries;
}

// A kept or made path stays inside the folder: no absolute path and no step up.
bool SafeRelative(const std::string& path) {
    const fs::path relative(path);
    if (path.empty() || relative.is_absolute()) {
        return false;
    }
    return std::none_of(relative.begin(), relative.end(),
                        [](const fs::path& part) { return part == ".."; });
}

// Whether the process runs now with the folder as its working folder.
bool RunsIn(long process, const std::string& folder) {
    // Signal 0 sends nothing and only tests whether the process exists; EPERM means that it does
    // but belongs to another user. A process of 0, when no game was noted, counts as not running.
    if (process <= 0 || (kill(static_cast<pid_t>(process), 0) != 0 && errno != EPERM)) {
        return false;
    }
    std::error_code error;
    const fs::path cwd = fs::read_symlink("/proc/" + std::to_string(process) + "/cwd", error);
    if (error) {
        return true;  // alive, and nothing tells it is not the game
    }
    // The system may have given the id to some other program since, so a live process counts as
    // the game only if it works in this folder.
    return fs::equivalent(cwd, folder, error) && !error;
}

}  // namespace

std::string StagingRecord::Earlier::Message(const std::string& folder) const {
    switch (kind) {
        case Kind::GameRunning:
            return "The game that an earlier launcher started in " + folder +
                   " is still running (process " + std::to_string(game) +
                   "). Close the game, then start the launcher again: it then puts the game's "
                   "files back as they were.";
        case Kind::LauncherRunning:
            return "Another launcher is running in " + folder +
                   ". Use that one, or close it "
                   "and start this one again.";
        default:
            return {};
    }
}

StagingRecord::StagingRecord(std::string folder)
    : folder_(std::move(folder)), recordFolder_((fs::path(folder_) / kFolderName).string()) {
    std::error_code error;
    // An absolute path with its links resolved keeps its meaning if the current folder changes. If
    // it cannot be resolved, the path stays as given.
    const fs::path canonical = fs::weakly_canonical(fs::absolute(folder_), error);
    if (!error) {
        folder_ = canonical.string();
        recordFolder_ = (canonical / kFolderName).string();
    }
}

// Closing the file frees the lock but leaves the record on disk, so changes not yet put back wait
// for the next start.
StagingRecord::~StagingRecord() {
    if (lock_ >= 0) {
        close(lock_);
    }
}

std::string StagingRecord::RecordPath() const {
    return (fs::path(recordFolder_) / kRecordName).string();
}

// Finds out how an earlier launcher ended. Without a record folder there is nothing to do; a held
// lock means that launcher still runs; a free lock with a live game means only the game does. Only
// when neither runs are the files put back.
StagingRecord::Earlier StagingRecord::Recover() {
    Earlier earlier;
    std::error_code error;
    // symlink_status looks at the name itself, so a link in the place of the record folder is not
    // taken for one.
    if (!fs::is_directory(fs::symlink_status(recordFolder_, error))) {
        return earlier;
    }
    const int fd = open(RecordPath().c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        fs::remove_all(recordFolder_, error);  // made, but nothing was changed yet
        return earlier;
    }
    // The lock is tried without waiting, so failure is an answer and not a delay. It is taken
    // before the record is read, since its holder may still be adding lines.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        earlier.kind = Earlier::Kind::LauncherRunning;
        return earlier;
    }
    for (const Entry& entry : Parse(FolderFiles::ReadRegular(RecordPath()))) {
        if (entry.kind == "game") {
            // Each game started adds a line, and the last one counts: after "game\t410" and
            // "game\t522" the process asked about is 522.
            earlier.game = std::atol(entry.number.c_str());
        }
    }
    if (RunsIn(earlier.game, folder_)) {
        close(fd);
        earlier.kind = Earlier::Kind::GameRunning;
        return earlier;
    }
    // The lock is held while the files are put back and freed afterwards, so that Begin can take
    // one of its own.
    lock_ = fd;
    earlier.kind = Earlier::Kind::PutBack;
    earlier.errors = PutBackFromDisk();
    close(lock_);
    lock_ = -1;
    return earlier;
}

// Opens or continues the record and keeps it locked until PutBack or the destructor. Until this
// succeeds, Note and NoteGame do nothing.
void StagingRecord::Begin() {
    std::error_code error;
    // A folder that is already there is no error, which lets a record left over from before go on.
    fs::create_directory(recordFolder_, error);
    if (error || !fs::is_directory(fs::symlink_status(recordFolder_, error))) {
        throw ZelError("Cannot make the launcher's record " + recordFolder_ +
                       ": it is not a folder that can be written");
    }
    const int fd = open(RecordPath().c_str(),
                        O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        throw ZelError("Cannot make the launcher's record " + RecordPath());
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        throw ZelError("Another launcher is running in " + folder_ + ".");
    }
    lock_ = fd;
    // A record that could not be put back at the start goes on: its files keep their first
    // content.
    for (const Entry& entry : Parse(FolderFiles::ReadRegular(RecordPath()))) {
        if (entry.kind == "kept" || entry.kind == "made") {
            noted_.push_back(entry.path);
        }
        if (entry.kind == "kept") {
            // Numbering goes on above the highest one in use: with copies 0 and 3 the next is 4.
            // Starting again at 0 would overwrite the first content of an earlier file.
            kept_ = std::max(kept_, std::atoi(entry.number.c_str()) + 1);
        }
    }
}

void StagingRecord::Append(const std::string& line) {
    const std::string text = line + "\n";
    // A line written only in part counts as a failure, and fsync waits until it has been handed to
    // the disk, so the caller does not change a file before its entry is stored.
    if (write(lock_, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        fsync(lock_) != 0) {
        throw ZelError("Cannot write the launcher's record " + RecordPath());
    }
}

// Must be called before the file is changed or made, as it saves the state found at that moment.
// It throws when that state cannot be recorded, and the caller must then leave the file alone.
void StagingRecord::Note(const std::string& path) {
    if (lock_ < 0) {
        return;
    }
    const std::string relative = fs::path(path).lexically_relative(folder_).string();
    if (!SafeRelative(relative)) {
        throw ZelError("Cannot change " + path + ": it is outside " + folder_);
    }
    // A second note of the same path is skipped, because by then the file may hold staged content,
    // and its first content is the one to put back.
    if (std::find(noted_.begin(), noted_.end(), relative) != noted_.end()) {
        return;
    }
    struct stat info {};
    // lstat does not follow links, so a link whose target is missing still counts as existing and
    // is not noted as made.
    if (lstat(path.c_str(), &info) != 0) {
        Append("made\t" + relative);
    } else {
        const std::string number = std::to_string(kept_++);
        // The copy is finished before its line is written. A crash between the two leaves an
        // unused copy, never an entry without its copy.
        FolderFiles::PendingFile::CopyOf(path, (fs::path(recordFolder_) / number).string())
            .Commit();
        Append("kept\t" + number + "\t" + relative);
    }
    noted_.push_back(relative);
}

void StagingRecord::NoteGame(long process) {
    if (lock_ < 0) {
        return;
    }
    try {
        Append("game\t" + std::to_string(process));
    } catch (const ZelError&) {
        // Without it, a later start puts the folder back even while this game runs; the game
        // keeps the files it has opened.
    }
}

// Undoes the entries of the record on disk and returns the messages of those that failed. One
// failure does not stop the rest. Entries that failed are written back as the new record, for a
// later try.
std::vector<std::string> StagingRecord::PutBackFromDisk() {
    std::vector<std::string> errors;
    std::string remaining;
    std::vector<Entry> entries;
    try {
        entries = Parse(FolderFiles::ReadRegular(RecordPath()));
    } catch (const ZelError& error) {
        return {error.Message()};
    }
    // The newest first, so that a file noted twice ends with its first content.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->kind == "game") {
            continue;
        }
        const std::string path = (fs::path(folder_) / entry->path).string();
        if (!SafeRelative(entry->path)) {
            continue;
        }
        try {
            if (entry->kind == "made") {
                // A made file did not exist before, so undoing it means removing it. A kept one
                // gets its copy moved over it, which also uses the copy up.
                FolderFiles::Remove(path);
            } else if (rename((fs::path(recordFolder_) / entry->number).c_str(), path.c_str()) !=
                       0) {
                throw ZelError("Cannot put back " + path + " from the launcher's record " +
                               recordFolder_);
            }
        } catch (const ZelError& error) {
            errors.push_back(error.Message());
            // The loop runs backwards, so each failed entry goes in front to keep the old order:
            // if c and then a fail, the new record reads a, c. Entries that succeeded must not
            // stay, as their copies are gone.
            remaining = entry->kind + "\t" +
                        (entry->kind == "kept" ? entry->number + "\t" : std::string()) +
                        entry->path + "\n" + remaining;
        }
    }
    std::error_code error;
    if (errors.empty()) {
        // The folder holds the copies, so it is removed only when no entry failed.
        fs::remove_all(recordFolder_, error);
    } else {
        try {
            FolderFiles::Write(RecordPath(), remaining);
        } catch (const ZelError& failed) {
            errors.push_back(failed.Message());
        }
    }
    return errors;
}

// Ends the record: the files go back, the lock is freed, and the list and numbering start afresh
// for another Begin. A second call finds no lock and returns no messages.
std::vector<std::string> StagingRecord::PutBack() {
    if (lock_ < 0) {
        return {};
    }
    std::vector<std::string> errors = PutBackFromDisk();
    close(lock_);
    lock_ = -1;
    noted_.clear();
    kept_ = 0;
    return errors;
}
