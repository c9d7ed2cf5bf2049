#pragma once
// Whole-file reads and writes for the program's small binary files. Paths are taken byte for byte as
// the file dialog gives them; nothing is converted.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Reads at most maxBytes from the start of a regular file, taking memory for what the file holds, not
// for maxBytes. nullopt when the file cannot be opened or read, or is not a regular file (a folder, a
// pipe or a device is never read, so nothing blocks); `error` then tells why.
std::optional<std::string> ReadFileBytes(const std::string& path, size_t maxBytes,
                                         std::string* error = nullptr);

// The size of a regular file; nullopt as for ReadFileBytes.
std::optional<uint64_t> FileSize(const std::string& path, std::string* error = nullptr);

// Replaces the file's contents with data so that readers see either the old file or the new one:
// writes a temporary file in the same folder, flushes it to disk and renames it over the target.
// An existing file keeps its permissions (mode and ACL), a new one gets those a plain create in its
// folder gives (the umask, or the folder's default ACL); until it is whole, no one else can open the
// temporary file. On failure the target is untouched, the temporary file is removed, the result is
// false and `error` tells why; a file beyond the user's file-size limit fails so too, without the
// limit's signal ending the process.
bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr);
// Adds data at the end of an existing regular file, such as a log that grows row by row. False, with
// `error` telling why, when the file cannot be opened or the data cannot all be written (then part of
// it may stand at the end); a file growing beyond the user's file-size limit fails so too, without
// the limit's signal ending the process.
bool AppendFileBytes(const std::string& path, std::string_view data, std::string* error = nullptr);
// WriteFileAtomic for callers that raise: a failure raises EKvError with the reason.
void WriteFileAtomicOrRaise(const std::string& path, std::string_view data);
inline void WriteFileAtomicOrRaise(const std::string& path, const std::vector<uint8_t>& data) {
    WriteFileAtomicOrRaise(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

} // namespace kv
