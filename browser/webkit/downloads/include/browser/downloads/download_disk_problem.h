// A download that could not be written to disk, told as what it is: a full
// disk, a folder the user may not write to, or one that is gone, each with
// what to do; never as a broken connection, which would have the user try
// again into the same folder.
#pragma once

#include <cstdint>
#include <string>

namespace browser {

// The words for a file operation in `folder` that failed with `error_number`
// (errno): the cause first (磁盘空间不足, 没有写入权限, 文件夹不存在), then
// what to do. Empty when the error is none of these.
std::string DiskProblem(const std::string& folder, int error_number);

// The same for a download the engine gave up on, from the folder as it is
// now and the engine's words: a folder that is gone, or the system's words
// for a full disk or a refused write in the engine's reason. Where the
// engine says only that it could not write (`writing_failed`), the folder's
// free space (against `bytes_still_needed`) and whether it may be written
// to decide. Empty when none of these is the cause.
std::string DiskProblemOfEngine(const std::string& folder, const std::string& engine_words,
                                bool writing_failed, std::uint64_t bytes_still_needed);

}  // namespace browser
