#pragma once
// The record of what the launcher changed in its run folder, kept on disk so that a launcher that
// was killed leaves enough behind for the next one to put the folder back. Before a file of the
// folder changes for the first time, its content is kept in the record's own folder (or the file
// is noted as made by the launcher); putting back renames every kept content over its file and
// removes every made file, then removes the record. The record is locked while its launcher runs,
// and it names the game that launcher started.
#include <string>
#include <vector>

class StagingRecord {
public:
    // The record's folder inside the run folder.
    static constexpr const char* kFolderName = ".launcher-staging";

    explicit StagingRecord(std::string folder);
    ~StagingRecord();
    StagingRecord(const StagingRecord&) = delete;
    StagingRecord& operator=(const StagingRecord&) = delete;

    // What an earlier launcher left in the folder.
    struct Earlier {
        enum class Kind {
            Nothing,          // no record
            PutBack,          // a record was found and the folder put back
            LauncherRunning,  // another launcher uses the folder now
            GameRunning,      // the game an earlier launcher started still runs
        };
        Kind kind = Kind::Nothing;
        long game = 0;                    // the game's process, for GameRunning
        std::vector<std::string> errors;  // files that could not be put back
        std::string Message(const std::string& folder) const;
    };

    // At the start of the launcher, before it changes anything: puts the folder back as an
    // earlier launcher's record left it, unless that launcher or the game it started still runs.
    Earlier Recover();
    // Starts this launcher's record, locked for as long as this object lives. Throws ZelError
    // naming the record when it cannot be made.
    void Begin();
    // Before the file at 'path' (a resolved path of the folder) changes: keeps its content, or
    // notes it as made when there is none, the first time only. Throws ZelError naming the file
    // when its content cannot be kept; the file must then stay as it is.
    void Note(const std::string& path);
    // The process of the game that this launcher started; never throws.
    void NoteGame(long process);
    // Puts every noted file back as it was, and ends the record; the files that could not be put
    // back come back as messages (their record then stays for the next start).
    std::vector<std::string> PutBack();

private:
    std::string RecordPath() const;
    void Append(const std::string& line);
    std::vector<std::string> PutBackFromDisk();

    std::string folder_;
    std::string recordFolder_;
    int lock_ = -1;
    int kept_ = 0;
    std::vector<std::string> noted_;
};
