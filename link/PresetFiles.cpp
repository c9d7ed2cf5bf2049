#include "link/PresetFiles.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kUnitInfoOffset = kFileHeaderSize;
constexpr size_t kFirstRecordOffset = kFileHeaderSize + 18;
// Of each slot record the file holds the slot byte and 721 image bytes; the rest is CR LF.
constexpr size_t kStoredRecordBytes = 722;

bool HasHeader(std::string_view bytes) {
    return bytes.size() >= kFileHeaderSize && bytes.compare(0, kFileHeaderSize, kFileHeader) == 0;
}

} // namespace

bool IsPresetFile(std::string_view bytes) {
    return bytes.size() == kPresetFileSize && HasHeader(bytes);
}

bool UnitDownload::IsUsed(int record1) const {
    return record1 >= 1 && record1 <= 20 && records[static_cast<size_t>(record1 - 1)][1] == 0xFF;
}

int UnitDownload::UsedCount() const {
    int n = 0;
    for (int r = 1; r <= 20; ++r)
        n += IsUsed(r) ? 1 : 0;
    return n;
}

std::array<uint8_t, 50> UnitDownload::Block(int record1, int block) const {
    std::array<uint8_t, 50> out{};
    if (record1 < 1 || record1 > 20 || block < 0 || block > 14)
        return out;
    const auto& rec = records[static_cast<size_t>(record1 - 1)];
    const size_t start = 1 + 50 * static_cast<size_t>(block);
    // The unit gets 750 bytes per preset but the file keeps only 721 of them; the tail is zero rather
    // than the record's CR LF or whatever lies behind it.
    for (size_t i = 0; i < out.size() && start + i < kStoredRecordBytes; ++i)
        out[i] = rec[start + i];
    return out;
}

bool ParseUnitFile(std::string_view bytes, UnitDownload& out) {
    if (bytes.size() < kUnitFileMinSize || !HasHeader(bytes))
        return false;
    bytes = bytes.substr(0, kUnitFileSize);
    UnitDownload parsed;
    std::memcpy(parsed.unitInfo.data(), bytes.data() + kUnitInfoOffset, parsed.unitInfo.size());
    for (size_t r = 0; r < 20; ++r) {
        const size_t start = kFirstRecordOffset + r * kSlotRecordSize;
        if (start >= bytes.size())
            break;
        const size_t n = std::min(kSlotRecordSize, bytes.size() - start);
        std::memcpy(parsed.records[r].data(), bytes.data() + start, n);
    }
    // A used record is written to the slot its first byte names, yet the following blocks are addressed
    // by its position; a file where the two differ would scatter one preset over two slots.
    for (int r = 1; r <= 20; ++r)
        if (parsed.IsUsed(r) && parsed.records[static_cast<size_t>(r - 1)][0] != r)
            return false;
    out.unitInfo = parsed.unitInfo;
    out.records = parsed.records;
    return true;
}

std::string NormaliseFileName(const std::string& path, const std::string& lowerExtension) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t n = lowerExtension.size();
    std::string upper = lowerExtension;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    if (path.size() - nameStart >= n) {
        const std::string_view ending = std::string_view(path).substr(path.size() - n);
        if (ending == lowerExtension || ending == upper)
            return path.substr(0, path.size() - n) + lowerExtension;
    }
    return path + lowerExtension;
}
