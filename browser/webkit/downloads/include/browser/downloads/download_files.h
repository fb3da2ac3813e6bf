// Where a download is written on disk: the name it is proposed under, the
// temporary file it is written to, and its final place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace browser {

// The longest file name the file systems we write to take, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;
// What a temporary name adds to a file name: our ".XXXXXX.part" and the
// engine's own ".wkdownload", which it writes to before renaming onto ours.
inline constexpr std::size_t kPartialSuffixBytes = 12 + 11;

// The user's Downloads folder (created if missing), or the home folder when
// that cannot be a folder (a dangling link, a file of that name).
std::string DownloadsFolder();
// The same, from the desktop's download folder (null or empty: none set)
// and the home folder.
std::string DownloadsFolder(const char* special, const std::string& home);

// The folder `path` is in ("." for a bare name).
std::string FolderOf(const std::string& path);

// Whether `name` is that of a temporary file a download is written to
// ("<name>.XXXXXX.part", and the engine's "….wkdownload" beside it): never
// a name to offer the user.
bool IsTemporaryDownloadName(const std::string& name);

// The name a download is proposed under: the server's name with anything
// that would leave the folder taken out, shortened so that it still fits
// with the temporary suffix.
std::string SafeFileName(const std::string& suggested);

// `name` cut to at most `max_bytes`, on a UTF-8 character boundary, keeping
// its extension where that is short enough to keep.
std::string ShortenFileName(const std::string& name, std::size_t max_bytes);

// Creates an empty temporary file of its own beside `destination`, under a
// name that no file had (created exclusively), and records it (see
// partial_file_record.h); its path, or nothing and `error` (in words, and
// as errno in `error_number`).
std::optional<std::string> CreatePartialFile(const std::string& destination, std::string* error,
                                             int* error_number = nullptr);

// Moves the finished `partial` to `destination`. An existing file there is
// replaced only when `may_replace` (the user agreed to it); otherwise the
// download gets the next free name "name (2).ext", .... Returns the path it
// was saved under, or nothing and `error` (and errno in `error_number`).
std::optional<std::string> PlaceFinishedFile(const std::string& partial,
                                             const std::string& destination, bool may_replace,
                                             std::string* error, int* error_number = nullptr);

// Removes `partial` and anything the engine left beside it, and takes it
// out of the record.
void RemovePartialFile(const std::string& partial);

// When the engine's network process died while writing beside `partial`,
// it can leave the system's temporary file of a replaced file (named
// ".goutputstream-XXXXXX"): removes those of ours made since `since` (the
// time the download started, in seconds since the epoch) that no process
// holds open any more.
void RemoveEngineLeftovers(const std::string& partial, std::int64_t since);
inline constexpr const char* kEngineTemporaryPrefix = ".goutputstream-";

}  // namespace browser
