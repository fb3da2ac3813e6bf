// A record of the temporary files our downloads write to, kept on disk while
// they exist, so that a start after a crash removes those an earlier run
// left behind: only files this program created, never another of the
// folder's files.
#pragma once

#include <optional>
#include <string>

namespace browser {

// Adds `partial` (created by us, see CreatePartialFile) to this run's record.
void RecordPartialFile(const std::string& partial);
// The engine has put a file of its own in place of `partial` (it replaces
// ours as it starts to write): the record names that one from now on.
void RecordReplacedPartialFile(const std::string& partial);
// Takes it out again, once it is removed or has become the finished file.
void ForgetPartialFile(const std::string& partial);

// Removes the files that runs of the program which have ended (crashed or
// killed) left in their records, with anything the engine wrote beside
// them, and those records; only a file that is still the one recorded (see
// partial_file_record.cpp), never another one at its path. The records of
// runs still going are kept.
void RemoveLeftoverPartialFiles();

// The folder of the records: one file per run, one file a line.
std::string PartialFileRecordFolder();

// The line that records `partial`, as it is now on disk: its folder's and
// its own device and inode, then its path (escaped); nothing when it is
// not there.
std::optional<std::string> PartialFileRecordLine(const std::string& partial);

}  // namespace browser
