// The two places the library touches the file system: the archive, read
// through a memory map, and the target folder, the current directory, into
// which members are written. One implementation per platform.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "unzdll/zip_reader.h"

namespace unzdll {

// The archive mapped read-only for the life of the request.
class MappedArchive {
public:
    // path is UTF-8. Faults are UNZ_ERR_REQUEST.
    static std::variant<std::unique_ptr<MappedArchive>, Fault> Open(const char* path);

    MappedArchive(const MappedArchive&) = delete;
    MappedArchive& operator=(const MappedArchive&) = delete;
    ~MappedArchive();

    ByteView Bytes() const { return bytes_; }

private:
    explicit MappedArchive(ByteView bytes) : bytes_(bytes) {}

    ByteView bytes_;
};

// A member's file while it is written, under a temporary name in its folder.
class OutputFile {
public:
    virtual ~OutputFile() = default;  // removes the file unless committed

    virtual std::optional<Fault> Write(ByteView chunk) = 0;

    // Renames the finished file over its final name. An existing file there
    // is replaced; an existing link is replaced, not followed.
    virtual std::optional<Fault> Commit() = 0;
};

using MemberPath = std::span<const std::string_view>;

// The current directory, as it was when the request began. Folders on the way
// are made as needed; one that is a link (or junction) is refused, so no
// link left in the tree can lead a write elsewhere.
class TargetFolder {
public:
    static std::variant<std::unique_ptr<TargetFolder>, Fault> OpenCurrent();

    virtual ~TargetFolder() = default;

    // Makes every component of path a folder.
    virtual std::optional<Fault> MakeFolders(MemberPath path) = 0;

    // Starts the file whose last component path names, folders before it made.
    virtual std::variant<std::unique_ptr<OutputFile>, Fault> StartFile(MemberPath path) = 0;
};

}  // namespace unzdll
